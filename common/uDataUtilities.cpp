/*
 * Finds the mail store from the DB\path setting and runs bound statements on it. GetDatabasePath
 * is the single check: MailDatabase turns its empty result into nullopt, and every other routine
 * builds on MailDatabase, so a missing store shows one message and then gives false, nullopt or
 * StoreError.
 */
#include "uDataUtilities.h"

#include "core/MessageBox.h"
#include "core/NuvixError.h"
#include "settings/Registry.h"
#include "store/MailStore.h"
#include "uRegUtils.h"
#include "uWorkDirs.h"

#include <QFileInfo>

QString GetDatabasePath() {
    const TRegIniFile ini(NuvixKey);
    const QString path = ini.ReadString(QStringLiteral("DB"), QStringLiteral("path"), QString());
    // An unset setting also shows the message, then with nothing between the quotes.
    if (path.isEmpty() || !QFileInfo(path).isDir()) {
        MessageBox::show(QStringLiteral("Database \"%1\" is missing!").arg(path));
        return QString();
    }
    return path;
}

std::optional<QSqlDatabase> MailDatabase() {
    const QString path = GetDatabasePath();
    if (path.isEmpty())
        return std::nullopt;
    return MailStore::connection(path);
}

QSqlDatabase MailDatabaseToStoreIn() {
    std::optional<QSqlDatabase> db = MailDatabase();
    if (!db)
        throw StoreError(QStringLiteral("There is no mail store to store the message in"));
    return *db;
}

bool ExecSql(const QString& sql, const QVariantList& values) {
    std::optional<QSqlDatabase> db = MailDatabase();
    if (!db)
        return false;
    MailStore::run(*db, sql, values);
    return true;
}

std::optional<QSqlQuery> OpenSql(const QString& sql, const QVariantList& values) {
    std::optional<QSqlDatabase> db = MailDatabase();
    if (!db)
        return std::nullopt;
    QSqlQuery q = MailStore::prepare(*db, sql);
    // Forward-only suits callers that only step through rows with next(), as SelectFirstValue
    // does.
    q.setForwardOnly(true);
    for (const QVariant& v : values)
        q.addBindValue(v);
    MailStore::exec(q);
    return q;
}

std::optional<QVariant> SelectFirstValue(const QString& sql, const QVariantList& values) {
    std::optional<QSqlQuery> q = OpenSql(sql, values);
    // next() positions on the first row; a select with no rows gives nullopt just like a missing
    // store.
    if (!q || !q->next())
        return std::nullopt;
    return q->value(0);
}

// Only a name, no directory: callers join it to the folder they write in.
QString MakeTempFileName(const QString& extension) { return NewGuidString() + extension; }

