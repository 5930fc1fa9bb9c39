#include "store/ReceivedMailStore.h"

#include "MailTextIndex.h"
#include "core/KillPoint.h"
#include "store/MailPriority.h"
#include "store/MailRowWriter.h"
#include "store/MailStore.h"
#include "uDataUtilities.h"
#include "uWorkDirs.h"

namespace {

TMailRow receivedRow(int folderId, const TMailRecord& record, const QString& uid) {
    TMailRow row;
    row.UID = uid;
    row.ID_Folder = folderId;
    row.Subject = record.subject;
    row.Sender = record.fromAddress;
    // The lists show the sender's name, else the address, else the whole From text.
    row.From = !record.fromName.isEmpty()      ? record.fromName
               : !record.fromAddress.isEmpty() ? record.fromAddress
                                               : record.fromText;
    row.FromName = record.fromName;
    row.FromAddress = record.fromAddress;
    row.Recipients = record.to;
    row.CC = record.cc;
    row.BCC = record.bcc;
    if (record.date) {
        row.Date = *record.date;
        row.ReceiveDate = *record.date;
    }
    row.Attachements = record.attachmentCount;
    row.Priority = PriorityFromHeader(record.xPriority);
    row.HasHTML = record.hasHtml;
    row.ReturnReceipt = record.returnReceipt;
    row.Mail = record.source;
    row.FilterMsg = record.filterMsg;
    return row;
}

// Received and imported mail keeps every address list it read, an empty one too.
qint64 writeReceivedRow(StatementCache& statements, const QSqlDatabase& db, int folderId, const TMailRecord& record,
                        const QString& uid) {
    return WriteMailRow(statements, db, receivedRow(folderId, record, uid), EmptyAddressLists::AsEmptyText);
}

}  // namespace

qint64 TReceivedMailStore::WriteRecord(const QSqlDatabase& db, int folderId, const TMailRecord& record,
                                       const QString& uid) const {
    for (const TStoredAttachment& a : record.attachments)
        m_statements.exec(db, QStringLiteral("insert into Attachements (FileName, Size, UID, Data) values (?,?,?,?)"),
                          {MailStore::nonNull(a.fileName), qint64(a.data.size()), uid, MailStore::nonNull(a.data)});
    std::optional<PreparedSearchTextInUse> prepared;
    if (record.searchText)
        prepared.emplace(*record.searchText);
    return writeReceivedRow(m_statements, db, folderId, record, uid);
}

void TReceivedMailStore::WriteUidl(const QSqlDatabase& db, const QString& userName, const QString& uidl) const {
    m_statements.exec(db, QStringLiteral("insert or ignore into UID (UIDL, UserName) values (?,?)"),
                      {uidl, MailStore::nonNull(userName)});
}

bool TReceivedMailStore::FilledABlock(const QSqlDatabase& db, qint64 first) const {
    const QVariant last = m_statements.firstValue(db, QStringLiteral("select seq from sqlite_sequence where name = 'Mail'"));
    return first > 0 && last.isValid() && MailTextIndex::FilledBlock(first, last.toLongLong());
}

void TReceivedMailStore::TurnFilledBlocks() const {
    const QString storeDir = MailStore::connectionDir();
    if (!storeDir.isEmpty())
        m_turner.Request(storeDir);
}

qint64 TReceivedMailStore::StoreMail(int folderId, EmailObject& email, const QString& userName,
                                     const QString& uidl) const {
    return StoreRecordInFolder(folderId, TakeMailRecord(email), userName, uidl);
}

qint64 TReceivedMailStore::StoreMail(int folderId, const TMailRecord& record, const QString& uid) const {
    std::optional<QSqlDatabase> db = MailDatabase();
    return db ? writeReceivedRow(m_statements, *db, folderId, record, uid) : 0;
}

void TReceivedMailStore::AddUidl(const QString& userName, const QString& uidl) const {
    if (std::optional<QSqlDatabase> db = MailDatabase())
        WriteUidl(*db, userName, uidl);
}

qint64 TReceivedMailStore::StoreRecordInFolder(int folderId, const TMailRecord& record, const QString& userName,
                                               const QString& uidl) const {
    std::optional<QSqlDatabase> db = MailDatabase();
    if (!db)
        return 0;
    MailStore::Transaction transaction(*db);
    const qint64 id = WriteRecord(*db, folderId, record, NewGuidString());
    if (!uidl.isNull())
        WriteUidl(*db, userName, uidl);
    const bool filled = FilledABlock(*db, id);
    KillPoint("in-transaction");
    transaction.commit();
    if (filled)
        TurnFilledBlocks();
    return id;
}
