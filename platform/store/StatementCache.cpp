#include "store/StatementCache.h"

#include "core/NuvixError.h"
#include "store/MailStore.h"

#include <QSqlDriver>
#include <QSqlError>

QSqlQuery& StatementCache::run(const QSqlDatabase& db, const QString& sql, const QVariantList& values) {
    auto it = m_queries.find(sql);
    // A statement of a connection that has since been closed has lost its driver.
    if (it == m_queries.end() || it->driver() != db.driver())
        it = m_queries.insert(sql, MailStore::prepare(db, sql));
    QSqlQuery& q = *it;
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values.at(i));
    if (!q.exec()) {
        const QSqlError error = q.lastError();
        q.finish();
        MailStore::raise(error);
    }
    return q;
}

qint64 StatementCache::exec(const QSqlDatabase& db, const QString& sql, const QVariantList& values) {
    QSqlQuery& q = run(db, sql, values);
    const qint64 id = q.lastInsertId().toLongLong();
    q.finish();
    return id;
}

QVariant StatementCache::firstValue(const QSqlDatabase& db, const QString& sql, const QVariantList& values) {
    QSqlQuery& q = run(db, sql, values);
    const QVariant v = q.next() ? q.value(0) : QVariant();
    q.finish();
    return v;
}
