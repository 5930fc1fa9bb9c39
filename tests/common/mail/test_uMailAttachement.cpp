// The attachment objects of a message being composed: files, store rows and attachments inside
// ".eml" files, saved to files and attached to e-mail objects.
#include "MailComponent.h"
#include "TempRoot.h"
#include "uMailAttachement.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// ASSERT_TRUE in a void helper only leaves the helper, so the test goes on and fails at its
// content checks. The file is closed and flushed when f goes out of scope.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
// Returns "<missing>" when the file cannot be opened, so a missing file never equals any expected
// content, even empty content.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

TEST(MailAttachement, StreamToByteArrayRewindsAndReadsAll) {
    QByteArray empty;
    QBuffer e(&empty);
    e.open(QIODevice::ReadOnly);
    // out starts as "stale". An empty result shows that StreamToByteArray replaces the output
    // rather than appending to it.
    QByteArray out("stale");
    StreamToByteArray(e, out);
    EXPECT_TRUE(out.isEmpty());
    QByteArray ten("0123456789");
    QBuffer t(&ten);
    t.open(QIODevice::ReadOnly);
    // The stream is left at position 7, yet all ten bytes come back, so it rewinds first.
    t.seek(7);
    StreamToByteArray(t, out);
    EXPECT_EQ(out, ten);
}

TEST(MailAttachement, FileAttachmentCopiesSafely) {
    TempRoot env;
    const QString src = env.dir() + "/report.pdf";
    writeFile(src, "PDF bytes");
    TFileAttachement a;
    a.FileName = "report.pdf";
    a.Path = src;
    // 9 is the length of "PDF bytes".
    a.Size = 9;

    const QString target = env.dir() + "/copy.pdf";
    // The target is filled first with longer content. The exact match after saving shows the old
    // tail does not survive.
    writeFile(target, "old content that is longer");
    a.SaveToFile(target);
    EXPECT_EQ(readFile(target), "PDF bytes");
    a.SaveToFile(src);  // onto itself: left alone, not truncated
    EXPECT_EQ(readFile(src), "PDF bytes");
    EXPECT_THROW(a.SaveToFile(env.dir() + "/no/such/dir/x.pdf"), FileError);
    // Only copy.pdf matches "copy*", so no save left a temporary file beside the target.
    EXPECT_EQ(QDir(env.dir()).entryList({"copy*"}, QDir::Files).size(), 1);  // no temporary left over

    TFileAttachement gone;
    gone.Path = env.dir() + "/missing.pdf";
    // A missing source makes SaveToFile do nothing, but ToSend on it throws MailError.
    gone.SaveToFile(target);  // nothing to copy: nothing happens
    EXPECT_EQ(readFile(target), "PDF bytes");

    const std::optional<TOutgoingAttachment> out = a.ToSend();
    ASSERT_TRUE(out);
    EXPECT_EQ(out->FileName, "report.pdf");
    EXPECT_EQ(out->Data, "PDF bytes");
    gone.FileName = "missing.pdf";
    EXPECT_THROW(gone.ToSend(), MailError);  // a file that went away is never sent as nothing
}

TEST(MailAttachement, StoreRowAttachesItsBytesAndAGoneRowRaises) {
    TempRoot env;
    // exec returns the new row ID, which the attachment objects then reference.
    const qint64 id = env.exec("insert into Attachements (UID, FileName, Size, Data) values (?,?,?,?)",
                               {"{U}", "data.bin", 3, QByteArray("\x01\x02\x03", 3)});
    const qint64 empty = env.exec("insert into Attachements (UID, FileName, Size, Data) values (?,?,?,?)",
                                  {"{U}", "empty.txt", 0, QByteArray("")});
    TDBAttachement a;
    a.Id = int(id);
    a.FileName = "renamed.bin";
    // The outgoing name comes from the object's FileName, not from the stored row.
    const std::optional<TOutgoingAttachment> out = a.ToSend();
    TDBAttachement z;
    z.Id = int(empty);
    z.FileName = "empty.txt";
    const std::optional<TOutgoingAttachment> none = z.ToSend();
    ASSERT_TRUE(out && none);
    EXPECT_EQ(out->FileName, "renamed.bin");
    EXPECT_EQ(out->Data, QByteArray("\x01\x02\x03", 3));
    EXPECT_EQ(none->Data.size(), 0);

    a.SaveToFile(env.dir() + "/out.bin");
    EXPECT_EQ(readFile(env.dir() + "/out.bin"), QByteArray("\x01\x02\x03", 3));

    env.exec("delete from Attachements where ID=?", {id});
    // Once the row is deleted, ToSend throws StoreError rather than returning nothing.
    EXPECT_THROW(a.ToSend(), StoreError);
}

// Builds an .eml with three attachments. One name has blanks around and inside it, and one is
// path-like.
class EmlAttachement : public ::testing::Test {
protected:
    void SetUp() override {
        auto source = NewEmail();
        source->setPlainTextBody("body");
        source->addDataAttachment("First.txt", "first");
        source->addDataAttachment(" Report  Q1.pdf ", "report");
        source->addDataAttachment("../../evil.sh", "evil");
        eml = env.dir() + "/source.eml";
        source->saveEml(eml);
    }
    TempRoot env;
    QString eml;
};

