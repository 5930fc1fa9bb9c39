#include "MailRows.h"

#include "core/NuvixError.h"
#include "uDataUtilities.h"

#include <QSqlError>
#include <QSqlRecord>
#include <QVariant>

QString FolderSql() {
    return QStringLiteral(
        "select Attachements, \"From\", ID, Subject, ReceiveDate, Sender, CreateDate, DeleteDate, HasHtml, "
        "Priority, ID_Folder, Color, ReadDate, ReturnReceipt from Mail where ID_Folder = ? order by ID");
}

namespace {

double DateOf(const QVariant& v) { return v.isNull() ? NoDate : v.toDouble(); }

// A Windows colour is 0x00BBGGRR; anything outside that range means no colour.
quint32 ColorOf(const QVariant& v) {
    if (v.isNull())
        return 0;
    const qint64 c = v.toLongLong();
    return c < 0 || c > 0xFFFFFF ? 0 : quint32(c);
}

}  // namespace

bool ReadMailRows(const QString& sql, const QVariantList& values, std::vector<TMailNodeData>& rows) {
    std::optional<QSqlQuery> query = NewMailQuery();
    if (!query)
        return false;
    QSqlQuery& q = *query;
    // Forward only, or the driver keeps a copy of every row it has passed.
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw StoreError(q.lastError().text());
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec())
        throw StoreError(q.lastError().text());

    const QSqlRecord rec = q.record();
    const int cId = rec.indexOf(QStringLiteral("ID")), cFrom = rec.indexOf(QStringLiteral("From")),
              cSubject = rec.indexOf(QStringLiteral("Subject")), cReceive = rec.indexOf(QStringLiteral("ReceiveDate")),
              cFolderName = rec.indexOf(QStringLiteral("FolderName")), cCreate = rec.indexOf(QStringLiteral("CreateDate")),
              cDelete = rec.indexOf(QStringLiteral("DeleteDate")), cIdFolder = rec.indexOf(QStringLiteral("ID_Folder")),
              cHtml = rec.indexOf(QStringLiteral("HasHtml")), cAttach = rec.indexOf(QStringLiteral("Attachements")),
              cPriority = rec.indexOf(QStringLiteral("Priority")), cRead = rec.indexOf(QStringLiteral("ReadDate")),
              cColor = rec.indexOf(QStringLiteral("Color")), cReceipt = rec.indexOf(QStringLiteral("ReturnReceipt"));
    for (int c : {cId, cFrom, cSubject, cReceive, cCreate, cDelete, cHtml, cAttach, cRead, cReceipt})
        if (c < 0)
            throw StoreError(QStringLiteral("The mail list statement lacks a required column."));

    while (q.next()) {
        TMailNodeData d;
        if (const QVariant v = q.value(cId); !v.isNull())
            d.ID = v.toInt();
        d.From = q.value(cFrom).toString();
        d.Subject = q.value(cSubject).toString();
        d.ReceiveDate = DateOf(q.value(cReceive));
        if (cFolderName >= 0)
            d.FolderName = q.value(cFolderName).toString();
        d.CreateDate = DateOf(q.value(cCreate));
        d.DeleteDate = DateOf(q.value(cDelete));
        if (cIdFolder >= 0)
            d.IdFolder = q.value(cIdFolder).toInt();
        d.HasHtml = q.value(cHtml).toBool();
        d.HasAttachments = q.value(cAttach).toLongLong() > 0;
        if (cPriority >= 0)
            d.Priority = q.value(cPriority).toInt();
        d.Read = !q.value(cRead).isNull();
        if (cColor >= 0)
            d.Color = ColorOf(q.value(cColor));
        d.ReturnReceipt = q.value(cReceipt).toBool();
        rows.push_back(std::move(d));
    }
    q.finish();
    return true;
}
