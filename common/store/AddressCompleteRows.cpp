/*
 * Reads and rewrites the AddressComplete table that the editor's completion works from.
 * RefillFromContacts rebuilds it from Contacts inside one transaction. CompletionNames lists the
 * AutoCompleteName column, and RowsNamed looks up the rows of one exact name. Both readers go in
 * rowid order, so the order of the refill's inserts is the order a person sees, and both return an
 * empty list when the query cannot be opened.
 */
#include "store/AddressCompleteRows.h"

#include "store/MailStore.h"
#include "uDataUtilities.h"

namespace AddressCompleteRows {

void RefillFromContacts() {
    std::optional<QSqlDatabase> db = MailDatabase();
    if (!db)
        return;
    // Two editors starting together must not see the table empty or doubled.
    MailStore::Transaction t(*db);
    // The display name is first and last name joined by a space, then trimmed. A contact with only
    // a last name gives "Smith", and one with neither gives '', which the first insert leaves out.
    const QString name = QStringLiteral("trim(coalesce(FirstName,'') || ' ' || coalesce(LastName,''))");
    MailStore::run(*db, QStringLiteral("delete from AddressComplete"));
    // First pass: one row for each contact that has both an address and a non-empty name, keyed by
    // that name. These rows are inserted before the second pass, so every name precedes every
    // address in rowid order.
    MailStore::run(*db, QStringLiteral("insert into AddressComplete (AutoCompleteName, RealName, EMail) "
                                       "select %1, %1, EMail from Contacts where EMail is not null and %1<>'' "
                                       "order by RecordID")
                            .arg(name));
    // Second pass: one row for every contact with an address, keyed by the address itself.
    // RealName is '' here when the contact has no name.
    MailStore::run(*db, QStringLiteral("insert into AddressComplete (AutoCompleteName, RealName, EMail) "
                                       "select EMail, %1, EMail from Contacts where EMail is not null "
                                       "order by RecordID")
                            .arg(name));
    t.commit();
}

QStringList CompletionNames() {
    QStringList names;
    std::optional<QSqlQuery> q = OpenSql(QStringLiteral("select AutoCompleteName from AddressComplete order by rowid"));
    while (q && q->next())
        names << q->value(0).toString();
    return names;
}

QList<TCompletionRow> RowsNamed(const QString& typed) {
    QList<TCompletionRow> rows;
    std::optional<QSqlQuery> q = OpenSql(QStringLiteral("select coalesce(RealName,''), EMail from AddressComplete "
                                                        "where AutoCompleteName=? order by rowid"),
                                         {typed});
    while (q && q->next())
        rows.append({q->value(0).toString(), q->value(1).toString()});
    return rows;
}

}  // namespace AddressCompleteRows
