#include "BulkWriting.h"

#include "MailStore.h"

#include <sqlite3.h>

namespace MailStore {

namespace {

// Where the connection keeps what it would write to temporary files (statement journals among
// them): in memory.
constexpr int TempStoreMemory = 2;

bool inWalMode(sqlite3* h) {
    sqlite3_stmt* st = nullptr;
    bool wal = false;
    if (sqlite3_prepare_v2(h, "PRAGMA journal_mode", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        wal = qstricmp(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "wal") == 0;
    sqlite3_finalize(st);
    return wal;
}

// A connection of our own to the writer's database file, for checkpoints only; nullptr when it
// cannot be had.
sqlite3* openCheckpointer(sqlite3* writer) {
    const char* file = sqlite3_db_filename(writer, "main");
    if (!file || !*file)
        return nullptr;
    sqlite3* h = nullptr;
    if (sqlite3_open_v2(file, &h, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(h);
        return nullptr;
    }
    // A read opens the log, which a checkpoint needs; the checkpoints flush as the writer does.
    if (sqlite3_exec(h, "PRAGMA synchronous=FULL; SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) !=
        SQLITE_OK) {
        sqlite3_close(h);
        return nullptr;
    }
    return h;
}

}  // namespace

BulkWriting::BulkWriting(const QSqlDatabase& db, int logLimitPages)
    : m_db(db), m_writer(nativeHandle(db)), m_logLimitPages(logLimitPages) {
    if (!m_writer)
        return;
    m_oldCachePages = pragmaValue(m_writer, "PRAGMA cache_size");
    setPragmaValue(m_writer, "PRAGMA cache_size", CachePages);
    m_oldTempStore = pragmaValue(m_writer, "PRAGMA temp_store");
    setPragmaValue(m_writer, "PRAGMA temp_store", TempStoreMemory);
    if (!inWalMode(m_writer) || !(m_checkpointer = openCheckpointer(m_writer)))
        return;
    // Replaces the engine's own checkpoints on this connection until the destructor.
    sqlite3_wal_hook(m_writer, &BulkWriting::committed, this);
    m_thread = std::thread([this] { run(); });
}

BulkWriting::~BulkWriting() {
    if (!m_writer)
        return;
    const bool ownCheckpoints = m_thread.joinable();
    if (ownCheckpoints) {
        {
            const std::lock_guard lock(m_lock);
            m_stopping = true;
        }
        m_changed.notify_all();
        m_thread.join();
        sqlite3_close(m_checkpointer);
        m_checkpointer = nullptr;
    }
    // A connection closed meanwhile took its settings (and the hook) with it.
    if (nativeHandle(m_db) != m_writer)
        return;
    if (ownCheckpoints)  // the engine's own checkpoints again, at the store's size
        sqlite3_wal_autocheckpoint(m_writer, LogCheckpointPages);
    setPragmaValue(m_writer, "PRAGMA cache_size", m_oldCachePages);
    setPragmaValue(m_writer, "PRAGMA temp_store", m_oldTempStore);
}

int BulkWriting::committed(void* self, sqlite3*, const char*, int pages) {
    auto* bulk = static_cast<BulkWriting*>(self);
    std::unique_lock lock(bulk->m_lock);
    const long long commit = ++bulk->m_commits;
    // Its thread copies the log at the store's size, as the store's connections do: a copy every
    // 4 MB wrote again the pages every transaction touches (the indexes' last leaves, the file's
    // header) and flushed the database file beside nearly every commit of a writer storing one
    // message a transaction. A bound below that size asks for a copy too, or the commit would
    // wait for nothing.
    const bool overBound = pages >= bulk->m_logLimitPages;
    if (pages >= LogCheckpointPages || overBound) {
        bulk->m_uncovered = commit;
        bulk->m_changed.notify_all();
    }
    // The log grew beyond its bound (the checkpoints fall behind, or a reader keeps them from
    // finishing): this commit waits for one that sees it, as the engine's own would.
    if (overBound)
        bulk->m_changed.wait(lock, [&] { return bulk->m_covered >= commit || bulk->m_stopping; });
    return SQLITE_OK;
}

void BulkWriting::run() {
    std::unique_lock lock(m_lock);
    for (;;) {
        m_changed.wait(lock, [&] { return m_stopping || m_uncovered > m_covered; });
        if (m_stopping)
            return;
        const long long seen = m_commits;  // each of these commits is in the log by now
        lock.unlock();
        // Passive: never waits for the writer or a reader, copies what it may. When the log is
        // all copied, the writer's next transaction starts it from the beginning again.
        sqlite3_wal_checkpoint_v2(m_checkpointer, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        lock.lock();
        m_covered = seen;
        m_changed.notify_all();
    }
}

}  // namespace MailStore
