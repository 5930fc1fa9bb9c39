#include "store/FolderRows.h"

#include "store/MailStore.h"
#include "uDataUtilities.h"

#include <QSqlQuery>

namespace FolderRows {

namespace {

// Inbox to sent items (types 1 to 5) and the user's folders (9): never the root or the address book.
const QString kFilingTypes = QStringLiteral("((FOLDER_TYPE > 0 and FOLDER_TYPE < 6) or FOLDER_TYPE = 9)");

}  // namespace

std::optional<QList<TFolderRow>> LoadFolders() {
    std::optional<QSqlQuery> q = OpenSql(QStringLiteral("select ID, NAME, FOLDER_TYPE from Folder order by ID"));
    if (!q)
        return std::nullopt;
    QList<TFolderRow> rows;
    while (q->next())
        rows.append({q->value(0).toInt(), q->value(1).toString(), q->value(2).toInt()});
    return rows;
}

std::optional<QList<QSqlRecord>> LoadFilingFolders() {
    std::optional<QSqlQuery> q = OpenSql(QStringLiteral("select * from Folder where ") + kFilingTypes +
                                         QStringLiteral(" order by ID"));
    if (!q)
        return std::nullopt;
    QList<QSqlRecord> rows;
    while (q->next())
        rows.append(q->record());
    return rows;
}

bool IsFilingFolder(const QSqlDatabase& db, int folderId) {
    return MailStore::run(db, QStringLiteral("select 1 from Folder where ID=? and ") + kFilingTypes, {folderId}).next();
}

bool NameTaken(const QSqlDatabase& db, int parentId, const QString& name) {
    QSqlQuery q = MailStore::run(db, QStringLiteral("select count(*) from Folder where ID_PARENT=? and NAME=?"), {parentId, name});
    return q.next() && q.value(0).toInt() > 0;
}

qint32 AddUserFolder(const QSqlDatabase& db, int parentId, const QString& name) {
    return MailStore::run(db, QStringLiteral("insert into Folder (ID_PARENT, NAME, FOLDER_TYPE) values(?, ?, ?)"),
                          {parentId, name, int(folUser)})
        .lastInsertId()
        .toInt();
}

void RenameFolder(const QSqlDatabase& db, int folderId, const QString& name) {
    MailStore::run(db, QStringLiteral("update Folder set NAME=? where ID=?"), {name, folderId});
}

}  // namespace FolderRows
