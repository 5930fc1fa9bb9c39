#pragma once
// The Contacts rows as the address picker lists them (names and address, filtered by what a
// person types) and as the editor adds an address it sends to. The address book itself (cards,
// editing, record IDs) is common/contacts.
#include <QList>
#include <QString>
#include <optional>

struct TContactRow {
    QString FirstName;
    QString LastName;
    QString EMail;
};

// What was typed into the picker's boxes; a blank text filters nothing.
struct TContactFilter {
    QString FirstName;
    QString LastName;
    QString EMail;
};

namespace ContactRows {

// The contacts whose fields begin with the typed texts, letter case ignored beyond ASCII too (both
// sides go through the one case mapping); a contact without that field stays listed. In the order
// stored (by RecordID); nullopt without a store.
std::optional<QList<TContactRow>> FindContacts(const TContactFilter& filter);
// Adds a contact of resource 1 holding only this address, with the next record ID, unless one
// holds it already (ignoring case).
void AddAddressOnly(const QString& address);

}  // namespace ContactRows
