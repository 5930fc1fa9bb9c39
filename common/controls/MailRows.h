#pragma once
// Reads the rows of a mail list statement into the list's table. The statement must return From,
// ID, Subject, ReceiveDate, CreateDate, DeleteDate, HasHtml, Attachements, ReadDate and
// ReturnReceipt; Priority, FolderName, ID_Folder and Color are read when present.
#include "MailRowTable.h"

#include <QString>
#include <QVariantList>
#include <vector>

// The statement that lists one folder's messages in ID order (the folder ID is bound).
QString FolderSql();

// Runs `sql` with `values` bound and adds every row it lists to `rows`. Returns false when there
// is no store (nothing is read); engine errors raise StoreError.
bool ReadMailRows(const QString& sql, const QVariantList& values, TMailRowTable& rows);

// Adds only the IDs of the rows `sql` lists, in its order, as pending rows; their values are left
// for FillMailRows. A list that shows its rows as they come into view waits for nothing more.
bool ReadMailIds(const QString& sql, const QVariantList& values, TMailRowTable& rows);

// Gives the rows `which` of `rows` their values from `rowsSql`, a list statement whose one
// parameter is a JSON array of IDs. A row whose message the statement no longer lists keeps only
// its ID (and the empty values).
void FillMailRows(const QString& rowsSql, TMailRowTable& rows, std::vector<quint32> which);
