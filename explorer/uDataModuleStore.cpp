// The store operations behind the folder commands. The parent walks and subtree walks keep a set
// of folders already visited: a store whose parents form a cycle would otherwise never end.
#include "uDataModule.h"

#include "core/Clock.h"
#include "store/DayNumbers.h"
#include "store/AttachmentRows.h"
#include "store/MailStore.h"
#include "uDataUtilities.h"
#include "uNotify.h"

#include <QSet>

namespace {

// Gives the direct children of folderId in ascending ID order. An unknown or childless folder
// gives an empty list.
QList<int> ChildFolderIds(const QSqlDatabase& db, int folderId) {
    QList<int> ids;
    QSqlQuery q = MailStore::run(db, QStringLiteral("select ID from folder where ID_PARENT=? order by ID"), {folderId});
    while (q.next())
        ids.append(q.value(0).toInt());
    q.finish();  // a level's query ends before the next level's starts
    return ids;
}

// Works depth-first: each child is listed, then its own subtree, before the next sibling. A child
// already in visited is skipped together with its subtree, so a cycle, or a folder reachable
// twice, is listed only once.
void CollectInto(const QSqlDatabase& db, int folderId, QStringList& list, QSet<int>& visited) {
    for (int child : ChildFolderIds(db, folderId)) {
        if (visited.contains(child))
            continue;
        visited.insert(child);
        list.append(QString::number(child));
        CollectInto(db, child, list, visited);
    }
}

// The folder's subtree in pre-order, then the folder itself.
QList<int> FolderTree(const QSqlDatabase& db, int folderId) {
    // Example: folder 5 with children 7 and 8, and 9 under 7, gives 7, 9, 8, then 5. The IDs pass
    // through text because CollectSubfolderIds fills a string list.
    QStringList list;
    TSxPermanentDataModule::CollectSubfolderIds(db, folderId, list);
    QList<int> ids;
    for (const QString& id : std::as_const(list))
        ids.append(id.toInt());
    ids.append(folderId);
    return ids;
}

// The tree is read before the transaction starts. The folder ID is appended as the last bound
// value of each run, so the last placeholder in sql must be the folder's.
void UpdateFolderTree(const QSqlDatabase& db, int folderId, const QString& sql, const QVariantList& values) {
    const QList<int> ids = FolderTree(db, folderId);
    MailStore::Transaction t(db);
    for (int id : ids)
        MailStore::run(db, sql, QVariantList(values) << id);
    t.commit();
}

}  // namespace

int TSxPermanentDataModule::GetParentFolderId(const QSqlDatabase& db, int folderId) {
    QSqlQuery q = MailStore::run(db, QStringLiteral("select ID_PARENT from folder where ID=?"), {folderId});
    // Gives -1 when the folder has no row.
    return q.next() ? q.value(0).toInt() : -1;
}

bool TSxPermanentDataModule::IsDeletedFolder(const QSqlDatabase& db, int folderId) {
    QSqlQuery q = MailStore::run(db, QStringLiteral("select FOLDER_TYPE from folder where ID=?"), {folderId});
    return q.next() && q.value(0).toInt() == folDeleted;
}

// Checks only the ancestors, never the folder itself. The walk stops at a parent of 0, at a
// missing row (-1), or at a parent seen before. Example: folder 12 under 4, under deleted folder
// 3, gives true at the second step.
bool TSxPermanentDataModule::IsInDeletedFolder(const QSqlDatabase& db, int folderId) {
    QSet<int> visited{folderId};
    int current = folderId;
    for (;;) {
        const int parent = GetParentFolderId(db, current);
        if (parent == 0 || parent == -1 || visited.contains(parent))
            return false;
        if (IsDeletedFolder(db, parent))
            return true;
        visited.insert(parent);
        current = parent;
    }
}

void TSxPermanentDataModule::CollectSubfolderIds(const QSqlDatabase& db, int folderId, QStringList& list) {
    // The start folder counts as visited, so a cycle leading back to it does not list it among its
    // own subfolders.
    QSet<int> visited{folderId};
    CollectInto(db, folderId, list, visited);
}

void TSxPermanentDataModule::PurgeFolder(const QSqlDatabase& db, int folderId) {
    // Each folder's UIDs are gathered before its mail rows are deleted, because the orphan check
    // needs them afterwards. In the tree order, subfolders are removed before their parents.
    const QList<int> ids = FolderTree(db, folderId);
    MailStore::Transaction t(db);
    QStringList uids;
    for (int id : ids) {
        QSqlQuery q = MailStore::run(db, QStringLiteral("select distinct UID from mail where ID_FOLDER=? and UID is not NULL"), {id});
        while (q.next())
            uids.append(q.value(0).toString());
        q.finish();
        MailStore::run(db, QStringLiteral("delete from mail where ID_FOLDER=?"), {id});
        MailStore::run(db, QStringLiteral("delete from folder where ID=?"), {id});
    }
    // Attachment rows go with the last message that refers to them; a copy elsewhere keeps them.
    AttachmentRows::RemoveOrphans(db, uids);
    t.commit();
}

void TSxPermanentDataModule::MoveFolderToDeleted(const QSqlDatabase& db, int folderId) {
    // The deleted-type folder with the lowest ID receives the folder. When there is none, the call
    // changes nothing.
    QSqlQuery q = MailStore::run(db, QStringLiteral("select ID from folder where FOLDER_TYPE=? order by ID"), {int(folDeleted)});
    if (!q.next())
        return;
    const int deletedId = q.value(0).toInt();
    q.finish();
    MailStore::run(db, QStringLiteral("update folder set ID_PARENT=? where ID=?"), {deletedId, folderId});
}

bool TSxPermanentDataModule::MoveFolderUnder(const QSqlDatabase& db, int folderId, int targetId) {
    MailStore::Transaction t(db);
    // The target must not be the folder or one of its descendants: the subtree would be cut off.
    QSet<int> visited;
    // Walks up from the target until it reaches the root (0), a missing row (-1) or a repeat.
    // Example: moving 5 under 9, where 9's parent is 7 and 7's parent is 5, meets 5 and refuses. A
    // target equal to the folder is refused at once.
    for (int up = targetId; up > 0 && !visited.contains(up); up = GetParentFolderId(db, up)) {
        if (up == folderId)
            return false;
        visited.insert(up);
    }
    MailStore::run(db, QStringLiteral("update folder set ID_PARENT=? where ID=?"), {targetId, folderId});
    t.commit();
    return true;
}

void TSxPermanentDataModule::MarkFolderTreeRead(const QSqlDatabase& db, int folderId) {
    // One moment for every message the command marks.
    UpdateFolderTree(db, folderId, QStringLiteral("update Mail set ReadDate=? where ID_FOLDER=?"),
                     {DateTimeToDays(Clock::now())});
}

void TSxPermanentDataModule::MarkFolderTreeUnread(const QSqlDatabase& db, int folderId) {
    UpdateFolderTree(db, folderId, QStringLiteral("update Mail set ReadDate=NULL where ID_FOLDER=?"), {});
}

void TSxPermanentDataModule::ColorFolderTree(const QSqlDatabase& db, int folderId, quint32 color) {
    // The colour is widened to qint64, so a value above 0x7FFFFFFF binds as a positive number.
    UpdateFolderTree(db, folderId, QStringLiteral("update Mail set Color=? where ID_FOLDER=?"), {qint64(color)});
}

void TSxPermanentDataModule::NotifyShellViews() { WriteShellNotifyFile(); }
