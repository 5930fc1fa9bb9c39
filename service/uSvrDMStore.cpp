// Storing a received message, and reading the outbox back.
#include "uSvrDM.h"

#include "MailTextIndex.h"
#include "core/KillPoint.h"
#include "core/NuvixError.h"
#include "store/DayNumbers.h"
#include "store/MailPriority.h"
#include "store/MailStore.h"
#include "uDataUtilities.h"
#include "uFilterUser.h"
#include "uWorkDirs.h"

#include <QSqlQuery>
#include <algorithm>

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

void insertAttachments(StatementCache& cache, const QSqlDatabase& db, const TMailRecord& record, const QString& uid) {
    for (const TStoredAttachment& a : record.attachments)
        cache.exec(db, QStringLiteral("insert into Attachements (FileName, Size, UID, Data) values (?,?,?,?)"),
                   {nonNull(a.fileName), qint64(a.data.size()), uid, a.data.isNull() ? QByteArray("") : a.data});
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

void insertUidl(StatementCache& cache, const QSqlDatabase& db, const QString& userName, const QString& uidl) {
    cache.exec(db, QStringLiteral("insert into UID (UIDL, UserName) values (?,?)"), {uidl, nonNull(userName)});
}

// Once the messages written from ID `first` on (rules' copies included) filled a block of text
// signatures, the block is turned into slices within the same transaction.
void sealFilledBlocks(StatementCache& cache, const QSqlDatabase& db, qint64 first) {
    const QVariant last = cache.firstValue(db, QStringLiteral("select seq from sqlite_sequence where name = 'Mail'"));
    if (first > 0 && last.isValid() && MailTextIndex::FilledBlock(first, last.toLongLong()))
        MailTextIndex::SealFullBlocks(db);
}

}  // namespace

qint64 TServerDataModule::StoreMail(int folderId, const TMailRecord& record, const QString& uid) const {
    std::optional<QSqlDatabase> db = MailDatabase();
    return db ? insertMail(m_statements, *db, folderId, record, uid) : 0;
}

void TServerDataModule::AddUidl(const QString& userName, const QString& uidl) const {
    if (std::optional<QSqlDatabase> db = MailDatabase())
        insertUidl(m_statements, *db, userName, uidl);
}

qint64 TServerDataModule::StoreRecordInFolder(int folderId, const TMailRecord& record, const QString& userName,
                                             const QString& uidl) const {
    std::optional<QSqlDatabase> db = MailDatabase();
    if (!db)
        return 0;
    MailStore::Transaction transaction(*db);
    const QString uid = NewGuidString();
    insertAttachments(m_statements, *db, record, uid);
    const qint64 id = insertMail(m_statements, *db, folderId, record, uid);
    if (!uidl.isNull())
        insertUidl(m_statements, *db, userName, uidl);
    sealFilledBlocks(m_statements, *db, id);
    KillPoint("in-transaction");
    transaction.commit();
    return id;
}

TStoreResult TServerDataModule::StoreIncomingRecord(const TMailRecord& record, const TMailFilterList& rules,
                                                    const QString& userName, const QString& uidl) const {
    return StoreIncomingRecords({{&record, uidl}}, rules, userName).front();
}

