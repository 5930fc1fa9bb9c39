/*
 * Streams rows of the mail list straight off an EngineStatement on this thread's store connection.
 * forEachRow binds the values and hands over the statement. ReadRows wraps it in a RowReader that
 * resolves column indices once and fills one reused TMailListRow per step, then passes it to the
 * handler. ReadIds and ReadRowsOf build on the same path for ID-only queries and for a bound list
 * of IDs.
 */
#include "store/MailListRows.h"

#include "core/NuvixError.h"
#include "store/DayNumbers.h"
#include "store/EngineStatement.h"
#include "store/MailStore.h"
#include "uDataUtilities.h"

#include <QHash>

namespace {

// ORs every byte together, so any byte of 0x80 or above sets the high bit; empty text counts as
// ASCII.
bool isAscii(std::string_view text) {
    unsigned char high = 0;
    for (const char c : text)
        high |= static_cast<unsigned char>(c);
    return high < 0x80;
}

// Reads the list's columns of the statement's current row; the columns are looked up once.
class RowReader {
public:
    // Column indices are looked up by name once. FolderName, ID_Folder, Priority and Color may be
    // -1, meaning the statement lacks them.
    explicit RowReader(const EngineStatement& st)
        : st(st), cId(st.columnIndex("ID")), cFrom(st.columnIndex("From")), cSubject(st.columnIndex("Subject")),
          cReceive(st.columnIndex("ReceiveDate")), cFolderName(st.columnIndex("FolderName")),
          cCreate(st.columnIndex("CreateDate")), cDelete(st.columnIndex("DeleteDate")),
          cIdFolder(st.columnIndex("ID_Folder")), cHtml(st.columnIndex("HasHtml")),
          cAttach(st.columnIndex("Attachements")), cPriority(st.columnIndex("Priority")),
          cRead(st.columnIndex("ReadDate")), cColor(st.columnIndex("Color")), cReceipt(st.columnIndex("ReturnReceipt")) {
        // A missing required column throws StoreError before any row is read.
        for (int c : {cId, cFrom, cSubject, cReceive, cCreate, cDelete, cHtml, cAttach, cRead, cReceipt})
            if (c < 0)
                throw StoreError(QStringLiteral("The mail list statement lacks a required column."));
    }

    // The same row object is overwritten on every call. The returned reference, and the FolderName
    // pointer inside it, describe only the current row, so a handler must copy whatever it keeps.
    const TMailListRow& Read() {
        TMailListRow& r = row;
        // A NULL ID reads as 0.
        r.Id = st.isNull(cId) ? 0 : qint32(st.integer(cId));
        r.From = Text(cFrom);
        r.Subject = Text(cSubject);
        r.ReceiveDate = Date(cReceive);
        r.CreateDate = Date(cCreate);
        r.DeleteDate = Date(cDelete);
        r.HasHtml = st.integer(cHtml) != 0;
        // Attachements holds a count, so any value above 0 marks the row as having attachments.
        r.HasAttachments = st.integer(cAttach) > 0;
        // A row counts as read whenever ReadDate is not NULL.
        r.Read = !st.isNull(cRead);
        r.ReturnReceipt = st.integer(cReceipt) != 0;
        r.Color = Color();
        // Without these columns Priority, IdFolder and FolderName are never assigned, so they keep
        // the row's initial values.
        if (cPriority >= 0)
            r.Priority = qint32(st.integer(cPriority));
        if (cIdFolder >= 0)
            r.IdFolder = qint32(st.integer(cIdFolder));
        if (cFolderName >= 0)
            r.FolderName = &FolderName();
        return r;
    }

private:
    TListText Text(int c) const {
        const std::string_view bytes = st.text(c);
        // A null data pointer stands for a NULL column and gives an empty text.
        if (!bytes.data())
            return {};
        // ASCII text is passed as the 8-bit bytes with the wide flag false. Anything else is
        // fetched again as UTF-16 and flagged as wide.
        if (isAscii(bytes))
            return {bytes.data(), bytes.size(), false};
        const std::u16string_view wide = st.text16(c);
        return {wide.data(), wide.size(), true};
    }
    // A NULL date reads as NoDate.
    double Date(int c) const { return st.isNull(c) ? NoDate : st.real(c); }
    quint32 Color() const {
        if (cColor < 0 || st.isNull(cColor))
            return 0;
        const qint64 v = st.integer(cColor);
        // A colour outside 0..0xFFFFFF, or a NULL one, reads as 0.
        return v < 0 || v > 0xFFFFFF ? 0 : quint32(v);
    }
    // The same few folder names stand on every row: each folder's is read once.
    const QString& FolderName() {
        // Without ID_Folder there is no key to cache on, so the name is copied into lastName on
        // every row.
        if (cIdFolder < 0) {
            const std::u16string_view name = st.text16(cFolderName);
            return lastName = QString::fromUtf16(name.data(), qsizetype(name.size()));
        }
        // IdFolder was set earlier in Read, since cIdFolder >= 0 on this path.
        const int folder = *row.IdFolder;
        auto known = folderNames.constFind(folder);
        if (known == folderNames.constEnd()) {
            const std::u16string_view name = st.text16(cFolderName);
            known = folderNames.insert(folder, QString::fromUtf16(name.data(), qsizetype(name.size())));
        }
        return *known;
    }

    const EngineStatement& st;
    const int cId, cFrom, cSubject, cReceive, cFolderName, cCreate, cDelete, cIdFolder, cHtml, cAttach, cPriority,
        cRead, cColor, cReceipt;
    TMailListRow row;
    QHash<int, QString> folderNames;
    QString lastName;
};

// Runs `sql` with `values` bound on this thread's store connection, calling `each` on every row.
bool forEachRow(const QString& sql, const QVariantList& values, const std::function<void(EngineStatement&)>& each) {
    const std::optional<QSqlDatabase> db = MailDatabase();
    if (!db)
        return false;
    EngineStatement st(*db, sql);
    st.bind(values);
    each(st);
    return true;
}

}  // namespace

namespace MailListRows {

QString FolderSql() {
    // The list of one folder, bound to the folder ID, in the order the rows were made.
    return QStringLiteral(
        "select Attachements, \"From\", ID, Subject, ReceiveDate, Sender, CreateDate, DeleteDate, HasHtml, "
        "Priority, ID_Folder, Color, ReadDate, ReturnReceipt from Mail where ID_Folder = ? order by ID");
}

bool ReadRows(const QString& sql, const QVariantList& values, const TMailListRowHandler& each) {
    return forEachRow(sql, values, [&](EngineStatement& st) {
        RowReader reader(st);
        while (st.step())
            each(reader.Read());
    });
}

bool ReadIds(const QString& sql, const QVariantList& values, const std::function<void(qint32)>& each) {
    // Wrapping `sql` as a subselect makes its ID column column 0 whatever else it selects, so
    // `sql` must yield an ID column.
    return forEachRow(QStringLiteral("select ID from (%1)").arg(sql), values, [&](EngineStatement& st) {
        while (st.step())
            each(qint32(st.integer(0)));
    });
}

bool ReadRowsOf(const QString& rowsSql, const std::vector<qint64>& ids, const TMailListRowHandler& each) {
    // All the IDs are bound as one value made by idList, so `rowsSql` must take exactly that one
    // parameter.
    return ReadRows(rowsSql, {MailStore::idList(ids)}, each);
}

}  // namespace MailListRows
