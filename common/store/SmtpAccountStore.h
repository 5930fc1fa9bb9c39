#pragma once
// The rows of table SMTP_Account, read and written here only: the accounts page and the SMTP
// account dialog, the editor's From menu, the receipts and the tray's sending all take their
// account from these routines. Rows are addressed by their ID. Passwords go to the keyring under
// "smtp/<ID>"; the signature ("footer") is a whole HTML document kept as bytes.
#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

class IPasswordStore;

// One sending account.
struct TSMTP_Account {
    qint64 ID = -1;  // -1 for an account not stored yet (or no account)
    QString Smtp;
    QString UserName;
    QString PassWord;  // from the keyring, and only where a caller asks for it
    QString EMail;
    QString AccountName;
    std::optional<qint32> SmtpPort;  // nullopt: the column is NULL
    bool SecurePassword = false;
    bool SmtpSSL = false;
    bool Default = false;  // read only: SetDefaultSmtpAccount changes it
    std::optional<QByteArray> Footer;  // on saving, nullopt leaves the stored signature as it is
};

namespace SmtpAccountStore {

// Every account in the order made; nullopt when there is no store.
std::optional<QList<TSMTP_Account>> LoadSmtpAccounts();
// The account; nullopt when there is no such row or no store. With a keyring its password is read
// from there too (KeyringError when the keyring cannot be reached); without one it stays empty.
std::optional<TSMTP_Account> LoadSmtpAccount(qint64 id, IPasswordStore* keyring = nullptr);
// The default account, without its password. When several rows are marked default (an older
// store, or two programs setting it at once) the one made last (the highest ID) is the default,
// for every program alike. nullopt when none is marked or there is no store.
std::optional<TSMTP_Account> LoadDefaultSmtpAccount();
// The ID of the last account (in the order made) of that name; 0 when none.
qint64 SmtpAccountIdByName(const QString& accountName);
// Stores the account; "Default" is never touched. An account whose row is gone meanwhile is
// stored as a new one. The password of a stored account goes to the keyring before its row
// changes (nothing changes when that fails); a new row gets its password after the insert, and
// `account.ID` names the new row before the keyring is asked, so that a retry after a keyring
// failure changes that row instead of adding another. False when there is no store.
bool SaveSmtpAccount(TSMTP_Account& account, IPasswordStore& keyring);
// Makes the account the only default one, in one statement; nothing changes when it is gone.
bool SetDefaultSmtpAccount(qint64 id);
// Makes the account the default when no account is one, so that mail can be sent through the
// first account a person stores without a further step; nothing changes otherwise.
bool MakeDefaultWhenNone(qint64 id);
// Removes the account and its password. False when there was no such row (or no store).
bool DeleteSmtpAccountById(qint64 id, IPasswordStore& keyring);

}  // namespace SmtpAccountStore
