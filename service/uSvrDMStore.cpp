// Storing received messages through the rules.
#include "uSvrDM.h"

TStoreResult TServerDataModule::StoreIncomingRecord(const TMailRecord& record, const TMailFilterList& rules,
                                                    const QString& userName, const QString& uidl) const {
    // Stores one message by wrapping it with its UIDL as a one-element batch; the batch yields one
    // result per record, so front() is this message's result.
    return StoreIncomingRecords({{&record, uidl}}, rules, userName).front();
}

std::vector<TStoreResult> TServerDataModule::StoreIncomingRecords(const std::vector<TIncomingRecord>& mails,
                                                                  const TMailFilterList& rules,
                                                                  const QString& userName) const {
    // The rules go in with the user's UIDL scope and the user name, so each record in the batch is
    // stored through the same path.
    return StoreReceivedBatch(mails, {&rules, 0, TUidlScope::User, userName});
}
