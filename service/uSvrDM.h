#pragma once
// The tray program's store operations: the cycle's settings, the record of POP3 messages already
// downloaded, storing received messages through the rules and the outbox. Every operation makes
// its own queries on this thread's store connection.
#include "store/MailRows.h"
#include "store/ReceivedMailStore.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <utility>
#include <vector>

class EmailBundle;
class EmailObject;
class TMailFilterList;

// The outgoing messages: bundle message i is the outbox message mailIds[i]. Each moves to the
// sent folder (MoveMailToSent) only once the server has accepted it.
struct TOutboxBundle {
    std::unique_ptr<EmailBundle> bundle;
    std::vector<int> mailIds;
    // Outbox messages that could not be rebuilt (they stay in the outbox), with the reason.
    std::vector<std::pair<int, QString>> skipped;
};

class TServerDataModule : public TReceivedMailStore {
public:
    bool GetAutoSendReceive() const;
    int GetSendReceiveInterval() const;  // milliseconds; one hour without a setting
    int GetInboxFolderId() const;   // the first inbox, -1 when none
    int GetOutboxFolderId() const;  // the first outbox, -1 when none
    int GetSentFolderId() const;    // the first sent folder, -1 when none
    int GetUnreadCount() const;     // unread messages in every folder
    // How many POP3 accounts, active or not, log in with that user name (they share UIDLs).
    int CountPop3AccountsOfUser(const QString& userName) const;

    // Removes from the server's list the UIDLs already recorded for the user name.
    void DropKnownUidls(const QString& userName, QStringList& uidls) const;

    // Stores one received message in one transaction: its attachment rows, its Mail row in the
    // staging folder, the rules run there, the move of what is left into the inbox and (when
    // `uidl` is not null) the UIDL record commit together or not at all.
    TStoreResult StoreIncomingRecord(const TMailRecord& record, const TMailFilterList& rules,
                                     const QString& userName, const QString& uidl) const;
    // The same for several messages in one transaction (one commit for all: they are stored
    // together or not at all); the rules run once over the group. One result per message, in order.
    std::vector<TStoreResult> StoreIncomingRecords(const std::vector<TIncomingRecord>& mails,
                                                   const TMailFilterList& rules, const QString& userName) const;

    // Every outbox message rebuilt for sending, its attachment rows put back; nothing moves.
    TOutboxBundle BuildOutboxBundle() const;
    // Every outbox message in ID order, with its attachment rows; nothing when there is no
    // outbox. Messages stay in the outbox until MoveMailToSent.
    std::vector<TOutboxRow> LoadOutboxRows() const;
    // Moves one message to the sent folder (nothing without one) and signals the folder views.
    void MoveMailToSent(int mailId) const;
};
