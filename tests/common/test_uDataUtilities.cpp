/*
 * Tests the data helpers against the store that TempRoot sets up: finding the database from the
 * settings, looking up folder IDs, deleting in two steps, counting, exporting a mail's source,
 * attachment rows and temp file names. setDbPath rewrites the settings value that GetDatabasePath
 * reads, and ScriptedMessageBox records the text of the message shown. When the path is bad, each
 * helper returns its own "not found" value instead of running SQL.
 */
#include "ScriptedMessageBox.h"
#include "TempRoot.h"
#include "core/NuvixError.h"
#include "settings/Registry.h"
#include "store/AttachmentRows.h"
#include "store/DayNumbers.h"
#include "uDataUtilities.h"
#include "uMailDM.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {
// Writes the database path value, creating the key if it is absent.
void setDbPath(const QString& v) {
    TRegistry reg;
    reg.OpenKey("\\Software\\Morvane\\Nuvix\\DB", true);
    reg.WriteString("path", v);
}
// The default source is a minimal message: one header, a blank line and a body.
qint64 addMail(const TempRoot& env, int folder, const QString& uid, const QByteArray& source = "Subject: x\r\n\r\nbody\r\n") {
    return env.exec("insert into Mail (ID_Folder, UID, Subject, Mail) values (?, ?, 'x', ?)", {folder, uid, source});
}
}  // namespace

TEST(DatabasePath, MissingStoreIsReportedAndNothingRuns) {
    TempRoot env;
    ScriptedMessageBox box;
    // Both an empty path and a directory that does not exist count as missing.
    for (const QString& path : {QString(""), env.dir() + "/missing"}) {
        setDbPath(path);
        EXPECT_EQ(GetDatabasePath(), QString());
        EXPECT_EQ(box.lastText(), QString("Database \"%1\" is missing!").arg(path));
        // Without a store, each helper gives its failure value: no database, false, -1 and 0.
        EXPECT_FALSE(MailDatabase().has_value());
        EXPECT_FALSE(ExecSql("delete from mail"));
        EXPECT_EQ(GetInboxFolderId(), -1);
        EXPECT_EQ(CountMails(2), 0);
    }
    // Pointing the setting back at the real store makes the path valid again.
    setDbPath(env.storeDir());
    EXPECT_EQ(GetDatabasePath(), env.storeDir());
}

TEST(FolderLookups, FoundAndNotFoundValues) {
    TempRoot env;
    const int inbox = env.scalar("select ID from Folder where FOLDER_TYPE=1").toInt();
    const int outbox = env.scalar("select ID from Folder where FOLDER_TYPE=2").toInt();
    EXPECT_EQ(GetInboxFolderId(), inbox);
    EXPECT_EQ(TMailDataModule::GetOutboxFolderId(), outbox);
    // A second outbox gets a higher ID than the first.
    const qint64 second = env.exec("insert into Folder (ID_PARENT, NAME, FOLDER_TYPE) values (1, 'OutBox2', 2)");
    // Two outboxes: every caller names the first, the one the cycle sends from.
    EXPECT_EQ(TMailDataModule::GetOutboxFolderId(), outbox);
    EXPECT_LT(outbox, second);
    const qint64 mail = addMail(env, inbox, "u1");
    EXPECT_EQ(GetMailFolderId(int(mail)), inbox);
    // An unknown mail gives -100, while a missing inbox gives -1.
    EXPECT_EQ(GetMailFolderId(99999), -100);

    // With the inbox, outbox and deleted folders (types 1, 2 and 4) removed, each getter shows its
    // own missing value: -1, -100 and 0.
    env.exec("delete from Folder where FOLDER_TYPE in (1, 2, 4)");
    EXPECT_EQ(GetInboxFolderId(), -1);
    EXPECT_EQ(GetDeletedFolderId(), -100);
    EXPECT_EQ(TMailDataModule::GetOutboxFolderId(), 0);
}

// The first DeleteMail moves the mail to the deleted folder and sets DeleteDate. The second
// removes the row. Attachments are linked only by UID, so they stay while another mail still has
// that UID.
TEST(DeleteMail, MovesThenRemovesKeepingSharedAttachments) {
    TempRoot env;
    const int inbox = GetInboxFolderId();
    const int deleted = GetDeletedFolderId();
    const qint64 a = addMail(env, inbox, "shared");
    const qint64 copy = addMail(env, inbox, "shared");  // a copy made by a copy rule
    env.exec("insert into Attachements (UID, FileName, Size, Data) values ('shared', 'a.txt', 1, x'41')");

    ASSERT_TRUE(DeleteMail(int(a)));
    EXPECT_EQ(GetMailFolderId(int(a)), deleted);
    EXPECT_FALSE(env.scalar("select DeleteDate from mail where ID=?", {a}).isNull());

    ASSERT_TRUE(DeleteMail(int(a)));  // now for good
    EXPECT_EQ(env.scalar("select count(*) from mail where ID=?", {a}).toInt(), 0);
    EXPECT_EQ(env.scalar("select count(*) from Attachements").toInt(), 1);  // the copy still has them

    // The copy is deleted twice, first moved and then removed. After that no mail has the UID
    // "shared", so its attachment goes too.
    DeleteMail(int(copy));
    DeleteMail(int(copy));
    EXPECT_EQ(env.scalar("select count(*) from Attachements").toInt(), 0);  // orphans go with the last
}

