/*
 * Hooks SQLite's statement trace onto the store connection's native handle for the object's
 * lifetime. The object itself is the callback's context, and each traced statement's text is
 * appended to the list.
 */
#include "StatementTrace.h"

#include "store/MailStore.h"

#include <sqlite3.h>
#include <stdexcept>

StatementTrace::StatementTrace(const QSqlDatabase& db) : m_handle(MailStore::nativeHandle(db)) {
    if (!m_handle)
        throw std::runtime_error("no SQLite connection to trace");
    sqlite3_trace_v2(m_handle, SQLITE_TRACE_STMT, &StatementTrace::onStatement, this);
}

// A mask of 0 turns tracing off, so the callback cannot reach this object after it is gone.
StatementTrace::~StatementTrace() { sqlite3_trace_v2(m_handle, 0, nullptr, nullptr); }

int StatementTrace::onStatement(unsigned type, void* self, void* statement, void*) {
    if (type == SQLITE_TRACE_STMT) {
        const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
        // A null text is recorded as an empty entry, which keeps one entry per traced statement.
        static_cast<StatementTrace*>(self)->m_statements << QString::fromUtf8(sql ? sql : "");
    }
    return 0;
}
