#include "store/StatementCache.h"

#include "core/NuvixError.h"
#include "store/EngineStatement.h"
#include "store/MailStore.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlResult>
#include <sqlite3.h>

namespace {

// The engine's statement behind a prepared query (Qt finalizes it when the connection closes).
sqlite3_stmt* engineStatement(const QSqlQuery& q) {
    const QVariant handle = q.result() ? q.result()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3_stmt*") != 0)
        return nullptr;
    return *static_cast<sqlite3_stmt* const*>(handle.constData());
}

[[noreturn]] void raiseEngineError(sqlite3_stmt* st, int rc) {
    const QString text = QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(st)));
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    const int primary = rc & 0xff;
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
        throw StoreBusyError(text);
    throw StoreError(text);
}

// Steps the statement once, gives `first` the first column of the row it came to (when asked
// for) and resets it: between uses a statement holds no lock, no read snapshot and no pointer
// into the values. Whether a row came.
bool runOnce(sqlite3_stmt* st, const QVariantList& values, QVariant* first) {
    BoundValues bound;
    try {
        bound.bind(st, values);
    } catch (...) {
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
        throw;
    }
    const int rc = sqlite3_step(st);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        raiseEngineError(st, rc);
    if (first)
        *first = rc == SQLITE_ROW ? ColumnValue(st, 0) : QVariant();
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    return rc == SQLITE_ROW;
}

}  // namespace

bool PreparedYieldsRow(QSqlQuery& prepared) {
    sqlite3_stmt* st = engineStatement(prepared);
    if (!st) {
        MailStore::exec(prepared);
        const bool row = prepared.next();
        prepared.finish();
        return row;
    }
    return runOnce(st, {}, nullptr);
}

sqlite3_stmt* StatementCache::statement(const QSqlDatabase& db, const QString& sql) {
    auto it = m_queries.find(sql);
    // A statement of a connection that has since been closed has lost its driver (and the
    // engine's statement went with it).
    if (it != m_queries.end() && it->driver() == db.driver())
        if (sqlite3_stmt* kept = engineStatement(*it))
            return kept;
    it = m_queries.insert(sql, MailStore::prepare(db, sql));
    sqlite3_stmt* st = engineStatement(*it);
    if (!st)
        throw StoreError(QStringLiteral("Cannot prepare: %1").arg(sql));
    return st;
}

qint64 StatementCache::exec(const QSqlDatabase& db, const QString& sql, const QVariantList& values) {
    sqlite3_stmt* st = statement(db, sql);
    runOnce(st, values, nullptr);
    return sqlite3_last_insert_rowid(sqlite3_db_handle(st));
}

QVariant StatementCache::firstValue(const QSqlDatabase& db, const QString& sql, const QVariantList& values) {
    QVariant first;
    runOnce(statement(db, sql), values, &first);
    return first;
}
