#pragma once
// Many write transactions one after the other on one connection (a receive cycle storing its
// messages in groups). While a BulkWriting lives:
//  - the connection's page cache holds a whole group of messages, so no page of it is written to
//    the log before the commit and then read back by the next statement;
//  - a statement's own journal (what a rule's statement changed, should it fail midway) is kept in
//    memory, not in a temporary file made and removed for each statement;
//  - the log's checkpoints (copying committed pages into the database file) run on a thread of
//    their own, on a connection of their own, instead of inside the writer's commits.
// Durability does not change: each commit is flushed to the log before it returns, and a
// checkpoint cut short by a crash is finished by the next connection, as ever. The log stays
// bounded: once it holds more than LogLimitPages, a commit waits for a checkpoint that began after
// it, as the engine's own checkpoint would have made it wait.
// Without an engine handle (or when the second connection cannot be opened) the connection is
// left as it was.
#include <QSqlDatabase>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

struct sqlite3;

namespace MailStore {

class BulkWriting {
public:
    static constexpr int CachePages = 4096;      // 16 MB with the store's 4 KB pages
    static constexpr int LogLimitPages = 16384;

    explicit BulkWriting(const QSqlDatabase& db, int logLimitPages = LogLimitPages);
    // Waits for a checkpoint under way, then gives the connection its own settings back.
    ~BulkWriting();
    BulkWriting(const BulkWriting&) = delete;
    BulkWriting& operator=(const BulkWriting&) = delete;

    bool active() const { return m_thread.joinable(); }

private:
    static int committed(void* self, sqlite3* db, const char* schema, int pages);
    void run();

    QSqlDatabase m_db;
    sqlite3* m_writer = nullptr;
    const int m_logLimitPages;
    sqlite3* m_checkpointer = nullptr;
    int m_oldCachePages = 0;
    int m_oldTempStore = 0;
    std::mutex m_lock;
    std::condition_variable m_changed;
    long long m_commits = 0;      // commits of the writer
    long long m_covered = 0;      // commits whose pages a finished checkpoint has seen
    long long m_uncovered = 0;    // commits a checkpoint asked for has not yet seen
    bool m_stopping = false;
    std::thread m_thread;
};

}  // namespace MailStore
