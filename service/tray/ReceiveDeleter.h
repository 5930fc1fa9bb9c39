#pragma once
// Deletes an account's stored messages on the server in a POP3 session of its own, on a thread of
// its own, while the downloading session goes on.
//
// A server carries deletes out only when the session that gave them ends, and for many messages
// that takes a while (a maildir server removes a file each). Ended on the downloading session, that
// work stalls the downloads; ended on this one, it overlaps them. Each round marks the messages
// handed in since the last one deleted and ends the session with QUIT; the next round's login and
// listing are done while its deletes are still coming in.
//
// A server that allows one session at a time (RFC 1939 lets it lock the maildrop) refuses this
// one's login, or any later failure ends this session's use: the deletes of the failed round and
// every one handed in later go back to the caller (TakeRefused), for the downloading session to
// give as before. A delete given on both finds the message gone, which is no error.
#include "MailServerSettings.h"
#include "Pop3Session.h"

#include <QStringList>
#include <condition_variable>
#include <mutex>
#include <thread>

class TReceiveDeleter {
public:
    // Below this many new messages an account's deletes stay on its one session: the overlap is
    // worth a second login only for long downloads.
    static constexpr int MinMessages = 200;
    static constexpr int MinRound = 100;

    // A round waits for at least `minRound` deletes, except the last one.
    explicit TReceiveDeleter(const MailServerSettings& settings, int minRound = MinRound);
    // Finish.
    ~TReceiveDeleter();
    TReceiveDeleter(const TReceiveDeleter&) = delete;
    TReceiveDeleter& operator=(const TReceiveDeleter&) = delete;

    // Messages stored with their UIDL, to be deleted. The thread starts with the first ones.
    void Add(const QStringList& uidls);
    // No more deletes: the last round goes out now; waits until every delete handed in was
    // carried out or refused.
    void Finish();
    // Whether this session failed: the caller's session gives the deletes from now on.
    bool Refusing() const;
    // The deletes this session could not carry out, each handed out once.
    QStringList TakeRefused();
    // Whether the server took no session beside the downloading one: it failed before its first
    // round went out, and not for a cancel.
    bool OneSessionServer() const;
    // Stops the running round and every later one (from any thread).
    void Cancel();

private:
    void Run();
    // Waits for the next round's deletes: none once finished and all went out.
    QStringList NextRound();
    bool Finished() const;
    // The session is given up: the round's deletes and those pending go back to the caller.
    void Fail(const QStringList& round, bool cancelled);

    Pop3Session m_pop;
    const int m_minRound;
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    QStringList m_pending;
    QStringList m_refused;
    bool m_finished = false;
    bool m_failed = false;
    bool m_cancelled = false;
    int m_rounds = 0;  // carried out
    std::thread m_thread;
};
