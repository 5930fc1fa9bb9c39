#pragma once
// The AddressComplete rows the editor completes typed addresses from: refilled from the contacts
// when a message is composed, listed while a person types, looked up when the message goes.
#include <QList>
#include <QString>
#include <QStringList>

struct TCompletionRow {
    QString RealName;  // '' when the contact has no name
    QString EMail;
};

namespace AddressCompleteRows {

// Refills the table from Contacts in one transaction: each contact with an address once by its
// name (when it has one) and once by its address, both with its name as the display name.
void RefillFromContacts();
// The names to complete from (AutoCompleteName), in table order.
QStringList CompletionNames();
// The rows whose AutoCompleteName is exactly `typed` (no wildcards), in table order.
QList<TCompletionRow> RowsNamed(const QString& typed);

}  // namespace AddressCompleteRows
