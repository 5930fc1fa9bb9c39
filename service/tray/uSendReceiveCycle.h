#pragma once
// The send-and-receive cycle over the mail sessions and the store: the outbox goes out through
// the default SMTP account (each message moves to the sent folder once the server accepted it),
// then every active POP3 account is received: the next messages download while the last ones are
// stored, those already downloaded together with their UIDLs in one transaction, and each is
// deleted on the server only after that transaction committed.
#include "ISendReceiveCycle.h"

#include "ReceiveLimits.h"
#include "store/PackedText.h"
#include "store/Pop3AccountStore.h"
#include "store/SmtpAccountStore.h"

#include <QHash>
#include <QSet>
#include <QSqlDatabase>

#include <atomic>
#include <mutex>
#include <vector>

class Pop3Session;
class SmtpSession;
class TReceiveDeleter;
class TReceivedMailStore;

class TSendReceiveCycle : public ISendReceiveCycle {
    Q_OBJECT
public:
    using ISendReceiveCycle::ISendReceiveCycle;

    std::optional<TTimerSettings> TimerSettings(int waitMs) override;
    bool AutoSendReceive() override;
    int UnreadCount() override;
    bool Prepare(CycleKind kind) override;
    bool Load(CycleKind kind) override;
    void SendOutbox() override;
    bool ReceiveAllAccounts() override;
    void Cancel() override;

    // The messages already downloaded are stored together, in one transaction (one commit, so one
    // flush to disk, for them all): at most this many, and a group ends once it holds this many
    // bytes of downloaded mail. A group's rules, its move to the inbox and its commit cost about
    // the same whatever its size; its pages still fit the bulk writing's page cache.
    static constexpr int GroupMessages = 100;
    static constexpr qint64 GroupBytes = qint64(8) << 20;
    // The rules read a group's search copies back from memory only while the copies kept fit it.
    static_assert(GroupMessages <= PackedText::KeptCopies && GroupBytes <= PackedText::KeptBytes);
    // Downloaded messages waiting to be stored, at most (one message always fits).
    static constexpr qint64 QueuedBytes = qint64(24) << 20;

private:
    // What Load reads for the run: accounts and passwords (or why the keyring could not give one).
    struct SmtpPlan {
        TSMTP_Account account;
        QString keyringError;
    };
    struct Pop3Plan {
        TPOP3Account account;
        QString keyringError;
    };

    class SessionGuard;
    // "Another program kept the mail store busy for more than ... seconds, " and what that cost.
    static QString BusyStoreText(int seconds, const QString& consequence);
    void LoadAccounts(const QSqlDatabase& db, CycleKind kind);
    // Receives one account; the messages it had to leave on the server go to `leftOnServer`.
    void ReceiveAccount(const Pop3Plan& plan, bool& anyNewMail, QStringList& leftOnServer);
    // Logs in and lists the server's messages (their sizes go to `sizes`); deletes those stored
    // by an earlier cycle whose delete never took effect. The UIDLs still to be fetched.
    QStringList ListNewMessages(Pop3Session& pop, const TPOP3Account& a, QHash<QString, qint64>& sizes);
    // Downloads and stores those messages, group by group, each deleted on the server only once
    // stored (given a deleter, on its session). The number of messages newly stored.
    int StoreNewMessages(Pop3Session& pop, TReceiveDeleter* deleter, const TPOP3Account& a,
                         const TReceivedMailStore& store, const QStringList& uidls,
                         const QHash<QString, qint64>& sizes, QStringList& leftOnServer);
    // Tells of the new mail and ends the session, which carries out the deletes.
    void EndSession(Pop3Session& pop, const QString& user, int stored, bool& anyNewMail);
    void Track(Pop3Session* pop, SmtpSession* smtp, TReceiveDeleter* deleter);

    SmtpPlan m_smtp;
    std::vector<Pop3Plan> m_pop3;
    TReceiveLimits m_limits;
    std::atomic_bool m_cancelled{false};
    std::mutex m_sessionLock;  // guards the three pointers below for Cancel
    Pop3Session* m_pop = nullptr;
    SmtpSession* m_smtpSession = nullptr;
    TReceiveDeleter* m_deleter = nullptr;
    // Servers (user@host:port) that took no second session while one was open: their deletes
    // stay on the downloading session for as long as the program runs.
    QSet<QString> m_oneSessionServers;
};
