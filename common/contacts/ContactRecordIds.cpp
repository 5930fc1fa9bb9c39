/*
 * Draws the next Contacts key: one more than the larger of the RecordIDS counter and the highest
 * RecordID in Contacts, then stores it back as the counter.
 */
#include "ContactRecordIds.h"

#include "store/MailStore.h"

#include <QSqlQuery>
#include <QVariant>
#include <algorithm>

qint64 DrawContactRecordId(const QSqlDatabase& db) {
    QSqlQuery counter = MailStore::run(db, QStringLiteral("select ContactID from RecordIDS"));
    const bool hasRow = counter.next();
    const qint64 counted = hasRow ? counter.value(0).toLongLong() : 0;
    counter.finish();
    // A key another program took without counting it up must not be handed out again.
    QSqlQuery top = MailStore::run(db, QStringLiteral("select coalesce(max(RecordID),0) from Contacts"));
    // Example: counter 10, highest key 14 gives 15, and 15 becomes the counter; with no counter
    // row and an empty table the first key is 1.
    const qint64 next = std::max(counted, top.next() ? top.value(0).toLongLong() : 0) + 1;
    top.finish();
    // Without a counter row the first draw creates it.
    if (hasRow)
        MailStore::run(db, QStringLiteral("update RecordIDS set ContactID=?"), {next});
    else
        MailStore::run(db, QStringLiteral("insert into RecordIDS (ContactID) values (?)"), {next});
    return next;
}
