#pragma once
// The mail store's tables: the schema script that makes version 1 and one upgrade script for
// each later version, run in order by the store's migration.
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace MailSchema {

inline constexpr int Version = 12;

// The scripts in version order (resource paths): the one at index n makes version n + 1.
QStringList Scripts();
// Creates the mail store in `storeDir` when it has none, or brings an older one to Version in
// place; true when it created one. Raises StoreError on failure.
bool CreateOrUpgrade(const QString& storeDir);
// Whether the store keeps the signatures of the message texts (table MailTextSig, version 3).
bool HasTextSignatures(const QSqlDatabase& db);
// Whether the store keeps the upper-cased copies the search and the rules read and the signature
// slices (tables MailSearchHeader, MailSearchBody and MailTextSlice, version 4, and
// ContactSearchAddress, version 5).
bool HasSearchText(const QSqlDatabase& db);
// What the store keeps for the search, asked in one statement (a search asks at every run): the
// copies and slices (HasSearchText), the words of the full blocks' texts (MailTextWords, version
// 6) and those of their subjects (MailSubjectWords, version 11).
struct SearchTables {
    bool copies = false;
    bool textWords = false;
    bool subjectWords = false;
};
SearchTables SearchTablesOf(const QSqlDatabase& db);

}  // namespace MailSchema
