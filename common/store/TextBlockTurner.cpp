/*
 * Runs the block turning on one worker thread, started by the first Request. Request, Wait, Run
 * and the destructor share m_asked, m_busy and m_stop under m_mutex, and every change is signalled
 * through m_changed. Requests made while a turn runs collapse into one, because only the latest
 * store directory is kept.
 */
#include "store/TextBlockTurner.h"

#include "store/MailTextIndex.h"
#include "store/MailStore.h"

#include <exception>
#include <utility>

bool TextBlockTurner::Stopping() {
    const std::lock_guard lock(m_mutex);
    return m_stop;
}

void TextBlockTurner::TurnFullBlocks(const QString& storeDir) {
    const QSqlDatabase db = MailStore::connection(storeDir);
    // The stop flag is checked between blocks, so the destructor waits for at most the block under
    // way.
    for (const qint64 block : MailTextIndex::BlocksToTurn(db)) {
        if (Stopping())
            return;
        // Read and worked out without the write lock, in short reads.
        const MailTextIndex::PreparedTurn turn = MailTextIndex::PrepareTurn(db, block, true);
        // Each block gets its own write transaction, so a committed block stays turned even when a
        // later one fails.
        MailStore::Transaction transaction(db);
        MailTextIndex::ApplyTurn(db, turn);
        transaction.commit();
    }
}

TextBlockTurner::~TextBlockTurner() {
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void TextBlockTurner::Request(const QString& storeDir) {
    {
        const std::lock_guard lock(m_mutex);
        m_asked = storeDir;
        if (!m_thread.joinable())
            m_thread = std::thread(&TextBlockTurner::Run, this);
    }
    m_changed.notify_all();
}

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
            // Taking the request empties m_asked while m_busy is set, so Wait keeps waiting until
            // the turn ends.
            storeDir = std::exchange(m_asked, QString());
            m_busy = true;
        }
        // An error ends this request only; the thread goes on waiting for the next one.
        try {
            TurnFullBlocks(storeDir);
        } catch (const std::exception& e) {
            qWarning("The search's index of the texts was not brought up to date: %s", e.what());
        }
        {
            const std::lock_guard lock(m_mutex);
            m_busy = false;
        }
        m_changed.notify_all();
    }
    MailStore::closeConnection();
    const std::lock_guard lock(m_mutex);
    m_asked.clear();  // left to the next turn: Wait() returns
    m_changed.notify_all();
}
