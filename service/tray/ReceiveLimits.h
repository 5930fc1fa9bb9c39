#pragma once
// The limits of one POP3 download, from the settings key \Software\Morvane\Nuvix\Receive:
// "MaxMessageSizeMB" (a larger message stays on the server and is reported; 100 when unset,
// 0 or less: no limit), "StallSeconds" (a server that sends nothing worth the name for this
// long is given up, and an SMTP server gets as long for a reply; 60 when unset),
// "UnsizedKBPerSecond" (a listing, or a message whose size the server did not give, must come
// whole within the time its limit takes at this rate, plus the stall time; 256 when unset) and
// "StoreWaitSeconds" (how long the cycle waits for a store another program keeps locked before
// it gives up what it was doing for this cycle; 30 when unset). A value of the wrong type counts
// as unset.
#include <QtGlobal>

struct TReceiveLimits {
    static constexpr int DefaultStoreWaitSeconds = 30;

    qint64 maxMessageBytes = 0;  // 0: no limit
    int stallSeconds = 0;
    qint64 unsizedBytesPerSecond = 0;
    int storeWaitSeconds = DefaultStoreWaitSeconds;
};

TReceiveLimits GetReceiveLimits();
