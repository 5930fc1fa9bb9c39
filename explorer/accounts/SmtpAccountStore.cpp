/*
 * Reads and writes the rows of SMTP_Account through MailStore::run, OpenSql and ExecSql, and keeps
 * each account's password in an IPasswordStore under AccountPasswords::SmtpKey of its ID. The
 * PassWord column is always written as an empty string. The load functions give nullopt when
 * MailDatabase has no database. SaveSmtpAccount updates or inserts depending on the record's Id,
 * and it orders the keyring writes around the row change. The default flag is set by single SQL
 * statements that check the row exists.
 */
#include "SmtpAccountStore.h"

#include "AccountPasswords.h"
#include "PasswordStore.h"
#include "store/MailStore.h"
#include "uDataUtilities.h"

#include <QSqlQuery>

namespace SmtpAccountStore {

namespace {

// A missing port binds as a null value typed Int, so the column gets NULL instead of 0; for
// example, nullopt binds NULL and 587 binds 587.
QVariant PortValue(const TSmtpAccountRecord& a) { return a.SmtpPort ? QVariant(*a.SmtpPort) : QVariant(QMetaType(QMetaType::Int)); }

qint64 InsertRow(const QSqlDatabase& db, const TSmtpAccountRecord& a) {
    // The eight bound values follow the placeholders in order. A Footer of nullopt becomes an
    // empty byte array, so a new row always has a signature value.
    QSqlQuery q = MailStore::run(db,
                                 QStringLiteral("insert into SMTP_Account (smtp, UserName, PassWord, EMail, AccountName, "
                                                "SmtpPort, SecurePassword, SmtpSSL, Footer) "
                                                "values (?, ?, '', ?, ?, ?, ?, ?, ?)"),
                                 {a.Smtp, a.UserName, a.EMail, a.AccountName, PortValue(a), int(a.SecurePassword),
                                  int(a.SmtpSSL), a.Footer.value_or(QByteArray(""))});
    // The new ID comes from the query's lastInsertId; SaveSmtpAccount stores it into account.Id.
    return q.lastInsertId().toLongLong();
}

// False when the row is gone.
bool UpdateRow(const QSqlDatabase& db, const TSmtpAccountRecord& a) {
    // Footer is appended only when the record carries one; the ID is appended last so that it
    // always meets the final placeholder.
    QString sql = QStringLiteral(
        "update SMTP_Account set smtp=?, UserName=?, PassWord='', EMail=?, AccountName=?, SmtpPort=?, "
        "SecurePassword=?, SmtpSSL=?");
    QVariantList values = {a.Smtp, a.UserName, a.EMail, a.AccountName, PortValue(a), int(a.SecurePassword), int(a.SmtpSSL)};
    if (a.Footer) {
        sql += QStringLiteral(", Footer=?");
        values << *a.Footer;
    }
    sql += QStringLiteral(" where ID=?");
    values << a.Id;
    // Zero affected rows means no row had this ID, which makes SaveSmtpAccount insert the account
    // instead.
    return MailStore::run(db, sql, values).numRowsAffected() > 0;
}

}  // namespace

std::optional<QList<TSmtpAccountItem>> LoadSmtpAccounts() {
    // "Default" is quoted because it is an SQL keyword.
    std::optional<QSqlQuery> q = OpenSql(QStringLiteral("select ID, AccountName, \"Default\" from SMTP_Account order by ID"));
    if (!q)
        return std::nullopt;
    QList<TSmtpAccountItem> items;
    while (q->next())
        items.append({q->value(0).toLongLong(), q->value(1).toString(), q->value(2).toBool()});
    return items;
}

std::optional<TSmtpAccountRecord> LoadSmtpAccount(qint64 id, IPasswordStore& keyring) {
    const std::optional<QSqlDatabase> db = MailDatabase();
    if (!db)
        return std::nullopt;
    TSmtpAccountRecord a;
    {
        // The braces end the query before the keyring lookup uses the same database.
        QSqlQuery q = MailStore::run(*db,
                                     QStringLiteral("select ID, smtp, UserName, EMail, AccountName, SmtpPort, "
                                                    "SecurePassword, SmtpSSL, Footer from SMTP_Account where ID=?"),
                                     {id});
        if (!q.next())
            return std::nullopt;
        a.Id = q.value(0).toLongLong();
        a.Smtp = q.value(1).toString();
        a.UserName = q.value(2).toString();
        a.EMail = q.value(3).toString();
        a.AccountName = q.value(4).toString();
        // A NULL port stays nullopt instead of turning into 0.
        if (!q.value(5).isNull())
            a.SmtpPort = q.value(5).toInt();
        a.SecurePassword = q.value(6).toBool();
        a.SmtpSSL = q.value(7).toBool();
        // Footer is always set on load, so saving a loaded record writes its signature back.
        a.Footer = q.value(8).toByteArray();
    }
    a.PassWord = AccountPasswords::SmtpPassword(keyring, *db, a.Id);
    return a;
}

bool SaveSmtpAccount(TSmtpAccountRecord& account, IPasswordStore& keyring) {
    const std::optional<QSqlDatabase> db = MailDatabase();
    if (!db)
        return false;
    // Only a stored account has an Id of 0 or more; a new one has -1.
    if (account.Id >= 0) {
        keyring.write(AccountPasswords::SmtpKey(account.Id), account.PassWord);
        if (UpdateRow(*db, account))
            return true;
        // If the update found no row, the key just written is removed before the insert writes one
        // under the new ID.
        keyring.remove(AccountPasswords::SmtpKey(account.Id));  // its row is gone: store the account anew
    }
    account.Id = InsertRow(*db, account);
    keyring.write(AccountPasswords::SmtpKey(account.Id), account.PassWord);
    return true;
}

bool SetDefaultSmtpAccount(qint64 id) {
    // Without the EXISTS test an unknown ID would clear every flag; with it, ID 9 absent changes
    // nothing, while ID 3 present sets row 3 to 1 and all other rows to 0.
    return ExecSql(QStringLiteral("update SMTP_Account set \"Default\" = case when ID=? then 1 else 0 end "
                                  "where exists (select 1 from SMTP_Account where ID=?)"),
                   {id, id});
}

bool MakeDefaultWhenNone(qint64 id) {
    // If any row already has a nonzero "Default", NOT EXISTS is false and no row changes.
    return ExecSql(QStringLiteral("update SMTP_Account set \"Default\" = 1 where ID=? "
                                  "and not exists (select 1 from SMTP_Account where \"Default\" <> 0)"),
                   {id});
}

bool DeleteSmtpAccountById(qint64 id, IPasswordStore& keyring) {
    const std::optional<QSqlDatabase> db = MailDatabase();
    if (!db)
        return false;
    // The password is removed only after a row was really deleted; a missing row leaves the
    // keyring untouched.
    if (MailStore::run(*db, QStringLiteral("delete from SMTP_Account where ID=?"), {id}).numRowsAffected() == 0)
        return false;
    keyring.remove(AccountPasswords::SmtpKey(id));
    return true;
}

}  // namespace SmtpAccountStore