std::vector<TStoreResult> TServerDataModule::StoreIncomingRecords(const std::vector<TIncomingRecord>& mails,
                                                                  const TMailFilterList& rules,
                                                                  const QString& userName) const {
    std::vector<TStoreResult> results(mails.size());
    std::optional<QSqlDatabase> db = MailDatabase();
    if (!db || mails.empty())
        return results;
    // Immediate: the inbox is read before the writes, and a deferred read lock could not be
    // upgraded once another process has written.
    MailStore::Transaction transaction(*db);
    // On this thread's connection, inside the transaction.
    const QVariant inboxValue = m_statements.firstValue(
        *db, QStringLiteral("select ID from Folder where FOLDER_TYPE=? order by ID"), {int(folInBox)});
    if (!inboxValue.isValid() || inboxValue.isNull())
        return results;
    const int inbox = inboxValue.toInt();
    QStringList uids;  // of the messages written now
    for (size_t i = 0; i < mails.size(); ++i) {
        const QString& uidl = mails[i].uidl;
        // Another cycle (a second session of this user, another machine on a shared store) may
        // have stored this message since the known UIDLs were read: the write lock now decides.
        if (!uidl.isNull() &&
            m_statements.firstValue(*db, QStringLiteral("select 1 from UID where UserName=? and UIDL=? limit 1"),
                                    {nonNull(userName), uidl})
                .isValid()) {
            results[i].alreadyStored = true;
            continue;
        }
        const QString uid = NewGuidString();
        insertAttachments(m_statements, *db, *mails[i].record, uid);
        results[i].mailId = insertMail(m_statements, *db, StagingFolderId, *mails[i].record, uid);
        if (!uidl.isNull())
            insertUidl(m_statements, *db, userName, uidl);
        uids << uid;
        KillPoint("in-transaction");
    }
    if (!uids.isEmpty()) {
        // Each rule is one statement over the staging folder, acting on every message there that
        // meets its conditions: run once for the group, it does what it did for each alone.
        QString ruleError;
        try {
            rules.ApplyAll(*db, StagingFolderId);
        } catch (const StoreError& e) {
            // A refused rule statement changes nothing of its own; the messages still go to the
            // inbox. When the engine ended the whole transaction, nothing is stored.
            if (!MailStore::inTransaction(*db))
                throw;
            ruleError = e.text();
        }
        for (size_t i = 0; i < mails.size(); ++i)
            if (!results[i].alreadyStored)
                results[i].ruleError = ruleError;
        // A delete rule removed a message for good: its attachment rows go with it.
        for (const QString& uid : std::as_const(uids))
            m_statements.exec(*db,
                              QStringLiteral("delete from Attachements where UID=? and not exists "
                                             "(select 1 from Mail where UID=?)"),
                              {uid, uid});
        m_statements.exec(*db, QStringLiteral("update mail set ID_FOLDER=? where ID_FOLDER=?"), {inbox, StagingFolderId});
        const auto written = std::find_if(results.begin(), results.end(), [](const TStoreResult& r) { return r.mailId > 0; });
        sealFilledBlocks(m_statements, *db, written == results.end() ? 0 : written->mailId);
    }
    transaction.commit();
    for (TStoreResult& result : results)
        result.stored = true;
    return results;
}

std::vector<TOutboxRow> TServerDataModule::LoadOutboxRows() const {
    std::vector<TOutboxRow> rows;
    const int outbox = GetOutboxFolderId();
    if (outbox == -1)
        return rows;
    std::optional<QSqlDatabase> db = MailDatabase();
    if (!db)
        return rows;
    // One read snapshot for the messages and their attachment rows.
    MailStore::run(*db, QStringLiteral("BEGIN"));
    try {
        std::optional<QSqlQuery> q =
            OpenSql(QStringLiteral("select ID, Mail, UID from mail where ID_FOLDER=? order by ID"), {outbox});
        QStringList uids;
        while (q && q->next()) {
            TOutboxRow row;
            row.mailId = q->value(0).toInt();
            row.source = q->value(1).toByteArray();
            uids << q->value(2).toString();
            rows.push_back(std::move(row));
        }
        q.reset();
        for (size_t i = 0; i < rows.size(); ++i) {
            if (uids.at(qsizetype(i)).isEmpty())
                continue;
            std::optional<QSqlQuery> a =
                OpenSql(QStringLiteral("select FileName, Data from Attachements where UID=? order by ID"),
                        {uids.at(qsizetype(i))});
            while (a && a->next())
                rows[i].attachments.append({a->value(0).toString(), a->value(1).toByteArray()});
        }
        MailStore::run(*db, QStringLiteral("COMMIT"));
    } catch (...) {
        QSqlQuery(*db).exec(QStringLiteral("ROLLBACK"));
        throw;
    }
    return rows;
}
