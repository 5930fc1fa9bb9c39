#pragma once
// A connection to a store's database file through the engine's own file layer, as another program
// (or a tool) has: what it reads is what the store really holds for everyone.
#include "store/MailStore.h"

#include <QFile>
#include <QString>
#include <sqlite3.h>

struct PlainStoreConnection {
    sqlite3* h = nullptr;

    explicit PlainStoreConnection(const QString& storeDir) {
        sqlite3_open_v2(QFile::encodeName(MailStore::databaseFile(storeDir)).constData(), &h, SQLITE_OPEN_READWRITE,
                        nullptr);
        sqlite3_busy_timeout(h, 10000);
    }
    ~PlainStoreConnection() { sqlite3_close(h); }
    PlainStoreConnection(const PlainStoreConnection&) = delete;
    PlainStoreConnection& operator=(const PlainStoreConnection&) = delete;

    // The first column of the first row of `sql`; -1 (or an empty text) when there is none.
    qint64 value(const char* sql) const {
        qint64 v = -1;
        firstRow(sql, [&](sqlite3_stmt* st) { v = sqlite3_column_int64(st, 0); });
        return v;
    }
    QString text(const char* sql) const {
        QString v;
        firstRow(sql, [&](sqlite3_stmt* st) {
            v = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        });
        return v;
    }

private:
    template <typename Read>
    void firstRow(const char* sql, Read read) const {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(h, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            read(st);
        sqlite3_finalize(st);
    }
};
