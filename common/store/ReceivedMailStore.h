#pragma once
// Storing received and imported messages: each message's attachment rows and its Mail row under
// a new store-unique UID, and the record of its UIDL. The mail import stores straight into a
// folder through it; the tray program's data module builds on it to store through the rules.
// The statements are prepared once on this thread's store connection and kept.
#include "TextBlockTurner.h"
#include "store/MailRecord.h"
#include "store/StatementCache.h"

#include <QSqlDatabase>
#include <QString>

class EmailObject;

class TReceivedMailStore {
public:
    // Stores a message straight into a folder, without rules (the mail import program): its
    // attachment rows, its Mail row under a new UID and, when `uidl` is not null, the UIDL record
    // commit together. The new message's ID; 0 when there is no store.
    qint64 StoreMail(int folderId, EmailObject& email, const QString& userName = {}, const QString& uidl = {}) const;
    qint64 StoreRecordInFolder(int folderId, const TMailRecord& record, const QString& userName,
                               const QString& uidl) const;
    // Appends one Mail row for the record under the given store-unique UID; its ID.
    qint64 StoreMail(int folderId, const TMailRecord& record, const QString& uid) const;
    // Records the UIDL as downloaded for the user name.
    void AddUidl(const QString& userName, const QString& uidl) const;
    // Returns once the blocks of text signatures filled by the messages stored are turned.
    void WaitForTurns() const { m_turner.Wait(); }

protected:
    // The steps of storing, within the caller's transaction on `db`.
    // The record's attachment rows and its Mail row in the folder under `uid`; the row's ID.
    qint64 WriteRecord(const QSqlDatabase& db, int folderId, const TMailRecord& record, const QString& uid) const;
    void WriteUidl(const QSqlDatabase& db, const QString& userName, const QString& uidl) const;
    // Whether the messages written from ID `first` on (rules' copies included) filled a block of
    // text signatures.
    bool FilledABlock(const QSqlDatabase& db, qint64 first) const;
    // After the commit of messages that filled a block: the block is turned into slices on a
    // thread of its own.
    void TurnFilledBlocks() const;
    StatementCache& Statements() const { return m_statements; }

private:
    mutable StatementCache m_statements;
    mutable TextBlockTurner m_turner;
};
