#pragma once
// Statements run again and again on one connection (storing each received message), prepared
// once and reset after every use, so between uses they hold no lock and no read snapshot.
#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

class StatementCache {
public:
    // Binds the values in order and executes; the ID of an inserted row. Raises StoreError.
    qint64 exec(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {});
    // The first column of the first row of a select; an invalid QVariant when there is none.
    QVariant firstValue(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {});

private:
    QSqlQuery& run(const QSqlDatabase& db, const QString& sql, const QVariantList& values);
    QHash<QString, QSqlQuery> m_queries;
};
