#pragma once
// Reads the rows of a mail list statement into the list's table, through the store layer's
// reading of the list's rows (MailListRows): MailListRows::FolderSql for a folder, a search's
// statement for its results.
#include "MailRowTable.h"

#include <QString>
#include <QVariantList>
#include <vector>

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
