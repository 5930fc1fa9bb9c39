#pragma once
// Record IDs of the address book: the next key for a new row of Contacts, drawn from the counter
// in RecordIDS and raised above every key in use (another program may have added rows without
// counting). Runs inside the caller's write transaction, which then adds the row.
#include <QSqlDatabase>

qint64 DrawContactRecordId(const QSqlDatabase& db);
