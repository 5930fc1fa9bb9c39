#pragma once
// The Folder rows: the system folders by type, the tree the folder browser shows and walks, the
// status list of the root page, the folder pickers (the folders a message can be filed in), and
// the folder menu's add, rename, move and delete. The walks up and down the tree keep a set of
// folders already visited: a store whose parents form a cycle would otherwise never end.
#include "uDataUtilities.h"

#include <QList>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>
#include <optional>

class StatementCache;

struct TFolderRow {
    qint32 ID = 0;
    QString Name;
    int FolderType = 0;
};

namespace FolderRows {

// The first folder of the type (the lowest ID): every lookup of a system folder goes through it,
// so the folder the editor and the receipts store into is the one the cycle sends from. `none`
// when the store holds no such folder (or there is no store); each caller keeps its own answer.
int FolderOfType(TFolderType type, int none);
// The same on `db`, inside the caller's transaction, through a writer's kept statements; nullopt
// when there is no such folder.
std::optional<int> FolderOfType(StatementCache& statements, const QSqlDatabase& db, TFolderType type);

// Every folder in the order made (by ID); nullopt without a store.
std::optional<QList<TFolderRow>> LoadFolders();
// The folders right under `parentId` in the order made.
QList<TFolderRow> ChildFolders(const QSqlDatabase& db, int parentId);
// The folders a message can be filed in (inbox, outbox, drafts, deleted and sent items, the
// user's folders) by ID, each row whole as a folder tree binds it; nullopt without a store.
std::optional<QList<QSqlRecord>> LoadFilingFolders();
// Whether the folder still is one a message can be filed in (another program may have deleted it).
bool IsFilingFolder(const QSqlDatabase& db, int folderId);

int ParentFolderId(const QSqlDatabase& db, int folderId);  // -1 when no such row
bool IsDeletedFolder(const QSqlDatabase& db, int folderId);
// Whether the folder lies somewhere below a Deleted folder.
bool IsInDeletedFolder(const QSqlDatabase& db, int folderId);
// The IDs of the folder's subfolders, in pre-order, appended to `list`.
void CollectSubfolderIds(const QSqlDatabase& db, int folderId, QStringList& list);
// The folder's subtree in pre-order, then the folder itself.
QList<int> FolderTree(const QSqlDatabase& db, int folderId);

// Whether a folder under `parentId` has exactly that name.
bool NameTaken(const QSqlDatabase& db, int parentId, const QString& name);
// A new user folder under `parentId`, stored with the name as typed; its ID.
qint32 AddUserFolder(const QSqlDatabase& db, int parentId, const QString& name);
// The first folder whose name equals `name` ignoring case (beyond ASCII too); a new top-level
// user folder of that name when there is none, in one transaction, so two importers never both
// make it. -1 when there is no store.
int FolderIdByNameOrNew(const QString& name);
void RenameFolder(const QSqlDatabase& db, int folderId, const QString& name);
// Moves the folder under the first Deleted folder; nothing without one.
void MoveFolderToDeleted(const QSqlDatabase& db, int folderId);
// Moves the folder under the target; false (nothing moves) when the target is the folder or lies
// below it, which would cut the subtree off.
bool MoveFolderUnder(const QSqlDatabase& db, int folderId, int targetId);
// Removes the folder, its subfolders and their messages in one transaction; attachment rows go
// with the last message that refers to them, a copy elsewhere keeps them.
void PurgeFolder(const QSqlDatabase& db, int folderId);

}  // namespace FolderRows
