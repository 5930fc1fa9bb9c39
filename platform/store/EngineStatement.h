#pragma once
// A statement on the engine's own handle, and the one way every store statement binds its values
// there: a null value, text or byte array is NULL; integers and flags are integers; a date and
// time is ISO text with milliseconds (as Qt's driver binds them, for statements run through it);
// other values their text. Texts are bound as UTF-8 and, like byte arrays, not copied by the
// engine: the bound values are kept until the bindings are cleared.
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <memory>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// The values bound to one statement, kept alive for the engine, which points into them.
class BoundValues {
public:
    // Binds the values in order from parameter 1; raises StoreError.
    void bind(sqlite3_stmt* st, const QVariantList& values);
    void bind(sqlite3_stmt* st, int index, const QVariant& value);
    // Forgets the values once the statement's bindings are cleared.
    void clear() { m_keep.clear(); }

private:
    std::vector<QByteArray> m_keep;
};

// The first column value of the statement's current row as a QVariant: an integer, a double, a
// text, bytes, or a null QString for NULL.
QVariant ColumnValue(sqlite3_stmt* st, int column);

// One statement prepared on the connection's own handle for reading rows: stepped row by row,
// its columns read without Qt's per-value copies. Raises StoreError.
class EngineStatement {
public:
    EngineStatement(const QSqlDatabase& db, const QString& sql);
    EngineStatement(const QSqlDatabase& db, const char* sql);
    ~EngineStatement();
    EngineStatement(const EngineStatement&) = delete;
    EngineStatement& operator=(const EngineStatement&) = delete;

    EngineStatement& bind(int index, const QVariant& value);
    EngineStatement& bind(const QVariantList& values);
    // Bytes bound as a blob, copied by the engine.
    EngineStatement& bindBytes(int index, std::string_view bytes);
    // Whether a row came; raises on an error.
    bool step();
    // Steps once and resets: for statements that give no rows.
    void run();
    void reset();

    sqlite3_stmt* handle() const { return m_st; }
    sqlite3* connection() const { return m_h; }
    // The result column of that name (compared ignoring case, as statements spell names as they
    // like), or -1.
    int columnIndex(const char* name) const;
    bool isNull(int column) const;
    qint64 integer(int column) const;
    double real(int column) const;
    std::string_view bytes(int column) const;
    // A text column in the engine's own UTF-8, or converted by the engine to UTF-16 (which a long
    // list of texts beyond ASCII gets faster than by decoding the UTF-8 itself). Valid until the
    // next step or conversion of that column.
    std::string_view text(int column) const;
    std::u16string_view text16(int column) const;

private:
    [[noreturn]] void fail() const;
    sqlite3* m_h = nullptr;
    sqlite3_stmt* m_st = nullptr;
    BoundValues m_values;
};
