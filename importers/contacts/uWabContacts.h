#pragma once
// The address book side of the contacts import: the address book files to read, the name and
// text of each property of an entry, and the mapping of named properties onto a new contact.
#include "WabSource.h"
#include "store/uContacts.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// One property of an address book entry: its name and its value as text; a date property also
// keeps its date, so dates reach the contact as dates and never through locale text.
struct TContactItem {
    QString Name;
    QString Value;
    std::optional<QDateTime> Date;
    // The value is a text of the address book (not a number, a date or an unreadable type), so
    // "[Unknown type 1F]" never becomes a contact's name.
    bool IsText = true;
};
// The properties of one entry, in the order the address book gives them.
using TContact = std::vector<TContactItem>;

// The property's published name without its PR_ prefix, looked up by property ID; "[<ID>]" in
// upper-case hexadecimal when the table has none.
QString PropTagName(const TWabProperty& property);
// The property's value as text, by its type.
QString PropValueText(const TWabProperty& property);
// A PT_SYSTIME value in local time; invalid for a value outside the dates a clock can show.
QDateTime FileTimeToLocal(quint64 fileTime);
TContact ContactFromProperties(const std::vector<TWabProperty>& properties);

// Copies one named property into the matching field of the contact; DISPLAY_NAME goes to
// `displayName` instead. Any other name, and a value that is no text (no date for the two date
// fields), changes nothing; a later property overwrites.
void MapWabProperty(TContactRecord& contact, const TContactItem& item, QString& displayName);

// The address book files to read: the empty name (the default address book) first, then the
// default value of every "WAB File Name" key of the current user's settings.
QStringList GetWabFileList();
