/*
 * Checks and records UID rows. The list filter reads all of a user's UIDLs once. The single checks
 * and inserts go through the caller's StatementCache on the caller's connection.
 */
#include "store/UidlRows.h"

#include "store/MailStore.h"
#include "store/StatementCache.h"
#include "uDataUtilities.h"

#include <QSet>
#include <QSqlQuery>

namespace UidlRows {

void DropKnownUidls(const QString& userName, QStringList& uidls) {
    if (uidls.isEmpty())
        return;
    std::optional<QSqlQuery> q = OpenSql(QStringLiteral("select UIDL from UID where UserName=?"), {userName});
    // Without a store the list stays whole.
    if (!q)
        return;
    QSet<QString> known;
    while (q->next())
        known.insert(q->value(0).toString());
    // Walking backwards keeps the indices of the entries not yet visited valid as others are
    // removed.
    for (qsizetype i = uidls.size() - 1; i >= 0; --i)
        if (known.contains(uidls.at(i)))
            uidls.removeAt(i);
}

bool IsUidlKnown(StatementCache& statements, const QSqlDatabase& db, TUidlScope scope, const QString& userName,
                 const QString& uidl) {
    // AnyUser ignores userName.
    if (scope == TUidlScope::AnyUser)
        return statements.firstValue(db, QStringLiteral("select 1 from UID where UIDL=? limit 1"), {uidl}).isValid();
    // The user name goes through MailStore::nonNull here as it does in RecordUidl, so a lookup
    // matches what was recorded.
    return statements
        .firstValue(db, QStringLiteral("select 1 from UID where UserName=? and UIDL=? limit 1"),
                    {MailStore::nonNull(userName), uidl})
        .isValid();
}

void RecordUidl(StatementCache& statements, const QSqlDatabase& db, const QString& userName, const QString& uidl) {
    statements.exec(db, QStringLiteral("insert or ignore into UID (UIDL, UserName) values (?,?)"),
                    {uidl, MailStore::nonNull(userName)});
}

}  // namespace UidlRows
