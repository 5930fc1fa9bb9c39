#include "MailRows.h"

#include "core/NuvixError.h"
#include "store/MailStore.h"
#include "uDataUtilities.h"

#include <QHash>
#include <QVariant>
#include <algorithm>
#include <memory>
#include <sqlite3.h>

QString FolderSql() {
    return QStringLiteral(
        "select Attachements, \"From\", ID, Subject, ReceiveDate, Sender, CreateDate, DeleteDate, HasHtml, "
        "Priority, ID_Folder, Color, ReadDate, ReturnReceipt from Mail where ID_Folder = ? order by ID");
}

namespace {

// Rows are read straight from the connection's SQLite handle: a big folder is reloaded on every
// change notice, and QtSql's per-value variants cost more than the read itself.
using Statement = std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)>;

[[noreturn]] void Fail(sqlite3* h) { throw StoreError(QString::fromUtf8(sqlite3_errmsg(h))); }

void Bind(sqlite3* h, sqlite3_stmt* st, int index, const QVariant& v) {
    int rc = SQLITE_OK;
    if (v.isNull()) {
        rc = sqlite3_bind_null(st, index);
    } else {
        switch (v.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            rc = sqlite3_bind_int64(st, index, v.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(st, index, v.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = v.toByteArray();
            rc = sqlite3_bind_blob64(st, index, bytes.constData(), sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT);
            break;
        }
        default: {
            const QString text = v.toString();
            rc = sqlite3_bind_text16(st, index, text.utf16(), int(text.size() * 2), SQLITE_TRANSIENT);
        }
        }
    }
    if (rc != SQLITE_OK)
        Fail(h);
}

bool IsNull(sqlite3_stmt* st, int c) { return sqlite3_column_type(st, c) == SQLITE_NULL; }

// As UTF-16, which the engine converts to (a folder name, read once a folder).
QString Text(sqlite3_stmt* st, int c) {
    const auto* text = static_cast<const char16_t*>(sqlite3_column_text16(st, c));
    return text ? QString::fromUtf16(text, sqlite3_column_bytes16(st, c) / 2) : QString();
}

bool IsAscii(const unsigned char* text, size_t n) {
    unsigned char high = 0;
    for (size_t i = 0; i < n; ++i)
        high |= text[i];
    return high < 0x80;
}

// Stores a text column in the table: ASCII as the engine keeps it, anything else as the UTF-16
// the engine converts it to (measured on lists of 100,000 rows, decoding the stored UTF-8 with Qt
// took longer than the engine's conversion).
struct StoredText {
    quint32 at = 0, length = 0;
    bool wide = false;
};
StoredText StoreText(TMailRowTable& table, sqlite3_stmt* st, int c) {
    const unsigned char* bytes = sqlite3_column_text(st, c);
    if (!bytes)
        return {};
    const auto n = size_t(sqlite3_column_bytes(st, c));
    if (IsAscii(bytes, n))
        return {table.AddAsciiText(reinterpret_cast<const char*>(bytes), n), quint32(n), false};
    const auto* wide = static_cast<const char16_t*>(sqlite3_column_text16(st, c));
    const auto units = size_t(sqlite3_column_bytes16(st, c) / 2);
    return {table.AddWideText(wide, units), quint32(units), true};
}

double DateOf(sqlite3_stmt* st, int c) { return IsNull(st, c) ? NoDate : sqlite3_column_double(st, c); }

// A Windows colour is 0x00BBGGRR; anything outside that range means no colour.
quint32 ColorOf(sqlite3_stmt* st, int c) {
    if (c < 0 || IsNull(st, c))
        return 0;
    const sqlite3_int64 v = sqlite3_column_int64(st, c);
    return v < 0 || v > 0xFFFFFF ? 0 : quint32(v);
}

// The result column of that name (compared ignoring case, as the statement may spell it), or -1.
int ColumnOf(sqlite3_stmt* st, const char* name) {
    for (int c = 0; c < sqlite3_column_count(st); ++c)
        if (sqlite3_stricmp(sqlite3_column_name(st, c), name) == 0)
            return c;
    return -1;
}

// Runs `sql` with `values` bound on this thread's store connection: `makeHandler(statement)` gives
// what is called for each result row. False when there is no store; engine errors raise.
template <typename MakeHandler>
bool ForEachRow(const QString& sql, const QVariantList& values, MakeHandler makeHandler) {
    const std::optional<QSqlDatabase> db = MailDatabase();
    if (!db)
        return false;
    sqlite3* h = MailStore::nativeHandle(*db);
    if (!h)
        throw StoreError(QStringLiteral("The store driver gives no SQLite handle"));
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(h, text.constData(), int(text.size()), &raw, nullptr) != SQLITE_OK)
        Fail(h);
    const Statement st(raw, &sqlite3_finalize);
    if (!st)
        throw StoreError(QStringLiteral("The mail list statement is empty."));
    for (int i = 0; i < values.size(); ++i)
        Bind(h, st.get(), i + 1, values[i]);
    auto handle = makeHandler(st.get());
    int rc;
    while ((rc = sqlite3_step(st.get())) == SQLITE_ROW)
        handle();
    if (rc != SQLITE_DONE)
        Fail(h);
    return true;
}

