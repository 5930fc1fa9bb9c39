// Storing a received message, and reading the outbox back.
#include "uSvrDM.h"

#include "core/NuvixError.h"
#include "store/DayNumbers.h"
#include "store/MailStore.h"
#include "uDataUtilities.h"
#include "uFilterUser.h"
#include "uWorkDirs.h"

#include <QSqlDriver>
#include <QSqlQuery>
#include <sqlite3.h>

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

// True when the connection is inside a transaction. An I/O, disk-full or busy error can roll the
// whole transaction back; a rule's own error leaves it open.
bool inTransaction(const QSqlDatabase& db) {
    const QVariant v = db.driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return false;
    sqlite3* h = *static_cast<sqlite3* const*>(v.data());
    return h && sqlite3_get_autocommit(h) == 0;
}

}  // namespace

void TServerDataModule::StoreAttachments(const TMailRecord& record, const QString& uid) const {
    for (const TStoredAttachment& a : record.attachments) {
        std::optional<TMailTable> table = NewNamedMailTable(QStringLiteral("Attachements"));
        if (!table)
            return;
        table->Append();
        table->SetField(QStringLiteral("FileName"), nonNull(a.fileName));
        table->SetField(QStringLiteral("Size"), qint64(a.data.size()));
        table->SetField(QStringLiteral("UID"), uid);
        table->SetField(QStringLiteral("Data"), a.data.isNull() ? QByteArray("") : a.data);
        table->Post();
    }
}

qint64 TServerDataModule::StoreMail(int folderId, const TMailRecord& record, const QString& uid) const {
    std::optional<TMailTable> table = NewNamedMailTable(QStringLiteral("Mail"));
    if (!table)
        return 0;
    const QString from = !record.fromName.isEmpty()      ? record.fromName
                         : !record.fromAddress.isEmpty() ? record.fromAddress
                                                         : record.fromText;
    table->Append();
    table->SetField(QStringLiteral("UID"), uid);
    table->SetField(QStringLiteral("Subject"), nonNull(record.subject));
    table->SetField(QStringLiteral("Sender"), nonNull(record.fromAddress));
    table->SetField(QStringLiteral("Priority"), PriorityFromHeader(record.xPriority));
    table->SetField(QStringLiteral("From"), nonNull(from));
    table->SetField(QStringLiteral("FromName"), nonNull(record.fromName));
    table->SetField(QStringLiteral("FromAddress"), nonNull(record.fromAddress));
    table->SetField(QStringLiteral("Date"), dayNumber(record.date));
    table->SetField(QStringLiteral("Attachements"), record.attachmentCount);
    table->SetField(QStringLiteral("BCC"), addressList(record.bcc));
    table->SetField(QStringLiteral("ReceiveDate"), dayNumber(record.date));
    table->SetField(QStringLiteral("ID_FOLDER"), folderId);
    table->SetField(QStringLiteral("HasHTML"), record.hasHtml ? 1 : 0);
    table->SetField(QStringLiteral("ReturnReceipt"), record.returnReceipt ? 1 : 0);
    table->SetField(QStringLiteral("Recipients"), addressList(record.to));
    table->SetField(QStringLiteral("CC"), addressList(record.cc));
    table->SetField(QStringLiteral("Mail"), record.source.isNull() ? QByteArray("") : record.source);
    table->SetField(QStringLiteral("FilterMsg"), nonNull(record.filterMsg));
    return table->Post();
}

TStoreResult TServerDataModule::StoreIncomingRecord(const TMailRecord& record, const TMailFilterList& rules,
                                                    const QString& userName, const QString& uidl) const {
    TStoreResult result;
    std::optional<QSqlDatabase> db = MailDatabase();
    if (!db)
        return result;
    // Immediate: the inbox is read before the writes, and a deferred read lock could not be
    // upgraded once another process has written.
    MailStore::Transaction transaction(*db);
    const int inbox = GetInboxFolderId();
    if (inbox == -1)
        return result;
    const QString uid = NewGuidString();
    StoreAttachments(record, uid);
    result.mailId = StoreMail(StagingFolderId, record, uid);
    try {
        rules.ApplyAll(StagingFolderId);
    } catch (const StoreError& e) {
        // A refused rule statement changes nothing of its own; the message still goes to the
        // inbox. When the engine ended the whole transaction, nothing is stored.
        if (!inTransaction(*db))
            throw;
        result.ruleError = e.text();
    }
    ExecSql(QStringLiteral("update mail set ID_FOLDER=? where ID_FOLDER=?"), {inbox, StagingFolderId});
    if (!uidl.isNull())
        AddUidl(userName, uidl);
    transaction.commit();
    result.stored = true;
    return result;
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
