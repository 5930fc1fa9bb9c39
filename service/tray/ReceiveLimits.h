#pragma once
// The limits of one POP3 download, from the settings key \Software\Morvane\Nuvix\Receive:
// "MaxMessageSizeMB" (a larger message stays on the server and is reported; 100 when unset,
// 0 or less: no limit), "StallSeconds" (a server that sends nothing worth the name for this
// long is given up; 60 when unset) and "StoreWaitSeconds" (how long storing waits for a store
// another program keeps locked before the account is given up for this cycle; 30 when unset).
// A value of the wrong type counts as unset.
#include <QtGlobal>

struct TReceiveLimits {
    static constexpr int DefaultStoreWaitSeconds = 30;

    qint64 maxMessageBytes = 0;  // 0: no limit
    int stallSeconds = 0;
    int storeWaitSeconds = DefaultStoreWaitSeconds;
};

TReceiveLimits GetReceiveLimits();
