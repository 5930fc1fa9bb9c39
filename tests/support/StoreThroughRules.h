#pragma once
// A received message stored as the tray stores a batch: through the rules, its UIDL (when not
// null) recorded for the user name, in a batch of its own.
#include "store/ReceivedMailStore.h"
#include "store/uFilterUser.h"

inline TStoreResult StoreThroughRules(const TReceivedMailStore& store, const TMailRecord& record,
                                      const TMailFilterList& rules, const QString& userName, const QString& uidl) {
    return store.StoreReceivedBatch({{&record, uidl}}, {&rules, 0, TUidlScope::User, userName}).front();
}
