#pragma once
// The Mail rows' statements besides appending one (MailRowWriter) and the marks a person sets
// (MessageMarks): where a message lies, moving and deleting it, its source, the counts the
// folders and the tray show, the flags the editor and the preview set, and the outbox as the
// cycle sends it. The routines the folder views, the search and the editor share by their
// historical names (MoveMailToFolder, DeleteMail, ExportMailToFile, CountMails, MarkMailReplied, ...) are declared
// in uDataUtilities.h and defined here.
#include "store/MailRecord.h"
#include "store/MailRowWriter.h"

#include <QByteArray>
#include <QList>
#include <QSqlDatabase>
#include <optional>
#include <vector>

class StatementCache;

// One outbox message as stored, with the attachment rows the editor took out of it.
struct TOutboxRow {
    int mailId = 0;
    QByteArray source;
    QList<TStoredAttachment> attachments;  // in row order
};

namespace MailRows {

// The message's source (its Mail column); nullopt when there is no such message, no source or no
// store.
std::optional<QByteArray> MailSource(int mailId);
// Unread messages in the whole store, every folder and the staging folder included.
int CountUnreadEverywhere();
// Stores a message written here (composed mail, a receipt) in one transaction: its attachment
// rows, its Mail row and, when `replacedMailId` is not 0, the removal of the message it replaces
// (a draft saved again). The new row's ID; raises StoreError, also when there is no store.
qint64 StoreMessage(const TMailRow& row, const QList<TStoredAttachment>& attachments, int replacedMailId = 0);
// Removes the message row for good, and its attachment rows when no other message shares them (a
// copy made by a rule keeps the original's UID). The caller holds the transaction on `db`.
void DeleteMailRow(StatementCache& statements, const QSqlDatabase& db, int mailId);
// Moves every message of one folder into another, on `db` inside the caller's transaction,
// through a writer's kept statements.
void MoveFolderContents(StatementCache& statements, const QSqlDatabase& db, int fromFolderId, int toFolderId);
// Every message of the folder in ID order, with its attachment rows, read in one snapshot;
// nothing when there is no store.
std::vector<TOutboxRow> LoadFolderForSending(int folderId);

}  // namespace MailRows
