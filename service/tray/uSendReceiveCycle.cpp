#include "uSendReceiveCycle.h"

#include "EmailBundle.h"
#include "EmailObject.h"
#include "Pop3Session.h"
#include "ProtocolError.h"
#include "SmtpSession.h"
#include "uDataUtilities.h"
#include "store/uFilterUser.h"
#include "ReceiveDeleter.h"
#include "ReceiveFetcher.h"
#include "ReceiveLimits.h"
#include "core/KillPoint.h"
#include "core/NuvixError.h"
#include "store/BulkWriting.h"
#include "store/GlobalSettings.h"
#include "store/MailRecord.h"
#include "store/MailRows.h"
#include "store/MailStore.h"
#include "store/ReceivedMailStore.h"
#include "store/UidlRows.h"
#include "uSvrDM.h"

#include <QSet>
#include <QSqlQuery>

namespace {

// The server did not answer, or refused the login: the account is tried again next cycle
// without a word, as ever. Everything else (TLS, certificate, no UIDL, ...) is reported.
bool quietFailure(const ProtocolError& e) {
    return e.kind() == ProtocolError::Unreachable || e.kind() == ProtocolError::LoginRefused;
}

QString accountText(const QString& name, const QString& error) { return name + QStringLiteral(": ") + error; }

// The SMTP server stopped answering in the middle of a message (or never confirmed it): the next
// one would wait just as long.
bool ServerStopped(const ProtocolError& e) {
    return e.kind() == ProtocolError::NotConfirmed || e.kind() == ProtocolError::Stalled ||
           e.kind() == ProtocolError::Unreachable;
}

}  // namespace

QString TSendReceiveCycle::BusyStoreText(int seconds, const QString& consequence) {
    return QStringLiteral("Another program kept the mail store busy for more than %1 seconds, %2").arg(seconds).arg(consequence);
}

bool TSendReceiveCycle::AutoSendReceive() { return GlobalSettings::LoadOrDefaults().SendAndReceive; }
int TSendReceiveCycle::UnreadCount() { return MailRows::CountUnreadEverywhere(); }

// Makes a session reachable by Cancel for its lifetime (declared after the session, so it goes first).
class TSendReceiveCycle::SessionGuard {
public:
    SessionGuard(TSendReceiveCycle& cycle, Pop3Session* pop, SmtpSession* smtp) : m_cycle(cycle), m_pop(pop) {
        m_cycle.Track(pop, smtp, nullptr);
    }
    ~SessionGuard() { m_cycle.Track(nullptr, nullptr, nullptr); }
    // The POP3 session's deleter (declared before the guard, so it goes after).
    void Deleter(TReceiveDeleter* deleter) { m_cycle.Track(m_pop, nullptr, deleter); }

private:
    TSendReceiveCycle& m_cycle;
    Pop3Session* const m_pop;
};

void TSendReceiveCycle::Track(Pop3Session* pop, SmtpSession* smtp, TReceiveDeleter* deleter) {
    std::lock_guard lock(m_sessionLock);
    m_pop = pop;
    m_smtpSession = smtp;
    m_deleter = deleter;
}

void TSendReceiveCycle::Cancel() {
    m_cancelled = true;
    std::lock_guard lock(m_sessionLock);
    if (m_pop)
        m_pop->cancel();
    if (m_smtpSession)
        m_smtpSession->cancel();
    if (m_deleter)
        m_deleter->Cancel();
}

void TSendReceiveCycle::SendOutbox() {
    TServerDataModule dm;
    TOutboxBundle out = dm.BuildOutboxBundle();
    QStringList failures;
    for (const auto& [mailId, reason] : out.skipped)
        failures << reason;
    const TSMTP_Account& a = m_smtp.account;
    const QString user = a.UserName;
    if (!out.mailIds.empty() && !m_smtp.keyringError.isEmpty()) {
        failures << m_smtp.keyringError;  // never sent without the password, nor with it in the clear
    } else if (!out.mailIds.empty()) {
        MailServerSettings settings =
            smtpServerSettings(a.Smtp, a.SmtpPort.value_or(0), a.UserName, a.PassWord, a.SmtpSSL, a.SecurePassword);
        settings.stallSeconds = m_limits.stallSeconds;
        SmtpSession smtp(settings);
        smtp.setProgressHandler([this, user](int percent) { emit SendProgress(user, percent); });
        const SessionGuard guard(*this, nullptr, &smtp);
        try {
            if (m_cancelled)
                throw ProtocolError(ProtocolError::Cancelled, QString());
            smtp.testLogin();
            for (size_t i = 0; i < out.mailIds.size() && !m_cancelled; ++i) {
                const EmailObject& email = out.bundle->getEmail(int(i));
                const OutgoingMail mail = email.forSending();
                try {
                    smtp.send(mail.from.isEmpty() ? a.EMail : mail.from, mail.recipients, mail.bytes);
                } catch (const ProtocolError& e) {
                    if (e.kind() == ProtocolError::Cancelled)
                        throw;
                    // It stays in the outbox. A server that stopped answering would make every
                    // further message wait as long again: those wait for the next cycle instead.
                    if (!ServerStopped(e)) {
                        failures << e.text();
                        continue;
                    }
                    failures << (e.kind() == ProtocolError::NotConfirmed
                                     ? QStringLiteral("\"%1\": %2").arg(email.subject(), e.text())
                                     : e.text());
                    if (const size_t waiting = out.mailIds.size() - i - 1)
                        failures << (waiting == 1 ? QStringLiteral("The next message waits for the next time.")
                                                  : QStringLiteral("The %1 messages after it wait for the next time.")
                                                        .arg(waiting));
                    break;
                }
                KillPoint("sent-before-move");
                dm.MoveMailToSent(out.mailIds[i]);  // only once the server has accepted it
            }
        } catch (const ProtocolError& e) {
            if (e.kind() != ProtocolError::Cancelled && !quietFailure(e))
                failures << e.text();
        }
    }
    if (!failures.isEmpty())  // once per cycle
        emit Problem(QStringLiteral("Messages that could not be sent stay in the outbox:\n") + failures.join(QLatin1Char('\n')));
}

