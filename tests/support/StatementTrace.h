#pragma once
// Records the text of every statement a store connection runs while the object lives (the
// engine's own trace), so a test sees the statements a routine really ran rather than copies.
#include <QSqlDatabase>
#include <QStringList>

struct sqlite3;

class StatementTrace {
public:
    explicit StatementTrace(const QSqlDatabase& db);
    ~StatementTrace();
    StatementTrace(const StatementTrace&) = delete;
    StatementTrace& operator=(const StatementTrace&) = delete;

    // The statements in the order they ran, as written (values bound, not filled in).
    const QStringList& statements() const { return m_statements; }

private:
    static int onStatement(unsigned type, void* self, void* statement, void* text);
    sqlite3* m_handle = nullptr;
    QStringList m_statements;
};