// Reads the list's columns of the statement's current row; the columns are looked up once.
class RowReader {
public:
    explicit RowReader(sqlite3_stmt* s)
        : s(s), cId(ColumnOf(s, "ID")), cFrom(ColumnOf(s, "From")), cSubject(ColumnOf(s, "Subject")),
          cReceive(ColumnOf(s, "ReceiveDate")), cFolderName(ColumnOf(s, "FolderName")),
          cCreate(ColumnOf(s, "CreateDate")), cDelete(ColumnOf(s, "DeleteDate")), cIdFolder(ColumnOf(s, "ID_Folder")),
          cHtml(ColumnOf(s, "HasHtml")), cAttach(ColumnOf(s, "Attachements")), cPriority(ColumnOf(s, "Priority")),
          cRead(ColumnOf(s, "ReadDate")), cColor(ColumnOf(s, "Color")), cReceipt(ColumnOf(s, "ReturnReceipt")) {
        for (int c : {cId, cFrom, cSubject, cReceive, cCreate, cDelete, cHtml, cAttach, cRead, cReceipt})
            if (c < 0)
                throw StoreError(QStringLiteral("The mail list statement lacks a required column."));
    }

    // The current row's values into `v`, its texts into `table`; gives the row's ID.
    qint32 Read(TMailRowTable& table, TMailRowValues& v) {
        using F = TMailRowValues;
        const qint32 id = IsNull(s, cId) ? 0 : sqlite3_column_int(s, cId);
        const StoredText from = StoreText(table, s, cFrom);
        v.From = from.at;
        v.FromLength = from.length;
        v.Set(F::WideFrom, from.wide);
        const StoredText subject = StoreText(table, s, cSubject);
        v.Subject = subject.at;
        v.SubjectLength = subject.length;
        v.Set(F::WideSubject, subject.wide);
        v.ReceiveDate = DateOf(s, cReceive);
        if (cIdFolder >= 0)
            v.IdFolder = sqlite3_column_int(s, cIdFolder);
        if (cFolderName >= 0 && cIdFolder >= 0) {
            auto known = folderNames.constFind(v.IdFolder);
            if (known == folderNames.constEnd())
                known = folderNames.insert(v.IdFolder, table.FolderNameIndex(Text(s, cFolderName)));
            v.FolderName = *known;
        } else if (cFolderName >= 0) {
            v.FolderName = table.FolderNameIndex(Text(s, cFolderName));
        }
        v.CreateDate = DateOf(s, cCreate);
        v.DeleteDate = DateOf(s, cDelete);
        v.Set(F::HasHtml, sqlite3_column_int64(s, cHtml) != 0);
        v.Set(F::HasAttachments, sqlite3_column_int64(s, cAttach) > 0);
        if (cPriority >= 0)
            v.Priority = sqlite3_column_int(s, cPriority);
        v.Set(F::Read, !IsNull(s, cRead));
        v.SetColor(ColorOf(s, cColor));
        v.Set(F::ReturnReceipt, sqlite3_column_int64(s, cReceipt) != 0);
        return id;
    }

private:
    sqlite3_stmt* s;
    const int cId, cFrom, cSubject, cReceive, cFolderName, cCreate, cDelete, cIdFolder, cHtml, cAttach, cPriority,
        cRead, cColor, cReceipt;
    // The same few folder names stand on every row: each folder's is looked up once.
    QHash<int, quint32> folderNames;
};

}  // namespace

bool ReadMailRows(const QString& sql, const QVariantList& values, TMailRowTable& rows) {
    return ForEachRow(sql, values, [&](sqlite3_stmt* s) {
        return [&rows, reader = RowReader(s)]() mutable {
            TMailRowValues v;
            const qint32 id = reader.Read(rows, v);
            rows.Add(id, v);
        };
    });
}

bool ReadMailIds(const QString& sql, const QVariantList& values, TMailRowTable& rows) {
    // The engine works out only the columns the outer select names.
    return ForEachRow(QStringLiteral("select ID from (%1)").arg(sql), values, [&](sqlite3_stmt* s) {
        return [&rows, s] { rows.AddPending(sqlite3_column_int(s, 0)); };
    });
}

void FillMailRows(const QString& rowsSql, TMailRowTable& rows, std::vector<quint32> which) {
    if (which.empty())
        return;
    std::sort(which.begin(), which.end(), [&](quint32 a, quint32 b) { return rows.Id(a) < rows.Id(b); });
    std::vector<qint64> ids;
    ids.reserve(which.size());
    for (const quint32 row : which)
        ids.push_back(rows.Id(row));
    ForEachRow(rowsSql, {MailStore::idList(ids)}, [&](sqlite3_stmt* s) {
        return [&rows, &which, reader = RowReader(s)]() mutable {
            TMailRowValues v;
            const qint32 id = reader.Read(rows, v);
            // A statement that lists one message twice fills every row of it.
            auto it = std::lower_bound(which.begin(), which.end(), id,
                                       [&](quint32 row, qint32 wanted) { return rows.Id(row) < wanted; });
            for (; it != which.end() && rows.Id(*it) == id; ++it)
                rows.Set(*it, v);
        };
    });
}