TEST(DeleteMail, NoDeletedFolderMovesNothing) {
    TempRoot env;
    const int inbox = GetInboxFolderId();
    const qint64 m = addMail(env, inbox, "u");
    env.exec("delete from Folder where FOLDER_TYPE=4");
    // Without a deleted folder, the first step fails and the mail stays where it was.
    EXPECT_FALSE(DeleteMail(int(m)));
    EXPECT_EQ(GetMailFolderId(int(m)), inbox);
}

TEST(Counting, AllAndUnread) {
    TempRoot env;
    const int inbox = GetInboxFolderId();
    EXPECT_EQ(CountUnreadMails(inbox), 0);
    addMail(env, inbox, "a");
    const qint64 read = addMail(env, inbox, "b");
    // Setting ReadDate, a day number from DateTimeToDays, marks the mail as read. The other mail
    // stays unread.
    env.exec("update mail set ReadDate=? where ID=?", {DateTimeToDays(QDateTime::currentDateTime()), read});
    EXPECT_EQ(CountMails(inbox), 2);
    EXPECT_EQ(CountUnreadMails(inbox), 1);
    // Moving the read mail to the deleted folder takes it out of the inbox count.
    EXPECT_TRUE(MoveMailToFolder(int(read), GetDeletedFolderId()));
    EXPECT_EQ(CountMails(inbox), 1);
}

TEST(Export, WritesTheSourceByteForByte) {
    TempRoot env;
    QByteArray source("Subject: \xe4\r\n\r\nline\r\n\x00\xff", 20);
    const qint64 m = addMail(env, GetInboxFolderId(), "u", source);
    const QString dir = env.workDir();
    const QString path = ExportMailToFile(int(m), dir);
    ASSERT_TRUE(path.startsWith(dir));
    EXPECT_TRUE(path.endsWith(".eml"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), source);
    const int before = int(QDir(dir).entryList(QDir::Files).size());
    // An unknown mail gives an empty path and leaves the directory's file count as it was.
    EXPECT_EQ(ExportMailToFile(424242, dir), QString());
    EXPECT_EQ(QDir(dir).entryList(QDir::Files).size(), before);
    // A target directory that does not exist also gives an empty path.
    EXPECT_EQ(ExportMailToFile(int(m), env.dir() + "/no/such/dir/"), QString());
}

TEST(Attachments, LoadAndSaveData) {
    TempRoot env;
    const qint64 full = env.exec("insert into Attachements (UID, FileName, Size, Data) values ('u', 'a', 3, x'010203')");
    const qint64 empty = env.exec("insert into Attachements (UID, FileName, Size, Data) values ('u', 'b', 0, x'')");
    const qint64 null = env.exec("insert into Attachements (UID, FileName, Size, Data) values ('u', 'c', 0, NULL)");
    // NULL data and a missing row both give no value, but an empty blob gives an empty array.
    // Exists depends only on the row, not on its data.
    EXPECT_FALSE(AttachmentRows::Data(int(null)).has_value());
    EXPECT_FALSE(AttachmentRows::Data(99999).has_value());
    EXPECT_EQ(AttachmentRows::Data(int(full)), QByteArray("\x01\x02\x03", 3));
    EXPECT_EQ(AttachmentRows::Data(int(empty)), QByteArray());
    EXPECT_TRUE(AttachmentRows::Exists(int(null)));
    EXPECT_FALSE(AttachmentRows::Exists(99999));

    const QString out = env.workDir() + "out.bin";
    // An unknown attachment ID writes no file.
    TMailDataModule::SaveAttachmentToFile(99999, out);
    EXPECT_FALSE(QFile::exists(out));
    TMailDataModule::SaveAttachmentToFile(int(full), out);
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll().size(), 3);
    // Writing into a directory that does not exist throws FileError.
    EXPECT_THROW(TMailDataModule::SaveStreamToFile(env.dir() + "/no/dir/x", "x"), FileError);
}

// 42 is 38 characters for a GUID written with braces plus 4 for ".eml".
TEST(TempFileNames, AGuidAndTheExtension) { EXPECT_EQ(MakeTempFileName(".eml").size(), 42); }
