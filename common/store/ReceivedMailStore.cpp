#include "store/ReceivedMailStore.h"

#include "MailTextIndex.h"
#include "core/KillPoint.h"
#include "store/DayNumbers.h"
#include "store/MailPriority.h"
#include "store/MailStore.h"
#include "uDataUtilities.h"
#include "uWorkDirs.h"

namespace {

// The addresses, each followed by ";"; an empty list gives '' (never NULL, which no rule matches).
QString addressList(const QStringList& addresses) {
    QString s = QStringLiteral("");
    for (const QString& a : addresses)
        s += a + u';';
    return s;
}

QVariant dayNumber(const std::optional<QDateTime>& date) {
    return date && date->isValid() ? QVariant(DateTimeToDays(*date)) : QVariant(QMetaType::fromType<double>());
}

QString nonNull(const QString& s) { return s.isNull() ? QStringLiteral("") : s; }

// A long text bound as its UTF-8 bytes, which the statement casts back to text: the engine then
// stores it as it is instead of converting it from UTF-16 one character at a time.
QByteArray utf8Text(const QString& s) {
    const QByteArray bytes = s.toUtf8();
    return bytes.isEmpty() ? QByteArray("") : bytes;
}

qint64 insertMail(StatementCache& cache, const QSqlDatabase& db, int folderId, const TMailRecord& record,
                  const QString& uid) {
    const QString from = !record.fromName.isEmpty()      ? record.fromName
                         : !record.fromAddress.isEmpty() ? record.fromAddress
                                                         : record.fromText;
    const QVariant date = dayNumber(record.date);
    return cache.exec(
        db,
        QStringLiteral("insert into Mail (UID, Subject, Sender, Priority, \"From\", FromName, FromAddress, Date, "
                       "Attachements, BCC, ReceiveDate, ID_FOLDER, HasHTML, ReturnReceipt, Recipients, CC, Mail, "
                       "FilterMsg) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,cast(? as text))"),
        {uid, nonNull(record.subject), nonNull(record.fromAddress),
         PriorityFromHeader(record.xPriority), nonNull(from), nonNull(record.fromName),
         nonNull(record.fromAddress), date, record.attachmentCount, addressList(record.bcc), date, folderId,
         record.hasHtml ? 1 : 0, record.returnReceipt ? 1 : 0, addressList(record.to), addressList(record.cc),
         record.source.isNull() ? QByteArray("") : record.source, utf8Text(record.filterMsg)});
}

}  // namespace

qint64 TReceivedMailStore::WriteRecord(const QSqlDatabase& db, int folderId, const TMailRecord& record,
                                       const QString& uid) const {
    for (const TStoredAttachment& a : record.attachments)
        m_statements.exec(db, QStringLiteral("insert into Attachements (FileName, Size, UID, Data) values (?,?,?,?)"),
                          {nonNull(a.fileName), qint64(a.data.size()), uid, a.data.isNull() ? QByteArray("") : a.data});
    return insertMail(m_statements, db, folderId, record, uid);
}

void TReceivedMailStore::WriteUidl(const QSqlDatabase& db, const QString& userName, const QString& uidl) const {
    m_statements.exec(db, QStringLiteral("insert into UID (UIDL, UserName) values (?,?)"), {uidl, nonNull(userName)});
}

void TReceivedMailStore::SealFilledBlocks(const QSqlDatabase& db, qint64 first) const {
    const QVariant last = m_statements.firstValue(db, QStringLiteral("select seq from sqlite_sequence where name = 'Mail'"));
    if (first > 0 && last.isValid() && MailTextIndex::FilledBlock(first, last.toLongLong()))
        MailTextIndex::SealFullBlocks(db);
}

qint64 TReceivedMailStore::StoreMail(int folderId, EmailObject& email, const QString& userName,
                                     const QString& uidl) const {
    return StoreRecordInFolder(folderId, TakeMailRecord(email), userName, uidl);
}

qint64 TReceivedMailStore::StoreMail(int folderId, const TMailRecord& record, const QString& uid) const {
    std::optional<QSqlDatabase> db = MailDatabase();
    return db ? insertMail(m_statements, *db, folderId, record, uid) : 0;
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
    SealFilledBlocks(*db, id);
    KillPoint("in-transaction");
    transaction.commit();
    return id;
}
