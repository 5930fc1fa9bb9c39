#pragma once
// The server data module: the outbox as the tray sends it. Each message is rebuilt for sending
// with its attachment rows put back, and moves to the sent folder only once the server accepted
// it. Everything else the tray reads and writes is the store layer's (common/store).
#include <QString>
#include <memory>
#include <utility>
#include <vector>

class EmailBundle;

// The outgoing messages: bundle message i is the outbox message mailIds[i].
struct TOutboxBundle {
    std::unique_ptr<EmailBundle> bundle;
    std::vector<int> mailIds;
    // Outbox messages that could not be rebuilt (they stay in the outbox), with the reason.
    std::vector<std::pair<int, QString>> skipped;
};

class TServerDataModule {
public:
    // Every message of the first outbox in ID order, rebuilt for sending; nothing moves.
    TOutboxBundle BuildOutboxBundle() const;
    // Moves one message to the first sent folder (nothing without one) and signals the folder views.
    void MoveMailToSent(int mailId) const;
};
