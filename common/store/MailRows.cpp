/*
 * Runs reads and updates on Mail rows that callers name by message ID, mostly as single statements
 * through SelectFirstValue and ExecSql. Writes that must stay together run through a
 * StatementCache inside one MailStore::Transaction: storing a message with its attachment rows and
 * the row it replaces, or deleting a row with its attachment rows. DeleteMail either moves a
 * message to the Deleted folder or removes it for good. LoadFolderForSending reads a folder's
 * messages, then their attachment rows, in one read snapshot.
 */
#include "store/MailRows.h"

#include "core/Clock.h"
#include "core/NuvixError.h"
#include "files/AtomicFile.h"
#include "store/AttachmentRows.h"
#include "store/DayNumbers.h"
#include "store/FolderRows.h"
#include "store/MailStore.h"
#include "store/StatementCache.h"
#include "uDataUtilities.h"

#include <QFileInfo>
#include <QSqlQuery>

namespace {

const QString kSource = QStringLiteral("select Mail from Mail where ID=?");

// A missing row or a NULL value gives `notFound`: counts use 0, and GetMailFolderId uses -100.
int valueOr(const std::optional<QVariant>& v, int notFound) { return v && !v->isNull() ? v->toInt() : notFound; }

}  // namespace

namespace MailRows {

std::optional<QByteArray> MailSource(int mailId) {
    const std::optional<QVariant> blob = SelectFirstValue(kSource, {mailId});
    // No row, no store and a NULL Mail column all give nullopt alike.
    if (!blob || blob->isNull())
        return std::nullopt;
    return blob->toByteArray();
}

int CountUnreadEverywhere() {
    return valueOr(SelectFirstValue(QStringLiteral("select count(*) n from Mail where ReadDate is NULL")), 0);
}

qint64 StoreMessage(const TMailRow& row, const QList<TStoredAttachment>& attachments, int replacedMailId) {
    const QSqlDatabase db = MailDatabaseToStoreIn();
    StatementCache statements;
    // The transaction is open before the first write, so the attachment rows, the new row and the
    // removal of the replaced row are all covered by the one commit; if a step raises, commit is
    // never reached.
    MailStore::Transaction transaction(db);
    const qint64 id = WriteMessage(statements, db, row, attachments);
    if (replacedMailId != 0)
        DeleteMailRow(statements, db, replacedMailId);
    transaction.commit();
    return id;
}

void DeleteMailRow(StatementCache& statements, const QSqlDatabase& db, int mailId) {
    // The UID is read before the delete because the row can no longer be looked up afterwards, and
    // the UID names the attachment rows that may now have no message.
    const QVariant uid = statements.firstValue(db, QStringLiteral("select UID from Mail where ID=?"), {mailId});
    statements.exec(db, QStringLiteral("delete from Mail where ID=?"), {mailId});
    AttachmentRows::RemoveOrphans(statements, db, {uid.toString()});
}

void MoveFolderContents(StatementCache& statements, const QSqlDatabase& db, int fromFolderId, int toFolderId) {
    statements.exec(db, QStringLiteral("update Mail set ID_FOLDER=? where ID_FOLDER=?"), {toFolderId, fromFolderId});
}

std::vector<TOutboxRow> LoadFolderForSending(int folderId) {
    std::vector<TOutboxRow> rows;
    std::optional<QSqlDatabase> db = MailDatabase();
    if (!db)
        return rows;
    // One read snapshot for the messages and their attachment rows.
    const MailStore::ReadSnapshot snapshot(*db);
    QSqlQuery q = MailStore::run(*db, QStringLiteral("select ID, Mail, UID from Mail where ID_FOLDER=? order by ID"), {folderId});
    QStringList uids;
    while (q.next()) {
        TOutboxRow row;
        row.mailId = q.value(0).toInt();
        row.source = q.value(1).toByteArray();
        uids << q.value(2).toString();
        rows.push_back(std::move(row));
    }
    // The result set is finished before the attachment reads, which run on the same connection.
    q.finish();
    // `rows` and `uids` were filled in step, so index i pairs each message with its own UID.
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i].attachments = AttachmentRows::AttachmentsOfUid(*db, uids.at(qsizetype(i)));
    return rows;
}

}  // namespace MailRows

// The routines of uDataUtilities.h on Mail rows.

int GetMailFolderId(int mailId) {
    // -100 means the message was not found or has a NULL folder; DeleteMail checks
    // GetDeletedFolderId against the same value.
    return valueOr(SelectFirstValue(QStringLiteral("select ID_FOLDER from Mail where ID=?"), {mailId}), -100);
}

bool MoveMailToFolder(int mailId, int folderId) {
    return ExecSql(QStringLiteral("update Mail set ID_FOLDER=? where ID=?"), {folderId, mailId});
}

void SetMailDeleteDate(int mailId, const QDateTime& moment) {
    ExecSql(QStringLiteral("update Mail set DeleteDate=? where ID=?"), {DateTimeToDays(moment), mailId});
}

bool DeleteMail(int mailId) {
    const int deleted = GetDeletedFolderId();
    // Without a Deleted folder the message would vanish into a folder no view shows.
    if (deleted == -100)
        return false;
    // A message outside the Deleted folder is only moved there and given the current time as its
    // DeleteDate. The result is that of the move; the date is set either way.
    if (GetMailFolderId(mailId) != deleted) {
        const bool moved = MoveMailToFolder(mailId, deleted);
        SetMailDeleteDate(mailId, Clock::now());
        return moved;
    }
    // A message already in Deleted is removed, together with its unshared attachment rows, in one
    // transaction.
    std::optional<QSqlDatabase> db = MailDatabase();
    if (!db)
        return false;
    StatementCache statements;
    MailStore::Transaction t(*db);
    MailRows::DeleteMailRow(statements, *db, mailId);
    t.commit();
    return true;
}

QString ExportMailToFile(int mailId, const QString& directory) {
    // A row whose source is NULL is written as an empty file.
    std::optional<QVariant> blob = SelectFirstValue(kSource, {mailId});
    // Only a missing row or a missing store gives an empty path.
    if (!blob)
        return QString();
    QString dir = directory;
    // A slash is added only when the directory is not empty and lacks one, so an empty directory
    // leaves a bare file name.
    if (!dir.isEmpty() && !dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    const QString path = dir + MakeTempFileName(QStringLiteral(".eml"));
    try {
        AtomicFile::write(path, blob->toByteArray());
    } catch (const FileError&) {
        return QString();
    }
    // The path is returned only when the file exists after the write.
    return QFileInfo::exists(path) ? path : QString();
}

void MarkMailReplied(int mailId) { ExecSql(QStringLiteral("update Mail set Replyed=1 where ID=?"), {mailId}); }

void SetReturnReceiptFlag(int mailId, bool value) {
    // The flag is stored as 1 or 0.
    ExecSql(QStringLiteral("update Mail set ReturnReceipt=? where ID=?"), {value ? 1 : 0, mailId});
}

int CountUnreadMails(int folderId) {
    return valueOr(SelectFirstValue(QStringLiteral("select count(*) nr from Mail where ReadDate is NULL and ID_FOLDER=?"), {folderId}), 0);
}

int CountMails(int folderId) {
    return valueOr(SelectFirstValue(QStringLiteral("select count(*) nr from Mail where ID_FOLDER=?"), {folderId}), 0);
}
