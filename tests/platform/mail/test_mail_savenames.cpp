// Saving a file under a name a message chose: the name never replaces a file that is there and
// never makes a hidden file, whatever the sender wrote and whoever saves at the same moment.
#include "FileNames.h"
#include "MailTestSupport.h"
#include "EmailObject.h"
#include "core/NuvixError.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

namespace {

// Writes `bytes` to `path`. A failed open records a fatal failure but only leaves this helper, so
// the calling test runs on; the result of the write itself is not checked.
void put(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

// Hidden entries of the directory besides `present`.
QStringList newHiddenEntries(const QString& dir, const std::vector<const char*>& present) {
    // Lists files and directories, hidden ones included and "." and ".." left out, then keeps
    // names that start with a dot and are not in `present`. For example, with present {".bashrc"}
    // and entries ".bashrc", "bashrc" and ".tmpX", only ".tmpX" is returned.
    QStringList hidden;
    for (const QString& name : QDir(dir).entryList(QDir::Hidden | QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot))
        if (name.startsWith(u'.') && std::find(present.begin(), present.end(), name) == present.end())
            hidden << name;
    return hidden;
}

// One table row: the name the message proposes, the files created before saving, and the name the
// save is expected to choose.
struct NameCase {
    const char* fromMessage;
    std::vector<const char*> present;  // files already in the directory
    const char* saved;                  // the name the file is saved under
};

class SaveNames : public ::testing::TestWithParam<NameCase> {};

// Each pre-existing file holds "user's own <name>", so any overwrite shows up as changed content
// rather than just a changed name.
TEST_P(SaveNames, NeverReplacesAndNeverHides) {
    const NameCase& c = GetParam();
    QTemporaryDir dir;
    for (const char* name : c.present)
        put(dir.filePath(name), QByteArray("user's own ") + name);
    const QString path = MailFileNames::saveNewFile(dir.path(), QString::fromUtf8(c.fromMessage), "from the message");
    EXPECT_EQ(QFileInfo(path).fileName(), QString::fromUtf8(c.saved));
    // Comparing absolute directories catches names such as "../../.bashrc" that would otherwise
    // land outside the temporary directory.
    EXPECT_EQ(QFileInfo(path).absolutePath(), QDir(dir.path()).absolutePath());
    EXPECT_EQ(readAll(path), "from the message");
    for (const char* name : c.present)
        EXPECT_EQ(readAll(dir.filePath(name)), QByteArray("user's own ") + name) << name;
    // Passing `present` means a row's own ".bashrc" is not reported; any other dotted entry,
    // whether a hidden file or a leftover temporary, fails the row.
    EXPECT_EQ(newHiddenEntries(dir.path(), c.present), QStringList()) << "nothing hidden made, no temporary left";
}

// Numbering starts at " (2)" and counts up past every taken name, as in report → report (3). The
// suffix goes before ".tar.gz" as a whole but before only ".jpg" in "photo.2024.jpg". Leading
// dots, spaces, separators and line breaks are dropped, so ". .profile" gives "profile". A name
// with nothing left becomes "attachment". The row names are plain indices because the file names
// contain characters gtest does not accept in test names.
INSTANTIATE_TEST_SUITE_P(
    Table, SaveNames,
    ::testing::Values(NameCase{"report.pdf", {}, "report.pdf"},
                      NameCase{"report.pdf", {"report.pdf"}, "report (2).pdf"},
                      NameCase{"report.pdf", {"report.pdf", "report (2).pdf"}, "report (3).pdf"},
                      NameCase{"REPORT.pdf", {"report.pdf"}, "REPORT.pdf"},  // names differ in case here
                      NameCase{"archive.tar.gz", {"archive.tar.gz"}, "archive (2).tar.gz"},
                      NameCase{"photo.2024.jpg", {"photo.2024.jpg"}, "photo.2024 (2).jpg"},
                      NameCase{"README", {"README"}, "README (2)"},
                      NameCase{"../../.bashrc", {}, "bashrc"},
                      NameCase{".bashrc", {".bashrc"}, "bashrc"},
                      NameCase{".bashrc", {".bashrc", "bashrc"}, "bashrc (2)"},
                      NameCase{". .profile", {}, "profile"},
                      NameCase{"C:\\Users\\ann\\.ssh", {}, "ssh"},
                      NameCase{"..", {}, "attachment"},
                      NameCase{"...", {"attachment"}, "attachment (2)"},
                      NameCase{"a\r\nb.txt", {}, "ab.txt"},
                      NameCase{"Grüße.txt", {"Grüße.txt"}, "Grüße (2).txt"},
                      // Characters that turn the direction of text: "\u202Etxt.exe" reads as "exe.txt".
                      NameCase{"\u202Etxt.exe", {}, "txt.exe"},
                      NameCase{"invoice\u2067\u202Bfdp.exe\u2069\u202A\u202C\u202D\u2066\u2068", {}, "invoicefdp.exe"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// A name a message gives its attachment is listed and saved without the characters that turn
// the direction of text.
TEST(SaveNamesOnDisk, AnAttachmentsNameLosesWhatTurnsItsDirection) {
    // A two-part message. The attachment's name uses the percent-encoded `filename*=` form, and
    // the expected name is "bill" plus "txt.exe" with the encoded characters between them removed.
    const QByteArray mime = "From: a@example.org\r\nTo: b@example.org\r\nSubject: bill\r\nMIME-Version: 1.0\r\n"
                            "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n--b\r\n"
                            "Content-Type: text/plain\r\n\r\nSee the bill.\r\n--b\r\n"
                            "Content-Type: application/octet-stream\r\n"
                            "Content-Disposition: attachment; filename*=UTF-8''bill%E2%80%AEtxt.exe\r\n"
                            "Content-Transfer-Encoding: base64\r\n\r\nTVo=\r\n--b--\r\n";
    const auto email = EmailObject::fromBytes(mime);
    ASSERT_EQ(email->numAttachments(), 1);
    // The listed name and the saved name match, because the directory is empty and no numbering
    // applies.
    EXPECT_EQ(email->attachmentFileName(0), QStringLiteral("billtxt.exe"));
    QTemporaryDir dir;
    EXPECT_EQ(QFileInfo(email->saveAttachedFile(0, dir.path())).fileName(), QStringLiteral("billtxt.exe"));
}

TEST(SaveNamesOnDisk, LinksAndDirectoriesOfThatNameStayAsTheyAre) {
    QTemporaryDir dir;
    const QString outside = dir.filePath("outside.txt");
    // A dangling link would let a write create a file wherever it points.
    ASSERT_TRUE(QFile::link(outside, dir.filePath("link.txt")));
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.pdf"));
    // The dangling link counts as a taken name even though its target does not exist, so the save
    // is numbered instead of writing through it.
    EXPECT_EQ(QFileInfo(MailFileNames::saveNewFile(dir.path(), "link.txt", "x")).fileName(), "link (2).txt");
    EXPECT_EQ(QFileInfo(MailFileNames::saveNewFile(dir.path(), "folder.pdf", "x")).fileName(), "folder (2).pdf");
    // If the save had followed the link, it would have created `outside` here.
    EXPECT_FALSE(QFileInfo::exists(outside));
    EXPECT_TRUE(QFileInfo(dir.filePath("folder.pdf")).isDir());
}

// Six threads each save "same.txt" fifteen times into one directory, giving 90 saves. Each save's
// content t*1000+i is distinct because i stays below 15; for example, t=2 and i=7 gives "2007".
TEST(SaveNamesOnDisk, SaversAtTheSameMomentEachGetTheirOwnFile) {
    QTemporaryDir dir;
    constexpr int threads = 6, each = 15;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            for (int i = 0; i < each; ++i)
                MailFileNames::saveNewFile(dir.path(), "same.txt", QByteArray::number(t * 1000 + i));
        });
    for (auto& w : workers)
        w.join();
    QSet<QByteArray> contents;
    // Hidden entries are listed too, so a leftover temporary would raise the count above 90.
    const QStringList files = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    for (const QString& f : files)
        contents.insert(readAll(dir.filePath(f)));
    EXPECT_EQ(files.size(), threads * each);  // no save replaced another, no temporary left
    EXPECT_EQ(contents.size(), threads * each);
}

// Both a missing directory and one without write permission must raise FileError.
TEST(SaveNamesOnDisk, ADirectoryThatTakesNoFileRaisesAndKeepsNothing) {
    QTemporaryDir dir;
    EXPECT_THROW(MailFileNames::saveNewFile(dir.filePath("missing"), "a.txt", "x"), FileError);
    // Root ignores the permission bits, so the read-only part cannot fail for root.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only directories";
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    EXPECT_THROW(MailFileNames::saveNewFile(dir.path(), "a.txt", "x"), FileError);
    // Write access is restored before listing, because EXPECT_THROW does not stop the test. This
    // also lets QTemporaryDir remove the directory.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// The fixture's attachments are saved in order into a directory that already holds ".bashrc" and
// "plan.doc". The second attachment is numbered to "plan (2).doc". The third lands in "bashrc"
// without touching ".bashrc".
TEST(SaveNamesOnDisk, AttachmentSavedIntoAHomeKeepsTheUsersStartUpFile) {
    auto e = LoadEmailFile(mailFixture("encoded.eml"));
    QTemporaryDir home;
    put(home.filePath(".bashrc"), "export PATH=/usr/bin");
    put(home.filePath("plan.doc"), "the user's plan");
    QStringList saved;
    for (int i = 0; i < e->numAttachments(); ++i)
        saved << QFileInfo(e->saveAttachedFile(i, home.path())).fileName();
    EXPECT_EQ(saved, QStringList({QString::fromUtf8("€ budget.txt"), "plan (2).doc", "bashrc", QString::fromUtf8("äöü.txt")}));
    EXPECT_EQ(readAll(home.filePath(".bashrc")), "export PATH=/usr/bin");
    EXPECT_EQ(readAll(home.filePath("plan.doc")), "the user's plan");
    EXPECT_EQ(readAll(home.filePath("bashrc")), e->attachmentData(2));
    // Saving again never replaces the first copies.
    EXPECT_EQ(QFileInfo(e->saveAttachedFile(2, home.path())).fileName(), "bashrc (2)");
}

}  // namespace
