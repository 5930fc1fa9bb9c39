/*
 * Queries and extends the Contacts table for the address picker and the editor. FindContacts
 * builds its where clause from the non-blank filter texts, binding one value per text in the same
 * order as its conditions. AddAddressOnly checks for the address and inserts it inside one
 * transaction, drawing the new record ID on that same connection.
 */
#include "store/ContactRows.h"

#include "ContactRecordIds.h"
#include "StrMan.h"
#include "store/MailStore.h"
#include "uDataUtilities.h"

#include <QSqlQuery>

namespace ContactRows {

std::optional<QList<TContactRow>> FindContacts(const TContactFilter& filter) {
    const std::pair<const QString*, const char*> typedTexts[] = {
        {&filter.EMail, "EMail"}, {&filter.FirstName, "FirstName"}, {&filter.LastName, "LastName"}};
    QString where;
    QVariantList values;
    // Each non-blank text adds "(upper(col) like ? || '%' or col is null)", joined by "and". For
    // example, EMail "bo" plus LastName "k" gives two such groups, bound "BO" and then "K". A text
    // of only spaces counts as blank, but a non-blank text is bound untrimmed.
    for (const auto& [text, column] : typedTexts) {
        if (text->trimmed().isEmpty())
            continue;
        QString typed = *text;
        // The typed side is upper-cased here by StringManager; the column side is upper-cased by
        // SQL upper() in the statement.
        StringManager.UpperCaseText(typed);
        const QString c = QString::fromLatin1(column);
        where += (where.isEmpty() ? QStringLiteral(" where (") : QStringLiteral(" and (")) + QStringLiteral("upper(") + c +
                 QStringLiteral(") like ? || '%' or ") + c + QStringLiteral(" is null)");
        values.append(typed);
    }
    std::optional<QSqlQuery> q =
        OpenSql(QStringLiteral("select FirstName, LastName, EMail from Contacts") + where + QStringLiteral(" order by RecordID"),
                values);
    if (!q)
        return std::nullopt;
    QList<TContactRow> rows;
    while (q->next())
        rows.append({q->value(0).toString(), q->value(1).toString(), q->value(2).toString()});
    return rows;
}

void AddAddressOnly(const QString& address) {
    std::optional<QSqlDatabase> db = MailDatabase();
    if (!db)
        return;
    MailStore::Transaction t(*db);
    // The completion table is refilled only when a message is composed, so the same new address
    // typed into To and Cc, or sent twice, must not make two contacts.
    QSqlQuery known = MailStore::run(*db, QStringLiteral("select 1 from Contacts where upper(EMail)=upper(?)"), {address});
    // The address is already known, so this returns before commit and nothing is written.
    if (known.next())
        return;
    // The select is finished before the next statements run on the same connection.
    known.finish();
    // The record ID is drawn inside the transaction that also does the check and the insert.
    const qint64 id = DrawContactRecordId(*db);
    MailStore::run(*db, QStringLiteral("insert into Contacts (RecordID, ResourceID, EMail) values (?, 1, ?)"), {id, address});
    t.commit();
}

}  // namespace ContactRows
