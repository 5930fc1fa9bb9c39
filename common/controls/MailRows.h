#pragma once
// Reads the rows of a mail list statement into node records. The statement must return From, ID,
// Subject, ReceiveDate, CreateDate, DeleteDate, HasHtml, Attachements, ReadDate and
// ReturnReceipt; Priority, FolderName, ID_Folder and Color are read when present.
#include "MailNodeData.h"

#include <QString>
#include <vector>

// The statement that lists one folder's messages in ID order (the folder ID is bound).
QString FolderSql();

// Runs `sql` with `values` bound, reads every row and finishes the query. Returns false when there
// is no store (nothing is read); engine errors raise StoreError.
bool ReadMailRows(const QString& sql, const QVariantList& values, std::vector<TMailNodeData>& rows);

// Reads only the IDs of the rows `sql` lists, in its order; the other fields are left for
// FillMailRows. A list that shows its rows as they come into view waits for nothing more.
bool ReadMailIds(const QString& sql, const QVariantList& values, std::vector<TMailNodeData>& rows);

// Fills `rows` from `rowsSql`, a list statement whose one parameter is a JSON array of IDs. A row
// whose message the statement no longer lists keeps only its ID.
void FillMailRows(const QString& rowsSql, std::vector<TMailNodeData*> rows);
