/*
 * Reads and writes SMTP_Account rows through MailStore::run on the mail database and keeps
 * passwords out of the table: the PassWord column is written as '' on every insert and update, and
 * the password goes to the keyring under AccountPasswords::SmtpKey(ID). Every read in this file
 * goes through SelectRows, which lists the rows meeting a condition in ID order, so "last" in the
 * lookups means the highest ID. Each public routine first asks MailDatabase() for a store and
 * gives up without one, returning nullopt, 0 or false.
 */
#include "store/SmtpAccountStore.h"

#include "store/AccountPasswords.h"
#include "PasswordStore.h"
#include "store/MailStore.h"
#include "uDataUtilities.h"

#include <QSqlQuery>

namespace SmtpAccountStore {

namespace {

// Without a port this gives a NULL of type Int, so the column holds NULL rather than 0.
QVariant PortValue(const TSMTP_Account& a) { return a.SmtpPort ? QVariant(*a.SmtpPort) : QVariant(QMetaType(QMetaType::Int)); }

// Adds the account as a new row and returns the ID the store gave it. When Footer is nullopt the
// row gets an empty signature.
qint64 InsertRow(const QSqlDatabase& db, const TSMTP_Account& a) {
    QSqlQuery q = MailStore::run(db,
                                 QStringLiteral("insert into SMTP_Account (smtp, UserName, PassWord, EMail, AccountName, "
                                                "SmtpPort, SecurePassword, SmtpSSL, Footer) "
                                                "values (?, ?, '', ?, ?, ?, ?, ?, ?)"),
                                 {a.Smtp, a.UserName, a.EMail, a.AccountName, PortValue(a), int(a.SecurePassword),
                                  int(a.SmtpSSL), a.Footer.value_or(QByteArray(""))});
    return q.lastInsertId().toLongLong();
}

// False when the row is gone.
bool UpdateRow(const QSqlDatabase& db, const TSMTP_Account& a) {
    // The statement is built in pieces so that Footer is set only when the account carries one.
    // The values list grows in step with the placeholders, and the ID comes last.
    QString sql = QStringLiteral(
        "update SMTP_Account set smtp=?, UserName=?, PassWord='', EMail=?, AccountName=?, SmtpPort=?, "
        "SecurePassword=?, SmtpSSL=?");
    QVariantList values = {a.Smtp, a.UserName, a.EMail, a.AccountName, PortValue(a), int(a.SecurePassword), int(a.SmtpSSL)};
    if (a.Footer) {
        sql += QStringLiteral(", Footer=?");
        values << *a.Footer;
    }
    sql += QStringLiteral(" where ID=?");
    values << a.ID;
    // Zero rows changed means that no row has that ID.
    return MailStore::run(db, sql, values).numRowsAffected() > 0;
}

// The one reader of the table: the rows that meet `where`, in the order they were made.
QList<TSMTP_Account> SelectRows(const QSqlDatabase& db, const QString& where, const QVariantList& values) {
    // `where` is pasted into the text. The callers here pass fixed conditions and put their values
    // in `values`. Ordering by ID gives the order in which the rows were made.
    QSqlQuery q = MailStore::run(db,
                                 QStringLiteral("select ID, smtp, UserName, EMail, AccountName, SmtpPort, SecurePassword, "
                                                "SmtpSSL, \"Default\", Footer from SMTP_Account where %1 order by ID")
                                     .arg(where),
                                 values);
    QList<TSMTP_Account> rows;
    while (q.next()) {
        TSMTP_Account a;
        a.ID = q.value(0).toLongLong();
        a.Smtp = q.value(1).toString();
        a.UserName = q.value(2).toString();
        a.EMail = q.value(3).toString();
        a.AccountName = q.value(4).toString();
        // A NULL port stays nullopt instead of reading as 0.
        if (!q.value(5).isNull())
            a.SmtpPort = q.value(5).toInt();
        a.SecurePassword = q.value(6).toBool();
        a.SmtpSSL = q.value(7).toBool();
        a.Default = q.value(8).toBool();
        a.Footer = q.value(9).toByteArray();
        rows.append(std::move(a));
    }
    return rows;
}

}  // namespace

std::optional<QList<TSMTP_Account>> LoadSmtpAccounts() {
    const std::optional<QSqlDatabase> db = MailDatabase();
    if (!db)
        return std::nullopt;
    // "1" is a condition that every row meets.
    return SelectRows(*db, QStringLiteral("1"), {});
}

std::optional<TSMTP_Account> LoadSmtpAccount(qint64 id, IPasswordStore* keyring) {
    const std::optional<QSqlDatabase> db = MailDatabase();
    if (!db)
        return std::nullopt;
    QList<TSMTP_Account> rows = SelectRows(*db, QStringLiteral("ID=?"), {id});
    if (rows.isEmpty())
        return std::nullopt;
    // Without a keyring, PassWord stays empty.
    if (keyring)
        rows.first().PassWord = AccountPasswords::SmtpPassword(*keyring, *db, id);
    return rows.first();
}

std::optional<TSMTP_Account> LoadDefaultSmtpAccount() {
    const std::optional<QSqlDatabase> db = MailDatabase();
    if (!db)
        return std::nullopt;
    const QList<TSMTP_Account> rows = SelectRows(*db, QStringLiteral("\"Default\"=1"), {});
    // Rows come in ID order, so the last one is the marked row with the highest ID.
    return rows.isEmpty() ? std::nullopt : std::optional(rows.last());
}

qint64 SmtpAccountIdByName(const QString& accountName) {
    const std::optional<QSqlDatabase> db = MailDatabase();
    if (!db)
        return 0;
    const QList<TSMTP_Account> rows = SelectRows(*db, QStringLiteral("AccountName=?"), {accountName});
    // 0 doubles as "not found".
    return rows.isEmpty() ? 0 : rows.last().ID;
}

bool SaveSmtpAccount(TSMTP_Account& account, IPasswordStore& keyring) {
    const std::optional<QSqlDatabase> db = MailDatabase();
    if (!db)
        return false;
    // An ID of -1 (an account not stored yet) goes straight to the insert.
    if (account.ID >= 0) {
        // The keyring is written before the row, so a keyring write that fails leaves the row
        // unchanged.
        keyring.write(AccountPasswords::SmtpKey(account.ID), account.PassWord);
        if (UpdateRow(*db, account))
            return true;
        keyring.remove(AccountPasswords::SmtpKey(account.ID));  // its row is gone: store the account anew
    }
    // Example: an account with ID 5 whose row was deleted elsewhere has its key smtp/5 removed
    // above. It comes back under the next ID the store gives, and its password is written under
    // that ID.
    account.ID = InsertRow(*db, account);
    keyring.write(AccountPasswords::SmtpKey(account.ID), account.PassWord);
    return true;
}

bool SetDefaultSmtpAccount(qint64 id) {
    // Every row is set: 1 for the chosen ID and 0 for the rest. The exists clause makes the whole
    // update touch nothing when the ID is absent, so the old default survives.
    return ExecSql(QStringLiteral("update SMTP_Account set \"Default\" = case when ID=? then 1 else 0 end "
                                  "where exists (select 1 from SMTP_Account where ID=?)"),
                   {id, id});
}

bool MakeDefaultWhenNone(qint64 id) {
    // Any row with a non-zero Default blocks the change.
    return ExecSql(QStringLiteral("update SMTP_Account set \"Default\" = 1 where ID=? "
                                  "and not exists (select 1 from SMTP_Account where \"Default\" <> 0)"),
                   {id});
}

bool DeleteSmtpAccountById(qint64 id, IPasswordStore& keyring) {
    const std::optional<QSqlDatabase> db = MailDatabase();
    if (!db)
        return false;
    // The keyring entry is removed only after a row was actually deleted.
    if (MailStore::run(*db, QStringLiteral("delete from SMTP_Account where ID=?"), {id}).numRowsAffected() == 0)
        return false;
    keyring.remove(AccountPasswords::SmtpKey(id));
    return true;
}

}  // namespace SmtpAccountStore