bool TSendReceiveCycle::ReceiveAllAccounts() {
    bool anyNewMail = false;
    // Another program (a second session, another machine on a shared store) may keep the store
    // locked a while: storing waits for it as long as a person would, and no longer than the
    // program is open.
    std::optional<MailStore::BusyWait> busyWait;
    if (const std::optional<QSqlDatabase> db = MailDatabase())
        busyWait.emplace(*db, m_limits.storeWaitSeconds * 1000, &m_cancelled);
    for (const Pop3Plan& plan : m_pop3) {
        if (m_cancelled)
            break;
        const QString name = plan.account.Email;
        if (!plan.keyringError.isEmpty()) {
            emit Problem(accountText(name, plan.keyringError));
            continue;
        }
        QStringList leftOnServer;
        try {
            ReceiveAccount(plan, anyNewMail, leftOnServer);
        } catch (const ProtocolError& e) {
            // One account's failure does not keep the others from being received.
            if (e.kind() != ProtocolError::Cancelled && !quietFailure(e))
                emit Problem(accountText(name, e.text()));
        } catch (const MailError& e) {
            emit Problem(accountText(name, e.text()));
        } catch (const StoreBusyError&) {
            if (!m_cancelled)
                emit Problem(accountText(name, BusyStoreText(m_limits.storeWaitSeconds,
                                                             QStringLiteral("so the new messages were not stored. They "
                                                                            "stay on the server and are fetched next "
                                                                            "time."))));
        } catch (const StoreError& e) {
            emit Problem(accountText(name, QStringLiteral("The new messages could not be stored (%1). They stay on "
                                                          "the server and are fetched next time.")
                                               .arg(e.text())));
        }
        if (!leftOnServer.isEmpty()) {  // once per account and cycle
            leftOnServer.removeDuplicates();
            emit Problem(accountText(name, QStringLiteral("Messages that could not be downloaded whole stay on the "
                                                          "server and are tried again next time:\n") +
                                               leftOnServer.join(QLatin1Char('\n'))));
        }
    }
    return anyNewMail;
}

void TSendReceiveCycle::ReceiveAccount(const Pop3Plan& plan, bool& anyNewMail, QStringList& leftOnServer) {
    const TPOP3Account& a = plan.account;
    MailServerSettings settings = pop3ServerSettings(a.Pop3, a.Pop3Port, a.UserName, a.PassWord, a.Pop3SSL, a.SecurePassword);
    settings.maxMessageBytes = m_limits.maxMessageBytes;
    settings.stallSeconds = m_limits.stallSeconds;
    settings.unsizedBytesPerSecond = m_limits.unsizedBytesPerSecond;
    const TReceivedMailStore store;

    // The session's end (quit(), or its destructor after an error) carries out the deletes; they
    // were issued only for messages already stored with their UIDL. Progress comes from the
    // downloading thread.
    Pop3Session pop(settings);
    const QString user = a.UserName;
    pop.setProgressHandler([this, user](int percent) { emit ReadProgress(user, percent); });
    std::optional<TReceiveDeleter> deleter;
    SessionGuard guard(*this, &pop, nullptr);

    QHash<QString, qint64> sizes;
    const QStringList uidls = ListNewMessages(pop, a, sizes);
    // A long download's deletes go out on a second session, so that the server's work on them
    // overlaps the downloads, unless the server took no second session before.
    const QString server = QStringLiteral("%1@%2:%3").arg(a.UserName, a.Pop3).arg(a.Pop3Port);
    if (!a.LeaveCopyOnServer && uidls.size() >= TReceiveDeleter::MinMessages && !m_oneSessionServers.contains(server)) {
        deleter.emplace(settings);
        guard.Deleter(&*deleter);
    }
    const int stored = StoreNewMessages(pop, deleter ? &*deleter : nullptr, a, store, uidls, sizes, leftOnServer);
    if (deleter && deleter->OneSessionServer())
        m_oneSessionServers.insert(server);
    EndSession(pop, user, stored, anyNewMail);
}