// Lookup ignores case and blanks, so "report q1.PDF" finds " Report  Q1.pdf ". "evil.sh" finds the
// entry stored as "../../evil.sh", and no match gives -1.
TEST_F(EmlAttachement, FindsNamesIgnoringCaseAndBlanks) {
    auto email = LoadEmailFile(eml);
    EXPECT_EQ(TEMLAttachement::FindAttachmentIndex(*email, "first.TXT"), 0);
    EXPECT_EQ(TEMLAttachement::FindAttachmentIndex(*email, "report q1.PDF"), 1);
    EXPECT_EQ(TEMLAttachement::FindAttachmentIndex(*email, "evil.sh"), 2);
    EXPECT_EQ(TEMLAttachement::FindAttachmentIndex(*email, "other.txt"), -1);
}

TEST_F(EmlAttachement, SavesToExactlyTheGivenPathAndAttaches) {
    TEMLAttachement first;
    first.FileName = "First.txt";
    first.EmlPath = eml;
    const QString target = env.dir() + "/chosen name.txt";
    // The file is written to exactly the target path, whatever the attachment is called inside the
    // message.
    first.SaveToFile(target);
    EXPECT_EQ(readFile(target), "first");

    // The name inside the message never decides where the file lands.
    QDir(env.dir()).mkpath("a/b");
    TEMLAttachement evil;
    evil.FileName = "evil.sh";
    evil.EmlPath = eml;
    evil.SaveToFile(env.dir() + "/a/b/saved.sh");
    EXPECT_EQ(readFile(env.dir() + "/a/b/saved.sh"), "evil");
    EXPECT_FALSE(QFileInfo::exists(env.dir() + "/evil.sh"));
    EXPECT_FALSE(QFileInfo::exists(env.dir() + "/a/b/evil.sh"));

    const std::optional<TOutgoingAttachment> out = first.ToSend();
    ASSERT_TRUE(out);
    EXPECT_EQ(out->Data, "first");

    // Unlike a missing plain file, a name absent from the .eml makes SaveToFile write nothing and
    // ToSend return no attachment.
    TEMLAttachement none;
    none.FileName = "missing.txt";
    none.EmlPath = eml;
    none.SaveToFile(env.dir() + "/missing.txt");
    EXPECT_FALSE(none.ToSend());
    EXPECT_FALSE(QFileInfo::exists(env.dir() + "/missing.txt"));

    TEMLAttachement broken;
    broken.FileName = "First.txt";
    broken.EmlPath = env.dir() + "/gone.eml";
    // An .eml path that does not exist makes SaveToFile throw MailError.
    EXPECT_THROW(broken.SaveToFile(env.dir() + "/x.txt"), MailError);
}

// "Save to..." in the folder view and the editor: each kind of attachment lands in the chosen
// directory under its own name, beside (never over) the files there, and never as a hidden file.
TEST_F(EmlAttachement, EveryKindSavesIntoADirectoryBesideTheFilesThere) {
    const QString target = env.dir() + "/Downloads";
    QDir().mkpath(target);
    // Each existing file clashes with one attachment name, so every save has to pick another name.
    writeFile(target + "/First.txt", "mine");
    writeFile(target + "/data.bin", "mine");
    writeFile(target + "/.profile", "mine");

    TEMLAttachement inEml;
    inEml.FileName = "First.txt";
    inEml.EmlPath = eml;
    // SaveIntoDirectory returns the path it wrote. A clash puts " (2)" before the extension.
    EXPECT_EQ(inEml.SaveIntoDirectory(target), target + "/First (2).txt");
    EXPECT_EQ(readFile(target + "/First (2).txt"), "first");

    const qint64 id = env.exec("insert into Attachements (UID, FileName, Size, Data) values (?,?,?,?)",
                               {"{U}", "data.bin", 3, QByteArray("abc")});
    TDBAttachement row;
    row.Id = int(id);
    row.FileName = "data.bin";
    EXPECT_EQ(row.SaveIntoDirectory(target), target + "/data (2).bin");
    EXPECT_EQ(readFile(target + "/data (2).bin"), "abc");

    const QString src = env.dir() + "/notes.txt";
    writeFile(src, "notes");
    TFileAttachement file;
    file.FileName = ".profile";
    file.Path = src;
    // The name comes from FileName and the content from Path. The leading dot is dropped, so
    // ".profile" is saved as "profile".
    EXPECT_EQ(file.SaveIntoDirectory(target), target + "/profile");
    EXPECT_EQ(readFile(target + "/profile"), "notes");

    for (const char* name : {"First.txt", "data.bin", ".profile"})
        EXPECT_EQ(readFile(target + "/" + name), "mine") << name;

    // Nothing to save: no file at all.
    TEMLAttachement none;
    none.FileName = "missing.txt";
    none.EmlPath = eml;
    TDBAttachement gone;
    gone.Id = 999999;
    gone.FileName = "gone.bin";
    TFileAttachement noFile;
    noFile.FileName = "x.txt";
    noFile.Path = env.dir() + "/no-such-file";
    // A save with nothing to write returns an empty string and creates no file.
    EXPECT_EQ(none.SaveIntoDirectory(target), QString());
    EXPECT_EQ(gone.SaveIntoDirectory(target), QString());
    EXPECT_EQ(noFile.SaveIntoDirectory(target), QString());
    // QDir::Hidden makes hidden files count too. Six is the three existing files plus the three
    // saved ones.
    EXPECT_EQ(QDir(target).entryList(QDir::Files | QDir::Hidden).size(), 6);
}

}  // namespace
