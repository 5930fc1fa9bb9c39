#pragma once
// Statements run again and again on one connection (storing each received message), prepared
// once and reset after every use, so between uses they hold no lock and no read snapshot. They
// are bound and stepped on the engine's own statement: a message is stored with a dozen of them,
// and Qt's result set, error objects and copies of every bound value cost more than the engine's
// work for the small ones.
#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

struct sqlite3_stmt;

class StatementCache {
public:
    // Binds the values in order and executes; the ID of an inserted row. Raises StoreError.
    qint64 exec(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {});
    // The first column of the first row of a select; an invalid QVariant when there is none.
    QVariant firstValue(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {});

private:
    sqlite3_stmt* statement(const QSqlDatabase& db, const QString& sql);
    QHash<QString, QSqlQuery> m_queries;
};

// Whether a prepared query without values gives a row (run the same way; it is reset after).
// Raises StoreError.
bool PreparedYieldsRow(QSqlQuery& prepared);
