// Storing a batch of received messages, through the rules or straight into a folder.
#include "store/ReceivedMailStore.h"

#include "core/KillPoint.h"
#include "core/NuvixError.h"
#include "store/AttachmentRows.h"
#include "store/FolderRows.h"
#include "store/MailRows.h"
#include "store/MailStore.h"
#include "uDataUtilities.h"
#include "store/uFilterUser.h"
#include "uWorkDirs.h"

#include <algorithm>

std::vector<TStoreResult> TReceivedMailStore::StoreReceivedBatch(const std::vector<TIncomingRecord>& mails,
                                                                 const TBatchTarget& target) const {
    std::vector<TStoreResult> results(mails.size());
    std::optional<QSqlDatabase> db = MailDatabase();
    if (!db || mails.empty())
        return results;
    // Immediate: the inbox is read before the writes, and a deferred read lock could not be
    // upgraded once another process has written.
    MailStore::Transaction transaction(*db);
    int inbox = 0;
    if (target.rules) {
        // On this thread's connection, inside the transaction.
        const std::optional<int> inboxId = FolderRows::FolderOfType(m_statements, *db, folInBox);
        if (!inboxId)
            return results;
        inbox = *inboxId;
    }
    const int folder = target.rules ? StagingFolderId : target.folderId;
    QStringList uids;  // of the messages written now
    for (size_t i = 0; i < mails.size(); ++i) {
        const QString& uidl = mails[i].uidl;
        // Another cycle (a second session of this user, another machine on a shared store) may
        // have stored this message since the known UIDLs were read: the write lock now decides.
        if (!uidl.isNull() && UidlRows::IsUidlKnown(m_statements, *db, target.uidlScope, target.userName, uidl)) {
            results[i].alreadyStored = true;
            continue;
        }
        const QString uid = NewGuidString();
        results[i].mailId = WriteRecord(*db, folder, *mails[i].record, uid);
        if (!uidl.isNull())
            UidlRows::RecordUidl(m_statements, *db, target.userName, uidl);
        uids << uid;
        KillPoint("in-transaction");
    }
    bool filled = false;
    if (!uids.isEmpty()) {
        if (target.rules) {
            // Each rule is one statement over the staging folder, acting on every message there
            // that meets its conditions: run once for the group, it does what it did for each alone.
            QString ruleError;
            try {
                target.rules->ApplyAll(*db, StagingFolderId);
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
            AttachmentRows::RemoveOrphans(m_statements, *db, uids);
            MailRows::MoveFolderContents(m_statements, *db, StagingFolderId, inbox);
        }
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
