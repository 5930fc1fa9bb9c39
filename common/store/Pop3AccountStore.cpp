/*
 * Reads and writes POP3_Account rows and keeps each account's password in the keyring under a key
 * made from its email. Every read of a whole account goes through SelectRows, and every insert
 * through InsertRow, both built on kColumns. So kColumns, Values and the reading indexes 0 to 9
 * must change together, with AccountName read last at index 10. Rows are always matched by rowid
 * and email together. Changing and deleting an account order their keyring writes around the row
 * write as each function shows.
 */
#include "store/Pop3AccountStore.h"

#include "store/AccountPasswords.h"
#include "PasswordStore.h"
#include "core/NuvixError.h"
#include "store/MailStore.h"
#include "uDataUtilities.h"

#include <QSqlQuery>

namespace Pop3AccountStore {

namespace {

// The columns an account writes, in the order of Values(); AccountName is never written.
const QString kColumns = QStringLiteral(
    "email, Active, pop3, UserName, SecurePassword, Pop3Port, Pop3SSL, LeaveCopyOnServer, RemoveFromServerInDays, "
    "InBoxID");

// The order must match kColumns; the flags are stored as 0 or 1.
QVariantList Values(const TPOP3Account& a) {
    return {a.Email, int(a.Active), a.Pop3, a.UserName, int(a.SecurePassword), a.Pop3Port, int(a.Pop3SSL),
            int(a.LeaveCopyOnServer), a.RemoveFromServerInDays, a.InBoxID};
}

// The one reader of the table: the rows that meet `where`, in the order they were made.
QList<TPOP3Account> SelectRows(const QSqlDatabase& db, const QString& where, const QVariantList& values) {
    // kColumns fills result columns 0 to 9 and AccountName is appended as column 10; `where` is
    // pasted into the text while its values are bound.
    QSqlQuery q = MailStore::run(
        db, QStringLiteral("select %1, AccountName from POP3_Account where %2 order by rowid").arg(kColumns, where), values);
    QList<TPOP3Account> rows;
    while (q.next()) {
        TPOP3Account a;
        a.Email = q.value(0).toString();
        a.Active = q.value(1).toBool();
        a.Pop3 = q.value(2).toString();
        a.UserName = q.value(3).toString();
        a.SecurePassword = q.value(4).toBool();
        a.Pop3Port = q.value(5).toInt();
        a.Pop3SSL = q.value(6).toBool();
        a.LeaveCopyOnServer = q.value(7).toBool();
        a.RemoveFromServerInDays = q.value(8).toInt();
        a.InBoxID = q.value(9).toInt();
        a.AccountName = q.value(10).toString();
        rows.append(std::move(a));
    }
    return rows;
}

// The row's password column stays empty: the password lives in the keyring.
void InsertRow(const QSqlDatabase& db, const TPOP3Account& account) {
    // The ten placeholders take Values in kColumns order; the eleventh column, PassWord, is
    // written as an empty literal.
    MailStore::run(db, QStringLiteral("insert into POP3_Account (%1, PassWord) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '')")
                           .arg(kColumns),
                   Values(account));
}

}  // namespace

// Reads only rowid, email and Active, the three fields of a list line; nullopt comes only when
// OpenSql gives no query.
std::optional<QList<TPop3AccountItem>> LoadPop3Accounts(int inboxId) {
    std::optional<QSqlQuery> q =
        OpenSql(QStringLiteral("select rowid, email, Active from POP3_Account where InBoxID=? order by rowid"), {inboxId});
    if (!q)
        return std::nullopt;
    QList<TPop3AccountItem> items;
    while (q->next())
        items.append({q->value(0).toLongLong(), q->value(1).toString(), q->value(2).toBool()});
    return items;
}

std::optional<TPOP3Account> LoadPop3Account(const TPop3AccountItem& item, IPasswordStore& keyring) {
    const std::optional<QSqlDatabase> db = MailDatabase();
    if (!db)
        return std::nullopt;
    // Matching on both rowid and email means a rowid that now belongs to another account returns
    // nothing; the first match is used.
    QList<TPOP3Account> rows = SelectRows(*db, QStringLiteral("rowid=? and email=?"), {item.RowId, item.Email});
    if (rows.isEmpty())
        return std::nullopt;
    TPOP3Account& a = rows.first();
    // The keyring is asked only after the row is found, so a missing row never reaches it.
    a.PassWord = AccountPasswords::Pop3Password(keyring, *db, a.Email);
    return a;
}

QList<TPOP3Account> LoadActivePop3Accounts() {
    const std::optional<QSqlDatabase> db = MailDatabase();
    return db ? SelectRows(*db, QStringLiteral("Active=1"), {}) : QList<TPOP3Account>();
}

int CountAccountsOfUser(const QString& userName) {
    const std::optional<QVariant> n = SelectFirstValue(QStringLiteral("select count(*) from POP3_Account where UserName=?"), {userName});
    // No answer from SelectFirstValue counts as zero accounts.
    return n ? n->toInt() : 0;
}

bool AppendPop3Account(const TPOP3Account& account, IPasswordStore& keyring) {
    const std::optional<QSqlDatabase> db = MailDatabase();
    if (!db)
        return false;
    // The row comes first and the keyring second, so an insert that throws leaves the keyring
    // untouched.
    InsertRow(*db, account);
    AccountPasswords::SetPop3Password(keyring, *db, account.Email, account.PassWord);
    return true;
}

bool ChangePop3Account(const TPop3AccountItem& item, const TPOP3Account& account, IPasswordStore& keyring) {
    const std::optional<QSqlDatabase> db = MailDatabase();
    if (!db)
        return false;
    // The keyring key follows the email, so a change of email moves the password to a new key.
    const bool renamed = account.Email != item.Email;
    if (renamed) {
        // Checked before the keyring is touched: the new name's secret belongs to that account.
        QSqlQuery taken = MailStore::run(*db, QStringLiteral("select 1 from POP3_Account where email=? and rowid<>?"),
                                         {account.Email, item.RowId});
        if (taken.next())
            throw StoreError(QStringLiteral("UNIQUE constraint failed: POP3_Account.email"));
    }
    // The password is written under the new name even without a rename; after a rename, the old
    // key still holds its secret until the row commits.
    keyring.write(AccountPasswords::Pop3Key(account.Email), account.PassWord);
    {
        MailStore::Transaction t(*db);
        QVariantList values = Values(account);
        // The update's last two placeholders address the row by its old rowid and old email.
        values << item.RowId << item.Email;
        QSqlQuery q = MailStore::run(*db,
                                     QStringLiteral("update POP3_Account set email=?, Active=?, pop3=?, UserName=?, "
                                                    "SecurePassword=?, Pop3Port=?, Pop3SSL=?, LeaveCopyOnServer=?, "
                                                    "RemoveFromServerInDays=?, InBoxID=?, PassWord='' "
                                                    "where rowid=? and email=?"),
                                     values);
        // When no row matched by rowid and email, the account is inserted instead and gets a new
        // rowid.
        if (q.numRowsAffected() == 0)
            InsertRow(*db, account);  // deleted meanwhile elsewhere: the change makes it anew
        t.commit();
    }
    // Reached only after the commit: if the transaction throws, the old key is kept.
    if (renamed)
        keyring.remove(AccountPasswords::Pop3Key(item.Email));
    return true;
}

bool DeletePop3Account(const TPop3AccountItem& item, IPasswordStore& keyring) {
    const std::optional<QSqlDatabase> db = MailDatabase();
    if (!db)
        return false;
    QSqlQuery q =
        MailStore::run(*db, QStringLiteral("delete from POP3_Account where rowid=? and email=?"), {item.RowId, item.Email});
    // When nothing was deleted, the keyring is left as it is.
    if (q.numRowsAffected() == 0)
        return false;
    keyring.remove(AccountPasswords::Pop3Key(item.Email));
    return true;
}

bool SetPop3AccountActive(const TPop3AccountItem& item, bool active) {
    // Only the Active column changes, and only while both rowid and email still match.
    return ExecSql(QStringLiteral("update POP3_Account set Active=? where rowid=? and email=?"),
                   {int(active), item.RowId, item.Email});
}

}  // namespace Pop3AccountStore
