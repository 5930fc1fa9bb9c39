// What the tray reads of the store: the cycle's settings, folder lookups, the unread count, UIDL
// records and a folder read for sending.
#include "QtPrinters.h"
#include "TempRoot.h"
#include "store/FolderRows.h"
#include "store/GlobalSettings.h"
#include "store/MailRows.h"
#include "store/StatementCache.h"
#include "store/UidlRows.h"
#include "uDataUtilities.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

bool autoSendReceive() { return GlobalSettings::LoadOrDefaults().SendAndReceive; }
int interval() { return GlobalSettings::SendReceiveInterval(GlobalSettings::LoadOrDefaults()); }

}  // namespace

TEST(StoreLookups, SettingsFromGlobal) {
    TempRoot env;
    env.exec("update Global set SendAndReceive=1, SendAndReceiveTime=5");
    EXPECT_TRUE(autoSendReceive());
    // SendAndReceiveTime is held in minutes and comes back in milliseconds, so 5 minutes gives 5 ×
    // 60,000 = 300,000.
    EXPECT_EQ(interval(), 300000);
    env.exec("update Global set SendAndReceiveTime=NULL");
    EXPECT_EQ(interval(), 0);  // no automatic cycle
    env.exec("update Global set SendAndReceiveTime=-3");
    // A negative time turns off the automatic cycle just as NULL does.
    EXPECT_EQ(interval(), 0);
    env.exec("update Global set SendAndReceiveTime=35792");  // beyond what an int holds in ms
    // 35,792 × 60,000 = 2,147,520,000, just past the int maximum of 2,147,483,647, so the interval
    // is held at that maximum instead of wrapping negative.
    EXPECT_EQ(interval(), std::numeric_limits<int>::max());
    // With no Global row, LoadOrDefaults falls back to defaults: the automatic cycle is off and
    // the interval is 60 minutes.
    env.exec("delete from Global");
    EXPECT_FALSE(autoSendReceive());
    EXPECT_EQ(interval(), 3600000);
}

TEST(StoreLookups, FoldersAndUnreadCount) {
    TempRoot env;
    // FolderOfType returns the ID of the folder whose FOLDER_TYPE matches the given type, and
    // returns the second argument when no such folder exists.
    EXPECT_EQ(FolderRows::FolderOfType(folInBox, -1), env.scalar("select ID from Folder where FOLDER_TYPE=1").toInt());
    EXPECT_EQ(FolderRows::FolderOfType(folOutBox, -1), env.scalar("select ID from Folder where FOLDER_TYPE=2").toInt());
    EXPECT_EQ(FolderRows::FolderOfType(folSent, -1), env.scalar("select ID from Folder where FOLDER_TYPE=5").toInt());
    env.exec("delete from Folder where FOLDER_TYPE in (1, 2, 5)");
    EXPECT_EQ(FolderRows::FolderOfType(folInBox, -1), -1);
    EXPECT_EQ(FolderRows::FolderOfType(folOutBox, -1), -1);
    EXPECT_EQ(FolderRows::FolderOfType(folSent, -1), -1);

    EXPECT_EQ(MailRows::CountUnreadEverywhere(), 0);
    // Unread means a NULL ReadDate in any folder, the staging folder -1 included, so three of
    // these four rows count.
    env.exec("insert into Mail (ID_Folder, ReadDate) values (2, NULL), (5, NULL), (-1, NULL), (2, 45000.5)");
    EXPECT_EQ(MailRows::CountUnreadEverywhere(), 3);
}

TEST(StoreLookups, UidlsMatchExactlyPerUserName) {
    TempRoot env;
    StatementCache statements;
    UidlRows::RecordUidl(statements, env.db(), "user", "u2");
    UidlRows::RecordUidl(statements, env.db(), "user", "50%_o'k");
    // Recording a UIDL the user already has adds no second row.
    UidlRows::RecordUidl(statements, env.db(), "user", "u2");  // recorded once
    EXPECT_EQ(env.scalar("select count(*) from UID where UIDL='u2'").toInt(), 1);
    auto known = [&](const QString& user, const QString& uidl) {
        return UidlRows::IsUidlKnown(statements, env.db(), TUidlScope::User, user, uidl);
    };
    EXPECT_TRUE(known("user", "u2"));
    // User names and UIDLs are compared exactly, case included, and "%" and "_" are plain
    // characters rather than wildcards.
    EXPECT_FALSE(known("USER", "u2"));
    EXPECT_FALSE(known("user", "U2"));
    EXPECT_TRUE(known("user", "50%_o'k"));
    EXPECT_FALSE(known("user", "50%"));
    EXPECT_FALSE(known("user", "5_%_o'k"));
    // The mail import asks whether anyone recorded it.
    EXPECT_TRUE(UidlRows::IsUidlKnown(statements, env.db(), TUidlScope::AnyUser, "", "u2"));
    EXPECT_FALSE(UidlRows::IsUidlKnown(statements, env.db(), TUidlScope::AnyUser, "", "u2%"));

    QStringList server{"u1", "u2", "u3"};
    // DropKnownUidls removes from the list every UIDL already recorded for that user; for a user
    // with no records the list is left unchanged.
    UidlRows::DropKnownUidls("user", server);
    EXPECT_EQ(server, QStringList({"u1", "u3"}));
    QStringList other{"u1", "u2", "u3"};
    UidlRows::DropKnownUidls("someone else", other);
    EXPECT_EQ(other, QStringList({"u1", "u2", "u3"}));
}

TEST(StoreLookups, AFolderReadForSending) {
    TempRoot env;
    const int outbox = FolderRows::FolderOfType(folOutBox, -1);
    // The IDs are set so that ID 20 is inserted before ID 10; the rows are expected back in ID
    // order, not in insertion order.
    const qint64 second = env.exec("insert into Mail (ID, UID, Mail, ID_Folder) values (20, '{B}', 'two', ?)", {outbox});
    const qint64 first = env.exec("insert into Mail (ID, UID, Mail, ID_Folder) values (10, '{A}', 'one', ?)", {outbox});
    // This row is in folder 4, so neither it nor its attachment z.txt is read with the outbox.
    env.exec("insert into Mail (UID, Mail, ID_Folder) values ('{C}', 'draft', 4)");
    env.exec("insert into Attachements (UID, FileName, Size, Data) values ('{A}', 'x.txt', 1, 'x'), "
             "('{A}', 'y.txt', 1, 'y'), ('{C}', 'z.txt', 1, 'z')");
    const std::vector<TOutboxRow> rows = MailRows::LoadFolderForSending(outbox);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].mailId, first);
    EXPECT_EQ(rows[0].source, "one");
    // Attachments are found through the mail's UID and come back in the order their rows were
    // inserted.
    ASSERT_EQ(rows[0].attachments.size(), 2);
    EXPECT_EQ(rows[0].attachments[0].fileName, "x.txt");
    EXPECT_EQ(rows[0].attachments[1].data, "y");
    EXPECT_EQ(rows[1].mailId, second);
    EXPECT_TRUE(rows[1].attachments.isEmpty());
    // Reading the folder moves nothing.
    EXPECT_EQ(env.scalar("select count(*) from Mail where ID_Folder=?", {outbox}).toInt(), 2);
}