QStringList TSendReceiveCycle::ListNewMessages(Pop3Session& pop, const TPOP3Account& a, QHash<QString, qint64>& sizes) {
    const QString& user = a.UserName;
    pop.testLogin();
    QStringList onServer;
    for (const Pop3Message& m : pop.messages()) {
        onServer << m.uidl;
        sizes.insert(m.uidl, m.size);
    }
    QStringList uidls = onServer;
    UidlRows::DropKnownUidls(user, uidls);
    // Messages an earlier cycle stored whose delete never took effect (it was killed, or the
    // connection broke before QUIT) go now. Only when no other account shares the user name:
    // their recorded UIDLs are then surely this account's.
    if (!a.LeaveCopyOnServer && uidls.size() < onServer.size() &&
        Pop3AccountStore::CountAccountsOfUser(user) == 1) {
        const QSet<QString> fresh(uidls.begin(), uidls.end());
        QStringList leftovers;
        for (const QString& uidl : std::as_const(onServer))
            if (!fresh.contains(uidl))
                leftovers << uidl;
        if (!leftovers.isEmpty() && !m_cancelled)
            pop.remove(leftovers);
    }
    return uidls;
}

int TSendReceiveCycle::StoreNewMessages(Pop3Session& pop, TReceiveDeleter* deleter, const TPOP3Account& a,
                                        const TReceivedMailStore& store, const QStringList& uidls,
                                        const QHash<QString, qint64>& sizes, QStringList& leftOnServer) {
    const QString& user = a.UserName;
    const int count = int(uidls.size());
    TMailFilterList rules;
    rules.LoadActiveRules();

    // The next messages download while one is stored; the session is the fetcher's until Join.
    TReceiveQueue queue(QueuedBytes);
    TReceiveFetcher fetcher(pop, queue, uidls, sizes, TReceiveFetcher::DefaultQuitEvery, deleter);
    fetcher.Start();
    std::optional<MailStore::BulkWriting> bulk;
    if (const std::optional<QSqlDatabase> db = MailDatabase())
        bulk.emplace(*db);
    int stored = 0;
    std::vector<TReceivedMail> group;
    std::vector<TMailRecord> records;
    std::vector<TIncomingRecord> incoming;
    while (!m_cancelled) {
        std::optional<TReceivedMail> mail = queue.Take();
        if (!mail)
            break;
        // What has already been downloaded is stored together, in one transaction, up to a
        // bound; nothing waits for a message still on its way.
        group.clear();
        qint64 groupBytes = 0;
        for (; mail; mail = int(group.size()) < GroupMessages && groupBytes < GroupBytes ? queue.TakeReady()
                                                                                            : std::nullopt) {
            if (!mail->failure.isEmpty()) {
                leftOnServer << mail->failure;
                continue;
            }
            groupBytes += mail->bytes;
            group.push_back(std::move(*mail));
            KillPoint("taken");
        }
        records.clear();
        incoming.clear();
        for (TReceivedMail& m : group)
            records.push_back(m.record.get());
        for (size_t i = 0; i < group.size(); ++i)
            incoming.push_back({&records[i], group[i].uidl});
        // Through the rules; known are the UIDLs recorded for this user name.
        const std::vector<TStoreResult> results =
            store.StoreReceivedBatch(incoming, {&rules, 0, TUidlScope::User, user});
        for (size_t i = 0; i < group.size(); ++i) {
            const TStoreResult& result = results[i];
            KillPoint("stored");
            if (!result.stored)
                throw MailError(QStringLiteral("The store has no inbox; the messages stay on the server."));
            if (!result.alreadyStored)  // another cycle on this store stored it meanwhile
                ++stored;
            if (!result.ruleError.isEmpty())
                emit Problem(result.ruleError);
            if (!a.LeaveCopyOnServer)
                queue.Committed(group[i].uidl);  // deleted only now that its row and UIDL committed
            emit Downloaded(user, group[i].number + 1, count);
        }
    }
    bulk.reset();
    queue.Stop();
    fetcher.Join();
    if (const std::exception_ptr error = queue.Error())
        std::rethrow_exception(error);
    return stored;
}

void TSendReceiveCycle::EndSession(Pop3Session& pop, const QString& user, int stored, bool& anyNewMail) {
    KillPoint("before-quit");
    if (stored > 0) {
        anyNewMail = true;
        emit NewMail(user, stored);
    }
    try {
        pop.quit();
    } catch (const ProtocolError& e) {
        // The deletes did not take effect; the next cycle deletes those messages.
        if (e.kind() == ProtocolError::Cancelled)
            throw;
    }
}
