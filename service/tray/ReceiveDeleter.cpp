/*
 * Add puts UIDLs on m_pending and starts the worker thread on the first non-empty batch. Run takes
 * rounds from NextRound, removes each round, quits, and logs in again ahead of the next round. Any
 * failure in Run goes to Fail, which moves the current round and everything pending to m_refused,
 * and every later Add goes there too. m_lock guards all this shared state, and m_changed wakes
 * NextRound when deletes arrive or Finish is called.
 */
#include "ReceiveDeleter.h"

#include "ProtocolError.h"
#include "core/KillPoint.h"

TReceiveDeleter::TReceiveDeleter(const MailServerSettings& settings, int minRound)
    : m_pop(settings), m_minRound(minRound) {}

// Finish is harmless after an explicit call, because the thread is then no longer joinable.
TReceiveDeleter::~TReceiveDeleter() { Finish(); }

void TReceiveDeleter::Add(const QStringList& uidls) {
    if (uidls.isEmpty())
        return;
    {
        const std::lock_guard lock(m_lock);
        (m_failed ? m_refused : m_pending) << uidls;
        // m_thread stays joinable after Run returns, until Finish joins it, so at most one thread
        // is ever started.
        if (!m_thread.joinable() && !m_failed)
            m_thread = std::thread([this] { Run(); });
    }
    m_changed.notify_all();
}

void TReceiveDeleter::Finish() {
    {
        const std::lock_guard lock(m_lock);
        m_finished = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

bool TReceiveDeleter::Refusing() const {
    const std::lock_guard lock(m_lock);
    return m_failed;
}

QStringList TReceiveDeleter::TakeRefused() {
    const std::lock_guard lock(m_lock);
    return std::exchange(m_refused, {});
}

bool TReceiveDeleter::OneSessionServer() const {
    const std::lock_guard lock(m_lock);
    // m_rounds being 0 means no round was carried out before the failure.
    return m_failed && m_rounds == 0 && !m_cancelled;
}

void TReceiveDeleter::Cancel() { m_pop.cancel(); }

bool TReceiveDeleter::Finished() const {
    const std::lock_guard lock(m_lock);
    return m_finished;
}

QStringList TReceiveDeleter::NextRound() {
    std::unique_lock lock(m_lock);
    // With a minimum of 100 and 60 pending, this keeps waiting until Finish and then returns the
    // 60. Once finished with nothing pending, it returns an empty list, which ends Run's loop.
    m_changed.wait(lock, [&] { return m_finished || m_pending.size() >= m_minRound; });
    return std::exchange(m_pending, {});
}

void TReceiveDeleter::Run() {
    QStringList round;
    try {
        for (round = NextRound(); !round.isEmpty(); round = NextRound()) {
            m_pop.remove(round);  // logs in and lists first unless the last round did
            for (qsizetype i = 0; i < round.size(); ++i)
                KillPoint("deleted");
            m_pop.quit();
            // Cleared because this round was carried out, so a failure in messages() below gives
            // none of it back.
            round.clear();
            {
                const std::lock_guard lock(m_lock);
                ++m_rounds;
            }
            if (!Finished())
                m_pop.messages();  // the next round's login and listing, while its deletes come in
        }
        m_pop.quit();  // a session opened for a round that never came
    } catch (const ProtocolError& e) {
        // Only a cancel sets m_cancelled, and that keeps OneSessionServer false.
        Fail(round, e.kind() == ProtocolError::Cancelled);
    } catch (...) {
        Fail(round, false);
    }
}

void TReceiveDeleter::Fail(const QStringList& round, bool cancelled) {
    // Refused, lost or cancelled: what this session was given goes back to the caller.
    const std::lock_guard lock(m_lock);
    m_failed = true;
    m_cancelled = cancelled;
    m_refused << round << std::exchange(m_pending, {});
}
