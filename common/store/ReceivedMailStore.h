#pragma once
// Storing received and imported messages: each message's attachment rows and its Mail row under
// a new store-unique UID, and the record of its UIDL. The tray stores what it downloads through
// the rules, the mail import straight into a folder, both through StoreReceivedBatch. The
// statements are prepared once on this thread's store connection and kept.
#include "store/TextBlockTurner.h"
#include "store/MailRecord.h"
#include "store/StatementCache.h"
#include "store/UidlRows.h"

#include <QSqlDatabase>
#include <QString>

class TMailFilterList;

// What storing one received message did.
struct TStoreResult {
    // False when the store has no inbox (or no store): nothing was stored and no UIDL recorded,
    // so the message must stay on the server.
    bool stored = false;
    // True when the UIDL was already recorded (another cycle stored the message): nothing was
    // written; the message counts as stored, but not as new.
    bool alreadyStored = false;
    qint64 mailId = 0;
    // The error of a rule that failed; the message reached the inbox all the same.
    QString ruleError;
};

// One received message to store, and its UIDL (null: none is recorded, none is looked for).
struct TIncomingRecord {
    const TMailRecord* record = nullptr;
    QString uidl;
};

// Where a batch goes. With rules (the cycle): into the staging folder, where the rules run, and
// what they leave on into the inbox; without (the mail import): straight into `folderId`.
struct TBatchTarget {
    const TMailFilterList* rules = nullptr;
    int folderId = 0;
    // Which UIDL records make a message known (it is then not stored again), and the user name
    // new records are made for.
    TUidlScope uidlScope = TUidlScope::User;
    QString userName;
};

class TReceivedMailStore {
public:
    // Stores the messages in one transaction (one commit for all: they are stored together or not
    // at all): each one's attachment rows, its Mail row under a new UID and, when it has a UIDL,
    // its UID record; a message whose UIDL is known already is left out (the write lock decides
    // between two cycles). With rules, each rule runs once over the group. One result per
    // message, in order.
    std::vector<TStoreResult> StoreReceivedBatch(const std::vector<TIncomingRecord>& mails,
                                                 const TBatchTarget& target) const;
    // Returns once the blocks of text signatures filled by the messages stored are turned.
    void WaitForTurns() const { m_turner.Wait(); }

private:
    // The steps of storing, within the caller's transaction on `db`.
    // The record's attachment rows and its Mail row in the folder under `uid`; the row's ID.
    qint64 WriteRecord(const QSqlDatabase& db, int folderId, const TMailRecord& record, const QString& uid) const;
    // Whether the messages written from ID `first` on (rules' copies included) filled a block of
    // text signatures.
    bool FilledABlock(const QSqlDatabase& db, qint64 first) const;
    // After the commit of messages that filled a block: the block is turned into slices on a
    // thread of its own.
    void TurnFilledBlocks() const;

    mutable StatementCache m_statements;
    mutable TextBlockTurner m_turner;
};
