// The mail store's own tables as the setup makes them, and an older store brought up to date.
#include "store/MailSchema.h"
#include "SetupRoot.h"
#include "TempRoot.h"
#include "store/MailStore.h"
#include "store/StatementCache.h"
#include "store/UidlRows.h"

#include <QDir>
#include <QSqlQuery>
#include <gtest/gtest.h>

// The installed store must report the current schema version, a root folder with ID 1 and type 0,
// and one Global row with ID 1.
TEST(MailSchema, InstalledStoreHoldsItsRowsAndSettings) {
    TempRoot env;
    EXPECT_EQ(MailStore::schemaVersion(env.db()), MailSchema::Version);
    EXPECT_EQ(env.scalar("select FOLDER_TYPE from Folder where ID=1").toInt(), 0);
    // Each listed folder type must appear exactly once directly under the root; the type is
    // streamed into the failure message so a missing or doubled type is named.
    for (int type : {1, 2, 3, 4, 5, 7})
        EXPECT_EQ(env.scalar("select count(*) from folder where FOLDER_TYPE=? and ID_PARENT=1", {type}).toInt(), 1) << type;
    EXPECT_EQ(env.scalar("select count(*) from Global where ID=1").toInt(), 1);
    EXPECT_EQ(env.scalar("pragma journal_mode").toString(), "wal");
    EXPECT_EQ(env.scalar("pragma synchronous").toInt(), 2);  // FULL
    // Running the installer again keeps the store.
    env.exec("insert into Mail (Subject, ID_Folder) values (?, 2)", {"kept"});
    EXPECT_FALSE(SetupRoot(env.root(), env.binDir()).storeCreated);
    // A count of one shows that the row inserted before the second setup run survived it.
    EXPECT_EQ(env.scalar("select count(*) from mail").toInt(), 1);
}

TEST(MailSchema, AVersionOneStoreIsUpgradedInPlaceKeepingItsContacts) {
    TempRoot env(false);
    // The old store gets its own subdirectory, apart from anything the temporary root holds.
    const QString dir = env.dir() + QStringLiteral("/old");
    // A store as the first version made it.
    ASSERT_TRUE(MailStore::createOrUpgrade(dir, MailSchema::Scripts().mid(0, 1)));
    {
        // The block ends before closeConnection is called, so no handle to the connection is still
        // held when it closes.
        QSqlDatabase db = MailStore::connection(dir);
        ASSERT_EQ(MailStore::schemaVersion(db), 1);
        // The row uses the version 1 column names JobPosition and Notes; after the upgrade the
        // same values are read from Job_Position and Note.
        MailStore::run(db, "insert into Contacts (RecordID, LastName, JobPosition, Notes) values (5, 'Ann', 'Sales', 'note')");
    }
    MailStore::closeConnection();

    // Upgrading an existing store returns false here, as it does for the version 7 store below.
    EXPECT_FALSE(MailSchema::CreateOrUpgrade(dir));
    EXPECT_FALSE(MailSchema::CreateOrUpgrade(dir));  // again: nothing left to do
    QSqlDatabase db = MailStore::connection(dir);
    EXPECT_EQ(MailStore::schemaVersion(db), MailSchema::Version);
    // Birthdate, PhoneType1 and Custom4 do not exist in the version 1 row, so this select only
    // succeeds if the upgrade added them; Birthdate then reads as null.
    QSqlQuery q = MailStore::run(db, "select LastName, Job_Position, Note, Birthdate, PhoneType1, Custom4 from Contacts");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "Ann");
    EXPECT_EQ(q.value(1).toString(), "Sales");
    EXPECT_EQ(q.value(2).toString(), "note");
    EXPECT_TRUE(q.value(3).isNull());
    // The query's result is released before the connection is closed.
    q.finish();
    MailStore::closeConnection();
}

// The UIDLs a version 7 store knew are still known after the upgrade, each once, whoever stored
// them; storing one that is known already changes nothing and is no error.
TEST(MailSchema, KnownUidlsStayKnownOnceEachAfterTheUpgrade) {
    TempRoot env(false);
    const QString dir = env.dir() + QStringLiteral("/seven");
    // Only the first seven scripts are applied, which leaves a store at version 7.
    ASSERT_TRUE(MailStore::createOrUpgrade(dir, MailSchema::Scripts().mid(0, 7)));
    {
        QSqlDatabase db = MailStore::connection(dir);
        ASSERT_EQ(MailStore::schemaVersion(db), 7);
        // The rows hold an exact duplicate (u1 for ann twice), the same UIDL for another user (u1
        // for bob), a null user and a null UIDL, all of which the version 7 table accepts.
        for (const auto& [uidl, user] : std::vector<std::pair<QVariant, QVariant>>{
                 {"u1", "ann"}, {"u1", "ann"}, {"u1", "bob"}, {"u2", QVariant()}, {QVariant(), "bob"}})
            MailStore::run(db, "insert into UID (UIDL, UserName) values (?, ?)", {uidl, user});
    }
    MailStore::closeConnection();

    EXPECT_FALSE(MailSchema::CreateOrUpgrade(dir));
    auto known = [&] {
        QSqlQuery q = MailStore::run(MailStore::connection(dir),
                                     "select UserName || '|' || UIDL from UID order by UserName, UIDL");
        QStringList rows;
        while (q.next())
            rows << q.value(0).toString();
        return rows;
    };
    EXPECT_EQ(MailStore::schemaVersion(MailStore::connection(dir)), MailSchema::Version);
    // The duplicate u1 for ann is kept once. The null-UIDL row is gone. The user of u2 is now an
    // empty string, because concatenating a NULL in SQLite gives NULL, which would read as ""
    // without the bar. Sorting puts '' before 'ann' and 'bob'.
    EXPECT_EQ(known(), QStringList({"|u2", "ann|u1", "bob|u1"}));
    MailStore::closeConnection();

    // A newly installed store is used to call RecordUidl directly.
    TempRoot installed;
    StatementCache statements;
    UidlRows::RecordUidl(statements, installed.db(), "ann", "u1");
    EXPECT_NO_THROW(UidlRows::RecordUidl(statements, installed.db(), "ann", "u1"));
    UidlRows::RecordUidl(statements, installed.db(), "", "u1");
    // The empty user name counts as a separate owner, so u1 is stored twice, once for ann and once
    // for "".
    EXPECT_EQ(installed.scalar("select count(*) from UID where UIDL='u1'").toInt(), 2);
}
