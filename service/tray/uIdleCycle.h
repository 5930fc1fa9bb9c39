#pragma once
// The cycle the tray program runs until the mail sessions are wired in: no automatic cycle, and
// a cycle that sends and receives nothing.
#include "ISendReceiveCycle.h"

class TIdleCycle : public ISendReceiveCycle {
public:
    using ISendReceiveCycle::ISendReceiveCycle;
    qint64 SendReceiveInterval() override { return 0; }
    bool AutoSendReceive() override { return false; }
    int UnreadCount() override { return 0; }
    bool Prepare(CycleKind) override { return true; }
    void SendOutbox() override {}
    bool ReceiveAllAccounts() override { return false; }
    void Cancel() override {}
};
