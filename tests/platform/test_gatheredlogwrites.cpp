// The store's connections write their log through a layer that gathers the writes: what they
// commit is exactly what other connections (another program, the engine's own layer) read, a
// transaction that spills pages to the log and reads them back, rewrites them or rolls back loses
// or shows nothing it should not, and a log started again from its beginning stays whole.
#include "PlainStoreConnection.h"
#include "TempRoot.h"
#include "store/GatheredLogWrites.h"
#include "store/MailStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// Rows of 64 KB blobs, each filled with one letter: how many, their bytes, their letters, and
// the bytes that are not their letter.
constexpr const char* Summary =
    "select (select count(*) from Attachements where FileName = 'g') || '/' || "
    "(select coalesce(sum(length(Data)), 0) from Attachements where FileName = 'g') || '/' || "
    "coalesce((select group_concat(l) from (select distinct substr(Data, 1, 1) as l from Attachements "
    "where FileName = 'g' order by l)), '') || '/' || "
    // every byte read: what is left of each blob without its letter (0 when each is whole)
    "(select coalesce(sum(length(replace(cast(Data as text), cast(substr(Data, 1, 1) as text), ''))), 0) "
    "from Attachements where FileName = 'g')";

void insertBlobs(const QSqlDatabase& db, int count, char letter) {
    for (int i = 0; i < count; ++i)
        MailStore::run(db, QStringLiteral("insert into Attachements (UID, FileName, Data) values (?, 'g', ?)"),
                       {QString::number(i), QByteArray(64 << 10, letter)});
}

QString summary(const QSqlDatabase& db) {
    QSqlQuery q = MailStore::run(db, QString::fromLatin1(Summary));
    return q.next() ? q.value(0).toString() : QString();
}

}  // namespace

TEST(GatheredLogWrites, OtherConnectionsReadExactlyWhatCommitted) {
    TempRoot root;
    const QSqlDatabase db = root.db();
    sqlite3_vfs* vfs = nullptr;
    sqlite3_file_control(MailStore::nativeHandle(db), "main", SQLITE_FCNTL_VFS_POINTER, &vfs);
    ASSERT_TRUE(vfs);
    EXPECT_STREQ(vfs->zName, MailStore::GatheredLogWrites());
    PlainStoreConnection other(root.storeDir());
    // A cache of 50 pages: the transaction's pages go to the log long before its commit and are
    // read back from there; rewriting them writes frames again in place.
    MailStore::run(db, QStringLiteral("PRAGMA cache_size=50"));

    {
        MailStore::Transaction transaction(db);
        insertBlobs(db, 200, 'a');  // 12.5 MB: several gathered runs written out before the commit
        MailStore::run(db, QStringLiteral("update Attachements set Data = ? where FileName = 'g' and UID % 2 = 0"),
                       {QByteArray(64 << 10, 'b')});
        EXPECT_EQ(summary(db), QStringLiteral("200/13107200/a,b/0"));
        EXPECT_EQ(other.text(Summary), QStringLiteral("0/0//0")) << "seen before the commit";
        transaction.commit();
    }
    EXPECT_EQ(other.text(Summary), QStringLiteral("200/13107200/a,b/0"));

    {  // rolled back: neither side sees it
        MailStore::Transaction transaction(db);
        insertBlobs(db, 50, 'c');
        MailStore::run(db, QStringLiteral("delete from Attachements where FileName = 'g' and cast(substr(Data, 1, 1) as text) = 'a'"));
    }
    EXPECT_EQ(summary(db), QStringLiteral("200/13107200/a,b/0"));
    EXPECT_EQ(other.text(Summary), QStringLiteral("200/13107200/a,b/0"));

    // The log copied into the database and started again from its beginning: its header is
    // written anew at the start, apart from the frames that follow.
    MailStore::run(db, QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    {
        MailStore::Transaction transaction(db);
        MailStore::run(db, QStringLiteral("delete from Attachements where FileName = 'g' and cast(substr(Data, 1, 1) as text) = 'b'"));
        insertBlobs(db, 20, 'd');
        transaction.commit();
    }
    EXPECT_EQ(other.text(Summary), QStringLiteral("120/7864320/a,d/0"));
    EXPECT_EQ(other.text("PRAGMA integrity_check"), QStringLiteral("ok"));

    // Closed and opened again: the store holds what committed.
    MailStore::closeConnection();
    EXPECT_EQ(summary(root.db()), QStringLiteral("120/7864320/a,d/0"));
    EXPECT_EQ(other.text("PRAGMA integrity_check"), QStringLiteral("ok"));
}

namespace {

// The descriptors of this process open on the file, by its path.
int descriptorsOf(const QString& path) {
    int n = 0;
    for (const QFileInfo& fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::Files | QDir::System))
        n += fd.symLinkTarget() == path ? 1 : 0;
    return n;
}

}  // namespace

// The layer opens the log once more to hand its writes to the disk early; a connection that goes
// takes that descriptor with it, however many came and went.
TEST(GatheredLogWrites, AClosedConnectionLeavesNoDescriptorOfTheLog) {
    TempRoot root;
    const QString file = MailStore::databaseFile(root.storeDir());
    const QString log = file + QStringLiteral("-wal");
    PlainStoreConnection keeper(root.storeDir());  // keeps the log in place while the others go
    ASSERT_EQ(keeper.value("select count(*) from Attachements"), 0);
    const int before = descriptorsOf(log);
    for (int i = 0; i < 20; ++i) {
        sqlite3* h = nullptr;
        ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(file).constData(), &h, SQLITE_OPEN_READWRITE,
                                  MailStore::GatheredLogWrites()),
                  SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(h, "PRAGMA synchronous=FULL; insert into Attachements (UID, FileName) values ('x', 'g')",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(h);
    }
    EXPECT_EQ(descriptorsOf(log), before);
    EXPECT_EQ(keeper.value("select count(*) from Attachements"), 20);
}
