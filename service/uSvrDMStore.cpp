// Storing received messages through the rules, and reading the outbox back.
#include "uSvrDM.h"

#include "core/KillPoint.h"
#include "core/NuvixError.h"
#include "store/AttachmentRows.h"
#include "store/MailStore.h"
#include "uDataUtilities.h"
#include "uFilterUser.h"
#include "uWorkDirs.h"

#include <QSqlQuery>
#include <algorithm>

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
    const QVariant inboxValue = Statements().firstValue(
        *db, QStringLiteral("select ID from Folder where FOLDER_TYPE=? order by ID"), {int(folInBox)});
    if (!inboxValue.isValid() || inboxValue.isNull())
        return results;
    const int inbox = inboxValue.toInt();
    QStringList uids;  // of the messages written now
    bool filled = false;
    for (size_t i = 0; i < mails.size(); ++i) {
        const QString& uidl = mails[i].uidl;
        // Another cycle (a second session of this user, another machine on a shared store) may
        // have stored this message since the known UIDLs were read: the write lock now decides.
        if (!uidl.isNull() &&
            Statements().firstValue(*db, QStringLiteral("select 1 from UID where UserName=? and UIDL=? limit 1"),
                                    {MailStore::nonNull(userName), uidl})
                .isValid()) {
            results[i].alreadyStored = true;
            continue;
        }
        const QString uid = NewGuidString();
        results[i].mailId = WriteRecord(*db, StagingFolderId, *mails[i].record, uid);
        if (!uidl.isNull())
            WriteUidl(*db, userName, uidl);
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
        AttachmentRows::RemoveOrphans(Statements(), *db, uids);
        Statements().exec(*db, QStringLiteral("update mail set ID_FOLDER=? where ID_FOLDER=?"), {inbox, StagingFolderId});
        const auto written = std::find_if(results.begin(), results.end(), [](const TStoreResult& r) { return r.mailId > 0; });
        filled = FilledABlock(*db, written == results.end() ? 0 : written->mailId);
    }
    transaction.commit();
    if (filled)
        TurnFilledBlocks();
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
    const MailStore::ReadSnapshot snapshot(*db);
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
    return rows;
}
