#pragma once
// The UID rows: one per POP3 message already downloaded (UserName: the account's login name) and
// one per imported message that had a UIDL (UserName empty). Never pruned. UIDLs match exactly:
// they may hold "%", "_" and quotes.
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

class StatementCache;

// Which records count when asking whether a message is known: those of the user name (the
// cycle: accounts that log in alike share them), or any record at all (the mail import, which
// skips a message whatever account recorded it).
enum class TUidlScope { User, AnyUser };

namespace UidlRows {

// Removes from the server's list the UIDLs already recorded for the user name; what remains keeps
// the server's order.
void DropKnownUidls(const QString& userName, QStringList& uidls);
// Whether the UIDL is recorded in that scope, read on `db` inside the caller's transaction: the
// write lock then decides between two cycles storing the same message.
bool IsUidlKnown(StatementCache& statements, const QSqlDatabase& db, TUidlScope scope, const QString& userName,
                 const QString& uidl);
// Records the UIDL as downloaded for the user name (a record that exists already stays alone).
void RecordUidl(StatementCache& statements, const QSqlDatabase& db, const QString& userName, const QString& uidl);

}  // namespace UidlRows
