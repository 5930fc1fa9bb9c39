// What a run reads before its steps: the automatic cycle's settings, the accounts and their
// passwords. Another program may keep the store locked meanwhile; none of it waits on the
// user-interface thread.
#include "uSendReceiveCycle.h"

#include "store/AccountPasswords.h"
#include "GuiThreadKeyring.h"
#include "uDataUtilities.h"
#include "core/NuvixError.h"
#include "store/FolderRows.h"
#include "store/GlobalSettings.h"
#include "store/MailStore.h"
#include "store/Pop3AccountStore.h"
#include "store/SmtpAccountStore.h"

std::optional<TTimerSettings> TSendReceiveCycle::TimerSettings(int waitMs) {
    try {
        const MailStore::BusyWait busyWait(waitMs);  // from opening the connection on
        const TGlobalSettings settings = GlobalSettings::LoadOrDefaults();
        return TTimerSettings{GlobalSettings::SendReceiveInterval(settings), settings.SendAndReceive};
    } catch (const StoreBusyError&) {
        return std::nullopt;
    }
}

bool TSendReceiveCycle::Prepare(CycleKind) {
    m_cancelled = false;
    m_smtp = {};
    m_pop3.clear();
    m_limits = GetReceiveLimits();
    // A missing store is said here, on this thread, by GetDatabasePath's message.
    return !GetDatabasePath().isEmpty();
}

bool TSendReceiveCycle::Load(CycleKind kind) {
    try {
        // Another program (a second session, another machine on a shared store) may keep the
        // store locked: waited for as storing waits for it, from opening the connection on.
        const MailStore::BusyWait busyWait(m_limits.storeWaitSeconds * 1000, &m_cancelled);
        const std::optional<QSqlDatabase> db = MailDatabase();
        if (!db)
            return false;
        LoadAccounts(*db, kind);
    } catch (const StoreBusyError&) {
        m_smtp = {};
        m_pop3.clear();
        if (!m_cancelled)
            emit Problem(BusyStoreText(m_limits.storeWaitSeconds,
                                       kind == CycleKind::Full
                                           ? QStringLiteral("so no mail was sent or received this time. Nothing is "
                                                            "lost: it is tried again next time.")
                                           : QStringLiteral("so no mail was sent this time. Nothing is lost: the "
                                                            "outbox is tried again next time.")));
        return false;
    }
    return !m_cancelled;
}

void TSendReceiveCycle::LoadAccounts(const QSqlDatabase& db, CycleKind kind) {
    // The desktop keyring answers on the user-interface thread: asked there.
    TGuiThreadKeyring keyring(m_cancelled);
    m_smtp.account = SmtpAccountStore::LoadDefaultSmtpAccount().value_or(TSMTP_Account{});
    m_smtp.account.PassWord.clear();  // only the keyring's password is used
    const int outbox = FolderRows::FolderOfType(folOutBox, -1);
    if (m_smtp.account.SecurePassword && outbox != -1 && CountMails(outbox) > 0) {
        try {
            if (m_smtp.account.ID >= 0)
                m_smtp.account.PassWord = AccountPasswords::SmtpPassword(keyring, db, m_smtp.account.ID);
        } catch (const KeyringError& e) {
            m_smtp.keyringError = e.text();
        }
    }
    if (kind != CycleKind::Full)
        return;
    for (const TPOP3Account& account : Pop3AccountStore::LoadActivePop3Accounts()) {
        Pop3Plan plan{account, {}};
        try {
            plan.account.PassWord = AccountPasswords::Pop3Password(keyring, db, plan.account.Email);
        } catch (const KeyringError& e) {
            plan.keyringError = e.text();
        }
        m_pop3.push_back(std::move(plan));
    }
}
