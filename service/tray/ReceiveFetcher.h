#pragma once
// The downloading side of receiving one account: on a thread of its own it downloads the new
// messages one after the other into the queue, has each read into a mail record by the readers
// while the next one downloads, and deletes on the server the messages the
// storing side reports committed. The POP3 session is used by this thread alone while it runs.
//
// Servers carry deletes out when the session ends, which for many messages takes a while (a
// maildir server removes a file each): once `quitEvery` deletes are pending and the queue holds
// enough for the storing side to go on meanwhile, the session is ended with QUIT and the next
// download opens a new one, so that work overlaps the storing instead of all coming after it.
// When the queue never fills, the session ends every `quitEvery * MaxQuitPeriods` deletes.
// Given a deleter, the deletes go to its session instead, and this one never ends mid-way (unless
// the deleter's session is refused: then its deletes come back here).
#include "ReceiveQueue.h"
#include "store/MailReaders.h"

#include <QHash>
#include <thread>

class Pop3Session;
class TReceiveDeleter;

class TReceiveFetcher {
public:
    static constexpr int MaxQuitPeriods = 2;
    static constexpr int DefaultQuitEvery = 1000;

    // `uidls` in the order to download, `sizes` as the server listed them (for the queue's bound).
    TReceiveFetcher(Pop3Session& pop, TReceiveQueue& queue, QStringList uidls, QHash<QString, qint64> sizes,
                    int quitEvery = DefaultQuitEvery, TReceiveDeleter* deleter = nullptr);
    // Stops the queue and waits for the thread and the readers.
    ~TReceiveFetcher();
    TReceiveFetcher(const TReceiveFetcher&) = delete;
    TReceiveFetcher& operator=(const TReceiveFetcher&) = delete;

    void Start();
    // Waits until the thread ended: every committed message deleted (or the session failed).
    void Join();

private:
    void Run();
    void Download(int number);
    void Delete(const QStringList& uidls);
    void DeleteHere(const QStringList& uidls);
    // Waits for the deleter's last round; what it could not delete is deleted here.
    void FinishDeleter();

    Pop3Session& m_pop;
    TReceiveQueue& m_queue;
    const QStringList m_uidls;
    const QHash<QString, qint64> m_sizes;
    const int m_quitEvery;
    TReceiveDeleter* const m_deleter;
    int m_deletesSinceQuit = 0;
    TMailReaders m_readers;
    std::thread m_thread;
};
