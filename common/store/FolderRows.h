#pragma once
// The Folder rows as the windows list, pick, add and rename them: the status list of the root
// page, the folder pickers (the folders a message can be filed in) and the folder menu's add and
// rename. Moving, deleting and walking a folder's subtree stay with the folder commands.
#include <QList>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>
#include <optional>

struct TFolderRow {
    qint32 ID = 0;
    QString Name;
    int FolderType = 0;
};

namespace FolderRows {

// Every folder in the order made (by ID); nullopt without a store.
std::optional<QList<TFolderRow>> LoadFolders();
// The folders a message can be filed in (inbox, outbox, drafts, deleted and sent items, the
// user's folders) by ID, each row whole as a folder tree binds it; nullopt without a store.
std::optional<QList<QSqlRecord>> LoadFilingFolders();
// Whether the folder still is one a message can be filed in (another program may have deleted it).
bool IsFilingFolder(const QSqlDatabase& db, int folderId);
// Whether a folder under `parentId` has exactly that name.
bool NameTaken(const QSqlDatabase& db, int parentId, const QString& name);
// A new user folder under `parentId`, stored with the name as typed; its ID.
qint32 AddUserFolder(const QSqlDatabase& db, int parentId, const QString& name);
void RenameFolder(const QSqlDatabase& db, int folderId, const QString& name);

}  // namespace FolderRows
