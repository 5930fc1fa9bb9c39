// Many transactions in a row on one store connection, with the log's checkpoints on a thread of
// their own: everything committed is there for other connections, the log stays within its
// bound, a reader that holds an old snapshot neither blocks the writer nor sees a torn state,
// and the connection gets its own settings back.
#include "PlainStoreConnection.h"
#include "TempRoot.h"
#include "store/BulkWriting.h"
#include "store/MailStore.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

constexpr int LogLimit = 1024;  // pages: 4 MB with the store's pages

// `count` transactions of `perTransaction` blobs of 64 KB each, on the thread's connection.
void writeBlobs(const QSqlDatabase& db, int count, int perTransaction) {
    const QByteArray blob(64 << 10, 'b');
    for (int t = 0; t < count; ++t) {
        MailStore::Transaction transaction(db);
        for (int i = 0; i < perTransaction; ++i)
            MailStore::run(db, QStringLiteral("insert into Attachements (UID, FileName, Data) values (?, 'f', ?)"),
                           {QStringLiteral("t%1").arg(t), blob});
        transaction.commit();
    }
}

qint64 pragma(const QSqlDatabase& db, const QString& name) {
    QSqlQuery q = MailStore::run(db, QStringLiteral("PRAGMA ") + name);
    return q.next() ? q.value(0).toLongLong() : -1;
}

qint64 logBytes(const TempRoot& root) { return QFileInfo(MailStore::databaseFile(root.storeDir()) + "-wal").size(); }

}  // namespace

TEST(BulkWriting, CommittedWritesAreThereAndTheLogStaysBounded) {
    TempRoot root;
    const QSqlDatabase db = root.db();
    const qint64 cacheBefore = pragma(db, "cache_size");
    EXPECT_EQ(pragma(db, "wal_autocheckpoint"), MailStore::LogCheckpointPages);
    {
        MailStore::BulkWriting bulk(db, LogLimit);
        ASSERT_TRUE(bulk.active());
        EXPECT_EQ(pragma(db, "cache_size"), MailStore::BulkWriting::CachePages);
        // 40 MB in transactions of 512 KB: ten times the bound.
        writeBlobs(db, 80, 8);
        PlainStoreConnection other(root.storeDir());
        EXPECT_EQ(other.value("select count(*) from Attachements"), 640);
        // Beyond the bound a commit waits for a checkpoint that saw it, so the log is started
        // over well before it holds everything written.
        EXPECT_LT(logBytes(root), qint64(LogLimit + 256) * 4096 + (1 << 20));
    }
    EXPECT_EQ(pragma(db, "cache_size"), cacheBefore);
    EXPECT_EQ(pragma(db, "wal_autocheckpoint"), MailStore::LogCheckpointPages);
    EXPECT_EQ(root.scalar("select count(*) from Attachements").toInt(), 640);
    EXPECT_EQ(root.scalar("PRAGMA integrity_check").toString(), "ok");
}

TEST(BulkWriting, AReaderOnAnOldSnapshotNeitherBlocksNorSeesHalfAWrite) {
    TempRoot root;
    const QSqlDatabase db = root.db();
    PlainStoreConnection reader(root.storeDir());
    MailStore::BulkWriting bulk(db, LogLimit);
    writeBlobs(db, 2, 8);
    // The reader's snapshot keeps the checkpoints from copying past it: the log grows beyond
    // its bound, and each commit then waits only for a checkpoint, not for the reader.
    ASSERT_EQ(sqlite3_exec(reader.h, "BEGIN", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(reader.value("select count(*) from Attachements"), 16);
    writeBlobs(db, 24, 8);
    EXPECT_EQ(reader.value("select count(*) from Attachements"), 16);
    EXPECT_GT(logBytes(root), qint64(LogLimit) * 4096);
    ASSERT_EQ(sqlite3_exec(reader.h, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(reader.value("select count(*) from Attachements"), 208);
    writeBlobs(db, 8, 8);
    EXPECT_EQ(reader.value("select count(*) from Attachements"), 272);
}

namespace {

// Whether this process has a temporary file of the engine open (it removes their names at once).
bool engineTempFileOpen() {
    for (const QFileInfo& fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::Files | QDir::System))
        if (fd.symLinkTarget().contains(QLatin1String("etilqs_")))
            return true;
    return false;
}

bool g_tempFileSeen = false;

void noteTempFile(sqlite3_context* ctx, int, sqlite3_value**) {
    g_tempFileSeen = g_tempFileSeen || engineTempFileOpen();
    sqlite3_result_int(ctx, 1);
}

}  // namespace

// A statement that changes many rows inside a transaction keeps what it changed, should it fail
// midway: while a bulk writing lives, in memory instead of in a temporary file made for it.
TEST(BulkWriting, AStatementsOwnJournalStaysInMemory) {
    for (const bool bulkWriting : {false, true}) {
        TempRoot root;
        const QSqlDatabase db = root.db();
        sqlite3* h = MailStore::nativeHandle(db);
        ASSERT_EQ(sqlite3_create_function_v2(h, "note_temp_file", 0, SQLITE_UTF8, nullptr, noteTempFile, nullptr,
                                             nullptr, nullptr),
                  SQLITE_OK);
        MailStore::run(db, QStringLiteral("create table Rows (ID integer primary key, Name text not null, Data blob)"));
        {
            MailStore::Transaction transaction(db);
            for (int i = 0; i < 400; ++i)
                MailStore::run(db, QStringLiteral("insert into Rows (Name, Data) values ('a', ?)"), {QByteArray(6000, 'd')});
            transaction.commit();
        }
        const qint64 tempStoreBefore = pragma(db, "temp_store");
        g_tempFileSeen = false;
        {
            std::optional<MailStore::BulkWriting> bulk;
            if (bulkWriting)
                bulk.emplace(db);
            MailStore::Transaction transaction(db);
            // Every row's page changes: the statement's journal holds some 400 pages.
            MailStore::run(db, QStringLiteral("update Rows set Name = 'b' where note_temp_file()"));
            transaction.commit();
        }
        EXPECT_EQ(g_tempFileSeen, !bulkWriting) << (bulkWriting ? "with" : "without") << " bulk writing";
        EXPECT_EQ(root.scalar("select count(*) from Rows where Name = 'b'").toInt(), 400);
        EXPECT_EQ(pragma(db, "temp_store"), tempStoreBefore);
    }
}
