/*
 * Turns the store's list rows into table rows. ReadMailRows adds whole rows as the statement
 * yields them. ReadMailIds adds pending rows, and FillMailRows later fetches values for chosen
 * rows by ID. Each read uses its own RowKeeper, which copies texts into the table's buffer and
 * caches folder name indices by folder ID for the length of that read.
 */
#include "MailRows.h"

#include "store/MailListRows.h"

#include <QHash>
#include <algorithm>

namespace {

// Keeps a row as the table keeps it: ASCII texts as bytes, any other as UTF-16.
class RowKeeper {
public:
    explicit RowKeeper(TMailRowTable& table) : table(table) {}

    TMailRowValues Values(const TMailListRow& r) {
        using F = TMailRowValues;
        TMailRowValues v;
        // Text copies the bytes into the table now, so the returned offset stays valid after r's
        // buffers are gone.
        v.From = Text(r.From);
        v.FromLength = quint32(r.From.length);
        v.Set(F::WideFrom, r.From.wide);
        v.Subject = Text(r.Subject);
        v.SubjectLength = quint32(r.Subject.length);
        v.Set(F::WideSubject, r.Subject.wide);
        v.ReceiveDate = r.ReceiveDate;
        if (r.IdFolder)
            v.IdFolder = *r.IdFolder;
        // With a folder ID, the first name seen for that ID is indexed and reused for later rows
        // with the same ID, so each row costs no lookup of the name string. Without an ID, each
        // name goes through FolderNameIndex directly.
        if (r.FolderName && r.IdFolder) {
            auto known = folderNames.constFind(v.IdFolder);
            if (known == folderNames.constEnd())
                known = folderNames.insert(v.IdFolder, table.FolderNameIndex(*r.FolderName));
            v.FolderName = *known;
        } else if (r.FolderName) {
            v.FolderName = table.FolderNameIndex(*r.FolderName);
        }
        v.CreateDate = r.CreateDate;
        v.DeleteDate = r.DeleteDate;
        v.Set(F::HasHtml, r.HasHtml);
        v.Set(F::HasAttachments, r.HasAttachments);
        if (r.Priority)
            v.Priority = *r.Priority;
        v.Set(F::Read, r.Read);
        v.SetColor(r.Color);
        v.Set(F::ReturnReceipt, r.ReturnReceipt);
        return v;
    }

private:
    quint32 Text(const TListText& text) {
        // A text with no buffer gets offset 0.
        if (!text.data)
            return 0;
        return text.wide ? table.AddWideText(static_cast<const char16_t*>(text.data), text.length)
                         : table.AddAsciiText(static_cast<const char*>(text.data), text.length);
    }

    TMailRowTable& table;
    // The same few folders stand on every row: each one's name is indexed once.
    QHash<int, quint32> folderNames;
};

}  // namespace

bool ReadMailRows(const QString& sql, const QVariantList& values, TMailRowTable& rows) {
    RowKeeper keeper(rows);
    return MailListRows::ReadRows(sql, values, [&](const TMailListRow& r) { rows.Add(r.Id, keeper.Values(r)); });
}

bool ReadMailIds(const QString& sql, const QVariantList& values, TMailRowTable& rows) {
    return MailListRows::ReadIds(sql, values, [&](qint32 id) { rows.AddPending(id); });
}

void FillMailRows(const QString& rowsSql, TMailRowTable& rows, std::vector<quint32> which) {
    if (which.empty())
        return;
    // Sorting by ID lets lower_bound below find a row's place. `which` is a copy, so the caller's
    // order is untouched.
    std::sort(which.begin(), which.end(), [&](quint32 a, quint32 b) { return rows.Id(a) < rows.Id(b); });
    // The IDs go out in ascending order, and an ID held by two rows of `which` appears twice.
    std::vector<qint64> ids;
    ids.reserve(which.size());
    for (const quint32 row : which)
        ids.push_back(rows.Id(row));
    RowKeeper keeper(rows);
    MailListRows::ReadRowsOf(rowsSql, ids, [&](const TMailListRow& r) {
        // Computed before the search, so the texts are stored even when no row in `which` matches.
        const TMailRowValues v = keeper.Values(r);
        // A statement that lists one message twice fills every row of it.
        auto it = std::lower_bound(which.begin(), which.end(), r.Id,
                                   [&](quint32 row, qint32 wanted) { return rows.Id(row) < wanted; });
        // Example: rows 2, 7 and 5 with IDs 10, 30 and 30 sort to 2, then 7 and 5. A fetched row
        // with ID 30 lands on the first 30, and the loop sets both 7 and 5.
        for (; it != which.end() && rows.Id(*it) == r.Id; ++it)
            rows.Set(*it, v);
    });
}
