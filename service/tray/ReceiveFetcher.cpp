#include "ReceiveFetcher.h"

#include "Pop3Session.h"
#include "ProtocolError.h"
#include "ReceiveDeleter.h"
#include "core/KillPoint.h"

TReceiveFetcher::TReceiveFetcher(Pop3Session& pop, TReceiveQueue& queue, QStringList uidls,
                                 QHash<QString, qint64> sizes, int quitEvery, TReceiveDeleter* deleter)
    : m_pop(pop),
      m_queue(queue),
      m_uidls(std::move(uidls)),
      m_sizes(std::move(sizes)),
      m_quitEvery(quitEvery),
      m_deleter(deleter) {}

TReceiveFetcher::~TReceiveFetcher() {
    m_queue.Stop();
    Join();
}

void TReceiveFetcher::Start() {
    m_thread = std::thread([this] { Run(); });
}

void TReceiveFetcher::Join() {
    if (m_thread.joinable())
        m_thread.join();
}

void TReceiveFetcher::Run() {
    try {
        TReceiveQueue::Room room = TReceiveQueue::Room::Now;
        for (int k = 0; k < m_uidls.size() && room != TReceiveQueue::Room::Stopped; ++k) {
            // While the queue is full, the committed messages are deleted; once there is room,
            // the download goes first: the storing side may be waiting for it.
            do {
                const QStringList committed = m_queue.WaitForRoom(m_sizes.value(m_uidls[k]), room);
                if (room == TReceiveQueue::Room::Now)
                    Download(k);
                Delete(committed);
            } while (room == TReceiveQueue::Room::NotYet);
        }
        m_queue.Finish(nullptr);
        // The last messages are still being stored; each is deleted once it committed.
        for (QStringList uidls = m_queue.WaitForDeletes(); !uidls.isEmpty(); uidls = m_queue.WaitForDeletes())
            Delete(uidls);
        FinishDeleter();
    } catch (...) {
        // The session failed as a whole (cancelled, or the server lost for good): what is queued
        // is still stored; the deletes not issued are done by the next cycle. What the deleter
        // was handed goes out still, unless the cycle was cancelled.
        m_queue.Finish(std::current_exception());
        if (m_deleter)
            m_deleter->Finish();
    }
}

void TReceiveFetcher::FinishDeleter() {
    if (!m_deleter)
        return;
    m_deleter->Finish();
    DeleteHere(m_deleter->TakeRefused());
}

void TReceiveFetcher::Download(int number) {
    const QString& uidl = m_uidls[number];
    QByteArray bytes;
    try {
        bytes = m_pop.retrieve(uidl, number + 1 < m_uidls.size() ? m_uidls[number + 1] : QString());
    } catch (const ProtocolError& e) {
        if (e.kind() == ProtocolError::Cancelled)
            throw;
        // Not stored, not recorded, not deleted: tried again next cycle. A message gone
        // meanwhile needs no word.
        if (e.kind() != ProtocolError::NotOnServer) {
            TReceivedMail failed;
            failed.number = number;
            failed.uidl = uidl;
            failed.failure = e.text();
            m_queue.Push(std::move(failed));
        }
        return;
    }
    KillPoint("downloaded");
    TReceivedMail mail;
    mail.number = number;
    mail.uidl = uidl;
    mail.bytes = bytes.size();
    mail.record = m_readers.Read(std::move(bytes));
    m_queue.Push(std::move(mail));
    KillPoint("queued");
}

void TReceiveFetcher::Delete(const QStringList& uidls) {
    // Once the deleter's session failed, its deletes and every later one are given here.
    if (m_deleter && !m_deleter->Refusing()) {
        m_deleter->Add(uidls);
        return;
    }
    DeleteHere(m_deleter ? m_deleter->TakeRefused() << uidls : uidls);
}

void TReceiveFetcher::DeleteHere(const QStringList& uidls) {
    if (!uidls.isEmpty())
        m_pop.remove(uidls);
    for (qsizetype i = 0; i < uidls.size(); ++i)
        KillPoint("deleted");
    m_deletesSinceQuit += int(uidls.size());
    // A new session costs a login and a listing: the session ends while the storing side has
    // enough queued to go on meanwhile, and regardless once the deletes have piled up.
    if (m_quitEvery <= 0 || m_deletesSinceQuit < m_quitEvery ||
        (!m_queue.Ahead() && m_deletesSinceQuit < m_quitEvery * MaxQuitPeriods))
        return;
    m_deletesSinceQuit = 0;
    try {
        m_pop.quit();  // the next download logs in again
    } catch (const ProtocolError& e) {
        // Not carried out: the new session finds those messages listed and deletes them again.
        if (e.kind() == ProtocolError::Cancelled)
            throw;
    }
}
