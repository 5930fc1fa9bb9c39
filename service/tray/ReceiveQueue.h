#pragma once
// The hand-over between the thread that downloads an account's messages and the one that stores
// them, so that the next message arrives while the last one is stored. Downloaded messages wait
// in server order, bounded in bytes (one message always gets in, however large); the storing
// side hands back the UIDL of each message whose row and UIDL committed, and only those are
// deleted on the server by the downloading side.
//
// Either side may end early: the downloading side with an error (what it queued is still
// stored), the storing side by stopping (nothing more is downloaded; what it committed is still
// deleted).
#include "store/MailRecord.h"

#include <QString>
#include <QStringList>
#include <condition_variable>
#include <deque>
#include <exception>
#include <future>
#include <mutex>
#include <optional>

struct TReceivedMail {
    int number = 0;             // position in the account's list of new messages, from 0
    QString uidl;
    qint64 bytes = 0;           // as downloaded; what the bound counts
    std::future<TMailRecord> record;  // read from the bytes on another thread
    QString failure;            // not downloaded whole (it stays on the server): why
};

class TReceiveQueue {
public:
    explicit TReceiveQueue(qint64 maxBytes);

    // Downloading side. Waits until a message of `bytes` fits, or until the storing side handed
    // back UIDLs to delete or stopped; returns the UIDLs to delete now. `room` says whether the
    // message may be downloaded now, must wait (ask again once the deletes went out), or never
    // will (the storing side stopped).
    enum class Room { Now, NotYet, Stopped };
    QStringList WaitForRoom(qint64 bytes, Room& room);
    void Push(TReceivedMail mail);
    // No more messages; `error` (may be null) is raised to the storing side after the last one.
    void Finish(std::exception_ptr error);
    // After Finish: waits for UIDLs to delete; an empty list once the storing side stopped and
    // every UIDL was handed out.
    QStringList WaitForDeletes();

    // Storing side. The next message in order; none once the downloading side finished and
    // everything queued was taken.
    std::optional<TReceivedMail> Take();
    // The next message when one is queued now; never waits.
    std::optional<TReceivedMail> TakeReady();
    // The message's row and UIDL committed: it may be deleted on the server.
    void Committed(const QString& uidl);
    // Whether at least half the bound is queued: the storing side has a while to go before it
    // needs the next message.
    bool Ahead() const;
    // The storing side is done (normally or not); the downloading side stops downloading.
    void Stop();
    // The downloading side's error, once Take gave none.
    std::exception_ptr Error() const;
    // The downloading side waits on this side (for room, or for deletes) and has taken every
    // UIDL handed back: it has done all it can for now.
    bool DownloadsWait() const;

private:
    std::optional<TReceivedMail> TakeFront(std::unique_lock<std::mutex>& lock);
    // Downloading side: waits, holding `lock` again at the end, until `ready` holds.
    template <typename Ready>
    void WaitForStoringSide(std::unique_lock<std::mutex>& lock, Ready ready) {
        m_downloadsWait = true;
        m_changed.wait(lock, ready);
        m_downloadsWait = false;
    }

    const qint64 m_maxBytes;
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<TReceivedMail> m_mails;
    qint64 m_queuedBytes = 0;
    QStringList m_deletes;
    bool m_finished = false;
    bool m_stopped = false;
    bool m_downloadsWait = false;
    std::exception_ptr m_error;
};
