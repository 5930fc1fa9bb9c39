/*
 * Runs the mail text index's block turns on one background thread, which Request starts on first
 * use. Request leaves the newest store directory in m_asked, and a request not yet taken is
 * replaced by a later one. Run takes it, sets m_busy, and turns every block
 * MailTextIndex::BlocksToTurn lists, checking m_stop under m_mutex before each block. Wait blocks
 * until nothing is asked and no pass runs. The destructor sets m_stop, wakes the thread and joins
 * it.
 */
#include "TextBlockTurner.h"

#include "MailTextIndex.h"
#include "store/MailStore.h"

#include <QSqlQuery>
#include <exception>
#include <utility>

namespace {

// The reads of one snapshot, without the write lock.
MailTextIndex::PreparedTurn Prepare(const QSqlDatabase& db, qint64 block) {
    // The reads run in their own explicit transaction so PrepareTurn sees one snapshot of the
    // store; the result is kept after COMMIT and applied later.
    MailStore::run(db, QStringLiteral("BEGIN"));
    try {
        MailTextIndex::PreparedTurn turn = MailTextIndex::PrepareTurn(db, block);
        MailStore::run(db, QStringLiteral("COMMIT"));
        return turn;
    } catch (...) {
        // The rollback goes through a plain query whose result is not checked, so the exception
        // that reached here is the one rethrown.
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        throw;
    }
}

// stop is only read under the mutex and only between blocks, so a stop request lets the block
// under way finish and skips the rest; the block list is read once, at the start.
void TurnFullBlocks(const QString& storeDir, const bool& stop, std::mutex& mutex) {
    const QSqlDatabase db = MailStore::connection(storeDir);
    for (const qint64 block : MailTextIndex::BlocksToTurn(db)) {
        {
            const std::lock_guard lock(mutex);
            if (stop)
                return;
        }
        const MailTextIndex::PreparedTurn turn = Prepare(db, block);
        MailStore::Transaction transaction(db);
        MailTextIndex::ApplyTurn(db, turn);
        transaction.commit();
    }
}

}  // namespace

TextBlockTurner::~TextBlockTurner() {
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

// The thread is created under the mutex, so two concurrent first calls cannot start two threads.
void TextBlockTurner::Request(const QString& storeDir) {
    {
        const std::lock_guard lock(m_mutex);
        m_asked = storeDir;
        if (!m_thread.joinable())
            m_thread = std::thread(&TextBlockTurner::Run, this);
    }
    m_changed.notify_all();
}

// Also returns once Run has ended, because Run clears m_asked and m_busy on its way out.
void TextBlockTurner::Wait() {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_asked.isEmpty() && !m_busy; });
}

void TextBlockTurner::Run() {
    for (;;) {
        QString storeDir;
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return m_stop || !m_asked.isEmpty(); });
            if (m_stop)
                break;
            // Taking the directory and setting m_busy under one lock means Wait never sees
            // "nothing asked, not busy" between taking a request and starting it.
            storeDir = std::exchange(m_asked, QString());
            m_busy = true;
        }
        try {
            TurnFullBlocks(storeDir, m_stop, m_mutex);
        } catch (const std::exception& e) {
            qWarning("The search's index of the texts was not brought up to date: %s", e.what());
        }
        {
            const std::lock_guard lock(m_mutex);
            m_busy = false;
        }
        m_changed.notify_all();
    }
    // Reached only after m_stop; the thread's database connection is closed before the final state
    // is published to Wait.
    MailStore::closeConnection();
    const std::lock_guard lock(m_mutex);
    m_busy = false;
    m_asked.clear();
    m_changed.notify_all();
}
