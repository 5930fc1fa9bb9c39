/*
 * Reads and writes the Attachements table, whose rows belong to messages through their UID rather
 * than their message ID. AttachmentsOf, Exists and Data go through this thread's store connection
 * and give nothing without a store. AttachmentsOfUid, AddAttachment and RemoveOrphans run on the
 * caller's connection, so they fit into its snapshot or transaction. RemoveOrphans deletes a UID's
 * rows only once no Mail row carries that UID.
 */
#include "store/AttachmentRows.h"

#include "store/MailStore.h"
#include "store/StatementCache.h"
#include "uDataUtilities.h"

#include <QSqlQuery>

namespace {

// The UID is bound twice: once to pick the rows and once for the existence test. A UID still
// carried by any Mail row, in any folder, keeps its attachments.
const QString RemoveOrphanSql =
    QStringLiteral("delete from Attachements where UID=? and not exists (select 1 from Mail where UID=?)");

}  // namespace

namespace AttachmentRows {

QList<TAttachmentRow> AttachmentsOf(int mailId, bool withData) {
    QList<TAttachmentRow> rows;
    // Data is selected only when asked for, so a listing does not read the bytes. With it the
    // query has four columns and value(3) holds the bytes. Matching through UID lists the same
    // rows for a message and for every copy sharing its UID.
    std::optional<QSqlQuery> q = OpenSql(QStringLiteral("select ID, FileName, Size%1 from Attachements where UID in "
                                                        "(select UID from Mail where ID=?) order by ID")
                                             .arg(withData ? QStringLiteral(", Data") : QString()),
                                         {mailId});
    while (q && q->next()) {
        TAttachmentRow row;
        row.ID = q->value(0).toInt();
        row.FileName = q->value(1).toString();
        row.Size = q->value(2).toInt();
        if (withData)
            row.Data = q->value(3).toByteArray();
        rows.append(std::move(row));
    }
    return rows;
}

QList<TStoredAttachment> AttachmentsOfUid(const QSqlDatabase& db, const QString& uid) {
    QList<TStoredAttachment> rows;
    // A null or empty UID returns no rows without running a query.
    if (uid.isEmpty())
        return rows;
    QSqlQuery q = MailStore::run(db, QStringLiteral("select FileName, Data from Attachements where UID=? order by ID"), {uid});
    while (q.next())
        rows.append({q.value(0).toString(), q.value(1).toByteArray()});
    return rows;
}

bool Exists(qint32 attachmentId) {
    return SelectFirstValue(QStringLiteral("select ID from Attachements where ID=?"), {attachmentId}).has_value();
}

std::optional<QByteArray> Data(qint32 attachmentId) {
    const std::optional<QVariant> data = SelectFirstValue(QStringLiteral("select Data from Attachements where ID=?"), {attachmentId});
    // A NULL Data column gives nullopt, the same as a missing row or no store.
    if (!data || data->isNull())
        return std::nullopt;
    return data->toByteArray();
}

void AddAttachment(StatementCache& statements, const QSqlDatabase& db, const QString& uid,
                   const TStoredAttachment& attachment) {
    // Size is taken from the bytes themselves, so it always matches the stored Data.
    statements.exec(db, QStringLiteral("insert into Attachements (FileName, Size, UID, Data) values (?,?,?,?)"),
                    {MailStore::nonNull(attachment.fileName), qint64(attachment.data.size()), uid, attachment.data});
}

void RemoveOrphans(const QSqlDatabase& db, const QStringList& uids) {
    StatementCache statements;
    RemoveOrphans(statements, db, uids);
}

void RemoveOrphans(StatementCache& statements, const QSqlDatabase& db, const QStringList& uids) {
    // Null UIDs are skipped; an empty but non-null UID still runs the delete.
    for (const QString& uid : uids)
        if (!uid.isNull())
            statements.exec(db, RemoveOrphanSql, {uid, uid});
}

}  // namespace AttachmentRows
