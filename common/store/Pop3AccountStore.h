#pragma once
// The rows of table POP3_Account, read and written here only: the accounts page lists, changes
// and deletes them, the tray receives from the active ones. The table has
// no key column of its own, so a row is addressed by its rowid together with its name: exact
// even when an older store holds two accounts of one name, and harmless when the rowid has
// moved. Passwords go to the keyring under "pop3/<name>".
#include "store/uPOP3Account.h"

#include <QList>
#include <QString>
#include <optional>

class IPasswordStore;

// One line of the account list.
struct TPop3AccountItem {
    qint64 RowId = 0;
    QString Email;
    bool Active = false;
};

namespace Pop3AccountStore {

// Every active account, in the order they were made, without passwords; none without a store.
QList<TPOP3Account> LoadActivePop3Accounts();
// How many accounts, active or not, log in with that user name (they share their UIDL records).
int CountAccountsOfUser(const QString& userName);
// Every account of the inbox, in the order they were made; nullopt when there is no store.
std::optional<QList<TPop3AccountItem>> LoadPop3Accounts(int inboxId);
// The account with its password from the keyring; nullopt when the row is gone or there is no
// store. Raises KeyringError when the keyring cannot be reached.
std::optional<TPOP3Account> LoadPop3Account(const TPop3AccountItem& item, IPasswordStore& keyring);
// Stores a new account; AccountName is not written. The row is inserted first (a name that is
// taken fails there and touches no other account's password), then the password goes to the
// keyring; if that fails, the row stays with no password and KeyringError is raised.
// Returns false when there is no store.
bool AppendPop3Account(const TPOP3Account& account, IPasswordStore& keyring);
// Replaces the account of `item` with `account` in one update that keeps AccountName; inserts it
// when the row is gone meanwhile. A new name that another account has is refused before anything
// changes. The password is written to the keyring before the row changes, under the new name;
// after a rename the old name's secret is removed once the row carries the new one.
bool ChangePop3Account(const TPop3AccountItem& item, const TPOP3Account& account, IPasswordStore& keyring);
// Removes the account and its password. False when no row matched (or there is no store).
bool DeletePop3Account(const TPop3AccountItem& item, IPasswordStore& keyring);
// Stores the list's check mark as the account's Active flag.
bool SetPop3AccountActive(const TPop3AccountItem& item, bool active);

}  // namespace Pop3AccountStore
