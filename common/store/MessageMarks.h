#pragma once
// The marks a person sets on stored messages: read or unread, and a colour. Each call writes in
// one transaction (inside the caller's, when there is one) and answers the IDs it changed: a
// message deleted elsewhere meanwhile is not among them.
#include <QList>
#include <QSqlDatabase>

namespace MessageMarks {

// Read: ReadDate becomes now (one moment for all); unread: ReadDate becomes NULL.
QList<qint32> SetRead(const QList<qint32>& ids, bool read);
// The colour mark; 0 is none.
QList<qint32> SetColor(const QList<qint32>& ids, quint32 color);
// The same marks on every message of the folders (a folder's tree), in one transaction on `db`.
void SetReadInFolders(const QSqlDatabase& db, const QList<int>& folderIds, bool read);
void SetColorInFolders(const QSqlDatabase& db, const QList<int>& folderIds, quint32 color);

}  // namespace MessageMarks
