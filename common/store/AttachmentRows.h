#pragma once
// The Attachements rows of stored messages: added with their message, listed for the preview and
// the editor, and removed
// once no message refers to them any more. A copy made by a rule keeps the original's UID, so
// the rows belong to every message of that UID.
#include <QByteArray>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

#include "store/MailRecord.h"

class StatementCache;

struct TAttachmentRow {
    qint32 ID = 0;
    QString FileName;
    qint32 Size = 0;
    QByteArray Data;  // only when asked for
};

namespace AttachmentRows {

// The attachment rows of the message, in the order they were stored; their bytes only when asked
// for. None when there is no such message or no store.
QList<TAttachmentRow> AttachmentsOf(int mailId, bool withData = false);
// The file names and bytes of the UID's rows in the order they were stored, read on `db` (inside
// the caller's read snapshot).
QList<TStoredAttachment> AttachmentsOfUid(const QSqlDatabase& db, const QString& uid);
// Whether the row is still there (another program may have deleted its message for good).
bool Exists(qint32 attachmentId);
// The row's bytes; nullopt when there is no such row, its Data is NULL or there is no store.
std::optional<QByteArray> Data(qint32 attachmentId);
// Appends the attachment's row for the message of `uid` (a name that is null stored as ''), on
// `db` inside the caller's transaction; the one way every writer of a message stores one.
void AddAttachment(StatementCache& statements, const QSqlDatabase& db, const QString& uid,
                   const TStoredAttachment& attachment);
// Removes the attachment rows of these UIDs that no message refers to any more (a message gone
// for good); a copy that shares the UID keeps them. Runs on `db`, inside the caller's transaction
// when there is one.
void RemoveOrphans(const QSqlDatabase& db, const QStringList& uids);
// The same through the cache of a writer that stores message after message.
void RemoveOrphans(StatementCache& statements, const QSqlDatabase& db, const QStringList& uids);

}  // namespace AttachmentRows
