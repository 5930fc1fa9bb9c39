#pragma once
// The rows of table SMTP_Account that the accounts page and the SMTP account dialog read and
// write, addressed by their ID. Passwords go to the keyring under "smtp/<ID>"; the signature
// ("footer") is a whole HTML document kept as bytes.
#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

class IPasswordStore;

// One line of the account list.
struct TSmtpAccountItem {
    qint64 Id = 0;
    QString AccountName;
    bool Default = false;
};

// One account as the dialog shows it.
struct TSmtpAccountRecord {
    qint64 Id = -1;  // -1 for an account not stored yet
    QString Smtp;
    QString UserName;
    QString PassWord;
    QString EMail;
    QString AccountName;
    std::optional<qint32> SmtpPort;  // nullopt: the column is NULL
    bool SecurePassword = false;
    bool SmtpSSL = false;
    std::optional<QByteArray> Footer;  // on saving, nullopt leaves the stored signature as it is
};

namespace SmtpAccountStore {

// Every account in the order made; nullopt when there is no store.
std::optional<QList<TSmtpAccountItem>> LoadSmtpAccounts();
// The account with its password from the keyring; nullopt when there is no such row or no store.
// Raises KeyringError when the keyring cannot be reached.
std::optional<TSmtpAccountRecord> LoadSmtpAccount(qint64 id, IPasswordStore& keyring);
// Stores the account; "Default" is never touched. An account whose row is gone meanwhile is
// stored as a new one. The password of a stored account goes to the keyring before its row
// changes (nothing changes when that fails); a new row gets its password after the insert, and
// `account.Id` names the new row before the keyring is asked, so that a retry after a keyring
// failure changes that row instead of adding another. False when there is no store.
bool SaveSmtpAccount(TSmtpAccountRecord& account, IPasswordStore& keyring);
// Makes the account the only default one, in one statement; nothing changes when it is gone.
bool SetDefaultSmtpAccount(qint64 id);
// Makes the account the default when no account is one, so that mail can be sent through the
// first account a person stores without a further step; nothing changes otherwise.
bool MakeDefaultWhenNone(qint64 id);
// Removes the account and its password. False when there was no such row (or no store).
bool DeleteSmtpAccountById(qint64 id, IPasswordStore& keyring);

}  // namespace SmtpAccountStore
