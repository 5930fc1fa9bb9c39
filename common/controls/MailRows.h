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
