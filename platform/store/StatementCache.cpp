#include "store/StatementCache.h"

#include "core/NuvixError.h"
#include "store/MailStore.h"

#include <QDateTime>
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

// Binds as Qt's driver does (a null text or byte array is NULL, a date and time ISO text with
// milliseconds). Texts and bytes are not copied: `keep` holds what the engine points into until
// the bindings are cleared.
int bindValue(sqlite3_stmt* st, int index, const QVariant& v, std::vector<QByteArray>& keep) {
    if (!v.isValid() || v.isNull())
        return sqlite3_bind_null(st, index);
    switch (v.typeId()) {
    case QMetaType::QByteArray: {
        const QByteArray& bytes = *static_cast<const QByteArray*>(v.constData());
        if (bytes.isNull())
            return sqlite3_bind_null(st, index);
        return sqlite3_bind_blob64(st, index, bytes.constData(), sqlite3_uint64(bytes.size()), SQLITE_STATIC);
    }
    case QMetaType::Bool:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return sqlite3_bind_int64(st, index, v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return sqlite3_bind_double(st, index, v.toDouble());
    case QMetaType::QString:
        if (static_cast<const QString*>(v.constData())->isNull())
            return sqlite3_bind_null(st, index);
        keep.push_back(static_cast<const QString*>(v.constData())->toUtf8());
        break;
    case QMetaType::QDateTime:
        keep.push_back(v.toDateTime().toString(Qt::ISODateWithMs).toUtf8());
        break;
    default:
        keep.push_back(v.toString().toUtf8());
        break;
    }
    return sqlite3_bind_text64(st, index, keep.back().constData(), sqlite3_uint64(keep.back().size()), SQLITE_STATIC,
                               SQLITE_UTF8);
}

QVariant columnValue(sqlite3_stmt* st, int column) {
    switch (sqlite3_column_type(st, column)) {
    case SQLITE_INTEGER:
        return qlonglong(sqlite3_column_int64(st, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(st, column);
    case SQLITE_TEXT:
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, column)),
                                 sqlite3_column_bytes(st, column));
    case SQLITE_BLOB: {
        const char* data = static_cast<const char*>(sqlite3_column_blob(st, column));
        return QByteArray(data ? data : "", sqlite3_column_bytes(st, column));
    }
    default:  // a row whose value is NULL: valid, but null
        return QVariant(QMetaType::fromType<QString>());
    }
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
    std::vector<QByteArray> keep;
    keep.reserve(size_t(values.size()));
    for (int i = 0; i < values.size(); ++i)
        if (const int rc = bindValue(st, i + 1, values.at(i), keep); rc != SQLITE_OK)
            raiseEngineError(st, rc);
    const int rc = sqlite3_step(st);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        raiseEngineError(st, rc);
    if (first)
        *first = rc == SQLITE_ROW ? columnValue(st, 0) : QVariant();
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
