/*
 * Both sides share one mutex-guarded deque and a single condition variable, and every change
 * notifies all waiters. m_queuedBytes tracks the bound, and m_deletes collects committed UIDLs
 * until the downloading side takes them.
 */
#include "ReceiveQueue.h"

TReceiveQueue::TReceiveQueue(qint64 maxBytes) : m_maxBytes(maxBytes) {}

QStringList TReceiveQueue::WaitForRoom(qint64 bytes, Room& room) {
    std::unique_lock lock(m_lock);
    // With a 10 MB bound, a 30 MB message still enters an empty queue, but a 3 MB one waits while
    // 8 MB are queued.
    auto fits = [&] { return m_mails.empty() || m_queuedBytes + bytes <= m_maxBytes; };
    WaitForStoringSide(lock, [&] { return m_stopped || !m_deletes.isEmpty() || fits(); });
    // Stopped outranks a fit. NotYet means the wait ended only because deletes arrived.
    room = m_stopped ? Room::Stopped : fits() ? Room::Now : Room::NotYet;
    // Deletes are handed out even when stopped, so committed messages are still removed.
    return std::exchange(m_deletes, {});
}

void TReceiveQueue::Push(TReceivedMail mail) {
    {
        const std::lock_guard lock(m_lock);
        m_queuedBytes += mail.bytes;
        m_mails.push_back(std::move(mail));
    }
    m_changed.notify_all();
}

void TReceiveQueue::Finish(std::exception_ptr error) {
    {
        const std::lock_guard lock(m_lock);
        m_finished = true;
        m_error = std::move(error);
    }
    m_changed.notify_all();
}

QStringList TReceiveQueue::WaitForDeletes() {
    std::unique_lock lock(m_lock);
    WaitForStoringSide(lock, [&] { return m_stopped || !m_deletes.isEmpty(); });
    return std::exchange(m_deletes, {});
}

std::optional<TReceivedMail> TReceiveQueue::Take() {
    std::unique_lock lock(m_lock);
    // Gives nullopt only once finished and empty.
    m_changed.wait(lock, [&] { return m_finished || !m_mails.empty(); });
    return TakeFront(lock);
}

std::optional<TReceivedMail> TReceiveQueue::TakeReady() {
    std::unique_lock lock(m_lock);
    return TakeFront(lock);
}

std::optional<TReceivedMail> TReceiveQueue::TakeFront(std::unique_lock<std::mutex>& lock) {
    if (m_mails.empty())
        return std::nullopt;
    TReceivedMail mail = std::move(m_mails.front());
    m_mails.pop_front();
    m_queuedBytes -= mail.bytes;
    // Unlocked before notifying, so a woken downloader can take the lock at once.
    lock.unlock();
    m_changed.notify_all();
    return mail;
}

void TReceiveQueue::Committed(const QString& uidl) {
    {
        const std::lock_guard lock(m_lock);
        m_deletes << uidl;
    }
    m_changed.notify_all();
}

bool TReceiveQueue::Ahead() const {
    const std::lock_guard lock(m_lock);
    // With a 10 MB bound, 5 MB queued counts as ahead. An empty queue never does.
    return m_queuedBytes * 2 >= m_maxBytes && !m_mails.empty();
}

void TReceiveQueue::Stop() {
    {
        const std::lock_guard lock(m_lock);
        m_stopped = true;
    }
    m_changed.notify_all();
}

std::exception_ptr TReceiveQueue::Error() const {
    const std::lock_guard lock(m_lock);
    return m_error;
}

bool TReceiveQueue::DownloadsWait() const {
    const std::lock_guard lock(m_lock);
    // False while committed UIDLs still wait to be picked up.
    return m_downloadsWait && m_deletes.isEmpty();
}
