#include "store/AccountPasswords.h"

#include "core/NuvixError.h"
#include "store/MailStore.h"

#include <QSqlQuery>

namespace AccountPasswords {

namespace {

// One account table: its name and the column that keys a row.
struct AccountTable {
    const char* table;
    const char* keyColumn;
};
const AccountTable kPop3{"POP3_Account", "email"};
const AccountTable kSmtp{"SMTP_Account", "ID"};

QString columnPassword(const QSqlDatabase& db, const AccountTable& t, const QVariant& row) {
    QSqlQuery q = MailStore::run(
        db, QStringLiteral("select PassWord from %1 where %2 = ?").arg(QLatin1String(t.table), QLatin1String(t.keyColumn)), {row});
    return q.next() ? q.value(0).toString() : QString();
}

// Empties the column, unless someone changed it meanwhile (that newer password moves next time).
// The clear text must not outlive the update in the store's files: its bytes in the page are
// overwritten (secure_delete), and the log, which holds the pages as they were, is copied into
// the database and emptied at once instead of at some later checkpoint. A store another program
// is writing is not waited for (the caller may be a window): the column is emptied next time.
void clearColumn(const QSqlDatabase& db, const AccountTable& t, const QVariant& row, const QString& was) {
    sqlite3* h = MailStore::nativeHandle(db);
    const int secureBefore = h ? MailStore::pragmaValue(h, "PRAGMA secure_delete") : 0;
    MailStore::run(db, QStringLiteral("PRAGMA secure_delete=ON"));
    bool cleared = false;
    try {
        const MailStore::BusyWait noWait(db, 0);
        MailStore::run(db,
                       QStringLiteral("update %1 set PassWord = '' where %2 = ? and PassWord = ?")
                           .arg(QLatin1String(t.table), QLatin1String(t.keyColumn)),
                       {row, was});
        cleared = true;
    } catch (const StoreBusyError&) {
    } catch (...) {
        MailStore::run(db, QStringLiteral("PRAGMA secure_delete=%1").arg(secureBefore));
        throw;
    }
    MailStore::run(db, QStringLiteral("PRAGMA secure_delete=%1").arg(secureBefore));
    if (cleared && !MailStore::inTransaction(db))  // inside one the update is not in the log yet
        MailStore::run(db, QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
}

QString password(IPasswordStore& keyring, const QSqlDatabase& db, const AccountTable& t, const QVariant& row,
                 const QString& key) {
    const QString inColumn = columnPassword(db, t, row);
    if (inColumn.isEmpty())
        return keyring.read(key).value_or(QString());
    keyring.write(key, inColumn);  // raises before the column is touched
    clearColumn(db, t, row, inColumn);
    return inColumn;
}

void setPassword(IPasswordStore& keyring, const QSqlDatabase& db, const AccountTable& t, const QVariant& row,
                 const QString& key, const QString& pw) {
    keyring.write(key, pw);
    const QString inColumn = columnPassword(db, t, row);
    if (!inColumn.isEmpty())
        clearColumn(db, t, row, inColumn);
}

}  // namespace

QString Pop3Key(const QString& email) { return QStringLiteral("pop3/") + email; }
QString SmtpKey(qint64 id) { return QStringLiteral("smtp/") + QString::number(id); }

QString Pop3Password(IPasswordStore& keyring, const QSqlDatabase& db, const QString& email) {
    return password(keyring, db, kPop3, email, Pop3Key(email));
}

QString SmtpPassword(IPasswordStore& keyring, const QSqlDatabase& db, qint64 id) {
    return password(keyring, db, kSmtp, id, SmtpKey(id));
}

void SetPop3Password(IPasswordStore& keyring, const QSqlDatabase& db, const QString& email, const QString& pw) {
    setPassword(keyring, db, kPop3, email, Pop3Key(email), pw);
}

void SetSmtpPassword(IPasswordStore& keyring, const QSqlDatabase& db, qint64 id, const QString& pw) {
    setPassword(keyring, db, kSmtp, id, SmtpKey(id), pw);
}

}  // namespace AccountPasswords
