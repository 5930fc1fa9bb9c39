/*
 * Runs one prepared SQLite statement on the handle behind a QSqlDatabase, binding QVariant values
 * through BoundValues and reading columns as QVariants (ColumnValue) or as views into the engine's
 * buffers. BoundValues owns the bytes of the texts and byte arrays it binds, since the engine
 * points into them without copying. A statement is built, bound, stepped until step returns false
 * (or run when it gives no rows), then reset to run again. Every engine error becomes a StoreError
 * with the engine's message.
 */
#include "store/EngineStatement.h"

#include "core/NuvixError.h"
#include "store/MailStore.h"

#include <QDateTime>
#include <sqlite3.h>

namespace {

// Reads the connection's latest error message, so it must follow the failing call at once.
[[noreturn]] void raise(sqlite3* h) {
    throw StoreError(QString::fromUtf8(h ? sqlite3_errmsg(h) : "The store driver gives no SQLite handle"));
}

}  // namespace

void BoundValues::bind(sqlite3_stmt* st, int index, const QVariant& v) {
    int rc = SQLITE_OK;
    // A null QString or QByteArray is bound as NULL even where the QVariant around it does not
    // report null; an empty but not null text stays empty text.
    const bool nullText = (v.typeId() == QMetaType::QString && static_cast<const QString*>(v.constData())->isNull()) ||
                          (v.typeId() == QMetaType::QByteArray && static_cast<const QByteArray*>(v.constData())->isNull());
    if (!v.isValid() || v.isNull() || nullText) {
        rc = sqlite3_bind_null(st, index);
    } else {
        switch (v.typeId()) {
        case QMetaType::QByteArray: {
            const QByteArray& bytes = *static_cast<const QByteArray*>(v.constData());
            // The engine points into this copy (SQLITE_STATIC), so it must outlive the binding.
            m_keep.push_back(bytes);
            rc = sqlite3_bind_blob64(st, index, m_keep.back().constData(), sqlite3_uint64(bytes.size()), SQLITE_STATIC);
            break;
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
            rc = sqlite3_bind_int64(st, index, v.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(st, index, v.toDouble());
            break;
        default:
            m_keep.push_back(v.typeId() == QMetaType::QDateTime
                                 ? v.toDateTime().toString(Qt::ISODateWithMs).toUtf8()
                                 : v.toString().toUtf8());
            rc = sqlite3_bind_text64(st, index, m_keep.back().constData(), sqlite3_uint64(m_keep.back().size()),
                                     SQLITE_STATIC, SQLITE_UTF8);
        }
    }
    if (rc != SQLITE_OK)
        raise(sqlite3_db_handle(st));
}

void BoundValues::bind(sqlite3_stmt* st, const QVariantList& values) {
    // Reserving first keeps m_keep from growing while the list is bound.
    m_keep.reserve(m_keep.size() + size_t(values.size()));
    for (int i = 0; i < values.size(); ++i)
        bind(st, i + 1, values.at(i));
}

QVariant ColumnValue(sqlite3_stmt* st, int column) {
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
        // An empty blob comes back as a null pointer; "" makes an empty but not null array, which
        // bind stores as an empty blob again rather than NULL.
        return QByteArray(data ? data : "", sqlite3_column_bytes(st, column));
    }
    default:  // a row whose value is NULL: valid, but null
        return QVariant(QMetaType::fromType<QString>());
    }
}

EngineStatement::EngineStatement(const QSqlDatabase& db, const QString& sql)
    : EngineStatement(db, sql.toUtf8().constData()) {}

EngineStatement::EngineStatement(const QSqlDatabase& db, const char* sql) : m_h(MailStore::nativeHandle(db)) {
    if (!m_h || sqlite3_prepare_v2(m_h, sql, -1, &m_st, nullptr) != SQLITE_OK)
        fail();
    // Text holding no statement (empty, blanks or only a comment) prepares without error but
    // yields no statement.
    if (!m_st)
        throw StoreError(QStringLiteral("The statement is empty."));
}

EngineStatement::~EngineStatement() { sqlite3_finalize(m_st); }

EngineStatement& EngineStatement::bind(int index, const QVariant& value) {
    m_values.bind(m_st, index, value);
    return *this;
}

EngineStatement& EngineStatement::bind(const QVariantList& values) {
    m_values.bind(m_st, values);
    return *this;
}

EngineStatement& EngineStatement::bindBytes(int index, std::string_view bytes) {
    // SQLITE_TRANSIENT makes the engine copy the bytes, so none are kept in m_values.
    if (sqlite3_bind_blob64(m_st, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT) != SQLITE_OK)
        fail();
    return *this;
}

bool EngineStatement::step() {
    const int rc = sqlite3_step(m_st);
    if (rc == SQLITE_ROW)
        return true;
    if (rc != SQLITE_DONE)
        fail();
    return false;
}

void EngineStatement::run() {
    step();
    reset();
}

// Resetting keeps the bindings, so m_values goes on holding their bytes and the statement can run
// again with them.
void EngineStatement::reset() { sqlite3_reset(m_st); }

int EngineStatement::columnIndex(const char* name) const {
    for (int c = 0; c < sqlite3_column_count(m_st); ++c)
        if (sqlite3_stricmp(sqlite3_column_name(m_st, c), name) == 0)
            return c;
    return -1;
}

bool EngineStatement::isNull(int column) const { return sqlite3_column_type(m_st, column) == SQLITE_NULL; }

qint64 EngineStatement::integer(int column) const { return sqlite3_column_int64(m_st, column); }

double EngineStatement::real(int column) const { return sqlite3_column_double(m_st, column); }

std::string_view EngineStatement::text(int column) const {
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_st, column));
    return data ? std::string_view(data, size_t(sqlite3_column_bytes(m_st, column))) : std::string_view();
}

std::u16string_view EngineStatement::text16(int column) const {
    const auto* data = static_cast<const char16_t*>(sqlite3_column_text16(m_st, column));
    // The byte count halved is the number of UTF-16 units.
    return data ? std::u16string_view(data, size_t(sqlite3_column_bytes16(m_st, column)) / 2) : std::u16string_view();
}

std::string_view EngineStatement::bytes(int column) const {
    const void* data = sqlite3_column_blob(m_st, column);
    return {static_cast<const char*>(data), size_t(sqlite3_column_bytes(m_st, column))};
}

void EngineStatement::fail() const { raise(m_h); }
