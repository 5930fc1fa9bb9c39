#pragma once
// The connection to the mail store ("mailstore.db" in the store directory). Each thread has its
// own connection named "MailDB@<thread>", set up for safe sharing between processes: WAL,
// synchronous=FULL, a 10 s busy timeout, no double-quoted string literals, and our upper().
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <atomic>
#include <vector>

class QSqlError;
struct sqlite3;

namespace MailStore {

QString databaseFile(const QString& storeDir);  // <dir>/mailstore.db

// A connection copies the log into the database file once the log holds this many pages (40 MB
// with the store's 4 KB pages). At the engine's 1,000, storing one message a transaction paid a
// checkpoint every 35 messages or so, and each wrote again the pages every message touches (the
// indexes' last leaves, the file's header); over a longer log each is written once for many.
constexpr int LogCheckpointPages = 10000;

// The calling thread's connection to the store in `storeDir`, opened and set up on first use
// (and reopened when the directory changed). Raises StoreError when it cannot be opened.
QSqlDatabase connection(const QString& storeDir);
QString connectionName();  // the calling thread's connection name
QString connectionDir();   // the store directory of the calling thread's connection; empty when none
void closeConnection();    // closes the calling thread's connection

// The engine's own handle of an open connection, for what QtSql does not offer; nullptr when the
// connection has none.
sqlite3* nativeHandle(const QSqlDatabase& db);
// The first column of a PRAGMA's answer as a number, on an engine handle; 0 when there is none.
int pragmaValue(sqlite3* h, const char* pragma);
// Sets a PRAGMA that takes a number ("PRAGMA cache_size" to `value`), on an engine handle; one
// the engine refuses stays as it was.
void setPragmaValue(sqlite3* h, const char* pragma, int value);
// True while the connection is inside a transaction. An I/O, disk-full or busy error can end the
// whole transaction; a statement's own error leaves it open.
bool inTransaction(const QSqlDatabase& db);

// Raises the engine's error as StoreError with its text; as StoreBusyError when another
// connection held the lock the statement needed for longer than the connection waits.
[[noreturn]] void raise(const QSqlError& error);

// For its lifetime, a statement of `db` that finds the store locked waits up to `waitMs` for it
// instead of the connection's own 10 s, and gives up at once once `cancelled` is set. Without a
// `db`, the same holds for the calling thread's connection, also one opened meanwhile (opening
// reads the store's schema, which another program's lock may keep it from). One made while
// another lives on this thread takes its place until it goes.
class BusyWait {
public:
    BusyWait(const QSqlDatabase& db, int waitMs, const std::atomic_bool* cancelled = nullptr);
    explicit BusyWait(int waitMs, const std::atomic_bool* cancelled = nullptr);
    ~BusyWait();  // the wait before it again
    BusyWait(const BusyWait&) = delete;
    BusyWait& operator=(const BusyWait&) = delete;

    // Puts the calling thread's present wait (if any) on a connection it just opened.
    static void applyTo(const QSqlDatabase& db);

private:
    void install(const QSqlDatabase& db);
    static int retry(void* self, int count);
    QSqlDatabase m_db;
    sqlite3* m_handle = nullptr;
    const int m_waitMs;
    const std::atomic_bool* m_cancelled;
    qint64 m_since = 0;  // when the present wait began (ms of a monotonic clock)
    BusyWait* m_before = nullptr;  // the thread's wait this one took the place of
};

// Prepares a statement; raises StoreError with the engine's text when the engine refuses it.
QSqlQuery prepare(const QSqlDatabase& db, const QString& sql);
// Executes a prepared statement; raises StoreError with the engine's text on failure.
void exec(QSqlQuery& query);
// Prepares, binds the values in order and executes.
QSqlQuery run(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {});
// The value to bind for a text or bytes that must not be NULL: a null one becomes empty (a null
// binds as NULL, which equals nothing).
QString nonNull(const QString& text);
QByteArray nonNull(const QByteArray& bytes);
// The value to bind for a list of IDs: the JSON array `select value from json_each(?)` reads.
QString idList(const std::vector<qint64>& ids);

// BEGIN IMMEDIATE (takes the write lock up front, so a read-then-write never fails with a stale
// snapshot); rolls back unless commit() was called. Inside an open transaction it is a savepoint:
// without commit() only its own work is undone, with it the work joins the outer transaction.
class Transaction {
public:
    explicit Transaction(const QSqlDatabase& db);
    ~Transaction();
    void commit();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

private:
    QSqlDatabase m_db;
    bool m_open = false;
    bool m_nested = false;
};

// BEGIN (deferred) for its lifetime: the reads made meanwhile see one snapshot of the store and
// take no write lock. Ended (rolled back: it is for reading) when it goes.
class ReadSnapshot {
public:
    explicit ReadSnapshot(const QSqlDatabase& db);
    ~ReadSnapshot();
    ReadSnapshot(const ReadSnapshot&) = delete;
    ReadSnapshot& operator=(const ReadSnapshot&) = delete;

private:
    QSqlDatabase m_db;
};

// While one lives, this thread's connection reads the database file through a memory map: a search
// that reads many rows spread over the file then copies no page and makes no call per page. Kept
// for as long as a window searches (making the map again for each search costs a fault for every
// page it reads); the last one to go gives the connection its plain reads and its page cache back.
// The engine maps at most the file's first 2 GB; the pages beyond, which a store of some 100,000
// messages has, are read into the connection's page cache, which meanwhile may hold up to
// MappedReadingCacheKb of them, so that a search reads each from the file once, not at every
// search (with the engine's 2 MB, a store of 300,000 messages searched up to twice as slowly).
constexpr int MappedReadingCacheKb = 256 * 1024;
class MappedReading {
public:
    explicit MappedReading(const QSqlDatabase& db);
    ~MappedReading();
    MappedReading(const MappedReading&) = delete;
    MappedReading& operator=(const MappedReading&) = delete;

private:
    sqlite3* m_handle;
};

// Creates the store in `storeDir` when it has no database yet, then brings it to the version
// scripts.size(): for each version n above the store's own, the script scripts[n - 1] (a file or
// resource path) runs in its own transaction and sets user_version to n itself, so an older store
// is upgraded in place and one stopped half-way resumes there. Returns true when it created the
// store. Raises StoreError on failure (a store this call made is removed), and for a store of a
// version above scripts.size().
bool createOrUpgrade(const QString& storeDir, const QStringList& scripts);
int schemaVersion(const QSqlDatabase& db);

}  // namespace MailStore
