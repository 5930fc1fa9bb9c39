/*
 * Reads and changes the Folder table: system folders by type, the folder tree, and the filing
 * folders. It also adds, renames, moves and purges folders. Readers either open their own query
 * through this thread's store or run on a caller's connection, and the writers on `db` join the
 * caller's transaction when there is one. Tree walks, both down (collectInto) and up
 * (IsInDeletedFolder, MoveFolderUnder), carry a set of visited IDs, so a cycle in ID_PARENT ends
 * the walk instead of looping.
 */
#include "store/FolderRows.h"

#include "StrMan.h"
#include "store/AttachmentRows.h"
#include "store/MailStore.h"
#include "store/StatementCache.h"

#include <QSet>
#include <QSqlQuery>

namespace FolderRows {

namespace {

// Inbox to sent items (types 1 to 5) and the user's folders (9): never the root or the address book.
const QString kFilingTypes = QStringLiteral("((FOLDER_TYPE > 0 and FOLDER_TYPE < 6) or FOLDER_TYPE = 9)");
const QString kFolderOfType = QStringLiteral("select ID from Folder where FOLDER_TYPE=? order by ID");

// Expects the columns ID, NAME, FOLDER_TYPE in that order.
QList<TFolderRow> readFolders(QSqlQuery& q) {
    QList<TFolderRow> rows;
    while (q.next())
        rows.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toInt()});
    q.finish();  // a level's query ends before the next level's starts
    return rows;
}

// Depth-first: each child is appended before its own children, and a child already visited is
// skipped with its subtree. If 1 has children 2 and 3, and 2 has child 4, the list becomes 2, 4,
// 3.
void collectInto(const QSqlDatabase& db, int folderId, QStringList& list, QSet<int>& visited) {
    for (const TFolderRow& child : ChildFolders(db, folderId)) {
        if (visited.contains(child.ID))
            continue;
        visited.insert(child.ID);
        list.append(QString::number(child.ID));
        collectInto(db, child.ID, list, visited);
    }
}

}  // namespace

int FolderOfType(TFolderType type, int none) {
    const std::optional<QVariant> id = SelectFirstValue(kFolderOfType, {int(type)});
    // A missing row and a NULL ID both give `none`.
    return id && !id->isNull() ? id->toInt() : none;
}

std::optional<int> FolderOfType(StatementCache& statements, const QSqlDatabase& db, TFolderType type) {
    const QVariant id = statements.firstValue(db, kFolderOfType, {int(type)});
    // firstValue gives an invalid QVariant when there is no row, which is why both checks are
    // made.
    if (!id.isValid() || id.isNull())
        return std::nullopt;
    return id.toInt();
}

std::optional<QList<TFolderRow>> LoadFolders() {
    std::optional<QSqlQuery> q = OpenSql(QStringLiteral("select ID, NAME, FOLDER_TYPE from Folder order by ID"));
    if (!q)
        return std::nullopt;
    return readFolders(*q);
}

QList<TFolderRow> ChildFolders(const QSqlDatabase& db, int parentId) {
    QSqlQuery q =
        MailStore::run(db, QStringLiteral("select ID, NAME, FOLDER_TYPE from Folder where ID_PARENT=? order by ID"), {parentId});
    return readFolders(q);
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
    // next() is true only when a row matches the ID and also has a filing type.
    return MailStore::run(db, QStringLiteral("select 1 from Folder where ID=? and ") + kFilingTypes, {folderId}).next();
}

int ParentFolderId(const QSqlDatabase& db, int folderId) {
    QSqlQuery q = MailStore::run(db, QStringLiteral("select ID_PARENT from Folder where ID=?"), {folderId});
    // -1 when the row is missing; a NULL ID_PARENT reads as 0 through toInt.
    return q.next() ? q.value(0).toInt() : -1;
}

bool IsDeletedFolder(const QSqlDatabase& db, int folderId) {
    QSqlQuery q = MailStore::run(db, QStringLiteral("select FOLDER_TYPE from Folder where ID=?"), {folderId});
    return q.next() && q.value(0).toInt() == folDeleted;
}

bool IsInDeletedFolder(const QSqlDatabase& db, int folderId) {
    // Only the ancestors' types are tested, not the folder's own. The walk stops at parent 0, at
    // -1 (a missing row) or at an ID seen before, starting with the folder itself.
    QSet<int> visited{folderId};
    int current = folderId;
    for (;;) {
        const int parent = ParentFolderId(db, current);
        if (parent == 0 || parent == -1 || visited.contains(parent))
            return false;
        if (IsDeletedFolder(db, parent))
            return true;
        visited.insert(parent);
        current = parent;
    }
}

void CollectSubfolderIds(const QSqlDatabase& db, int folderId, QStringList& list) {
    QSet<int> visited{folderId};
    collectInto(db, folderId, list, visited);
}

QList<int> FolderTree(const QSqlDatabase& db, int folderId) {
    QStringList list;
    CollectSubfolderIds(db, folderId, list);
    QList<int> ids;
    for (const QString& id : std::as_const(list))
        ids.append(id.toInt());
    // The folder comes last, after its whole subtree, so a loop over the list handles children
    // before their parent.
    ids.append(folderId);
    return ids;
}

bool NameTaken(const QSqlDatabase& db, int parentId, const QString& name) {
    QSqlQuery q = MailStore::run(db, QStringLiteral("select count(*) from Folder where ID_PARENT=? and NAME=?"), {parentId, name});
    return q.next() && q.value(0).toInt() > 0;
}

qint32 AddUserFolder(const QSqlDatabase& db, int parentId, const QString& name) {
    // The new folder's ID is the insert's lastInsertId.
    return MailStore::run(db, QStringLiteral("insert into Folder (ID_PARENT, NAME, FOLDER_TYPE) values(?, ?, ?)"),
                          {parentId, name, int(folUser)})
        .lastInsertId()
        .toInt();
}

int FolderIdByNameOrNew(const QString& name) {
    std::optional<QSqlDatabase> db = MailDatabase();
    if (!db)
        return -1;
    QString upper = name;
    StringManager.UpperCaseText(upper);
    // Immediate: two importers must not both make the folder.
    MailStore::Transaction transaction(*db);
    // The name is upper-cased by StringManager and compared with SQL upper(NAME). Among several
    // matches, the lowest ID wins.
    QSqlQuery q = MailStore::run(*db, QStringLiteral("select ID from Folder where upper(NAME)=? order by ID"), {upper});
    const int found = q.next() ? q.value(0).toInt() : -1;
    // The select is finished before the insert runs on the same connection.
    q.finish();
    // A new folder goes under folder 1, with `name` in the case it was given.
    const int id = found != -1 ? found : AddUserFolder(*db, 1, name);
    transaction.commit();
    return id;
}

void RenameFolder(const QSqlDatabase& db, int folderId, const QString& name) {
    MailStore::run(db, QStringLiteral("update Folder set NAME=? where ID=?"), {name, folderId});
}

void MoveFolderToDeleted(const QSqlDatabase& db, int folderId) {
    // Uses the lowest-ID Deleted folder, the same one FolderOfType finds.
    QSqlQuery q = MailStore::run(db, kFolderOfType, {int(folDeleted)});
    if (!q.next())
        return;
    const int deletedId = q.value(0).toInt();
    q.finish();
    MailStore::run(db, QStringLiteral("update Folder set ID_PARENT=? where ID=?"), {deletedId, folderId});
}

bool MoveFolderUnder(const QSqlDatabase& db, int folderId, int targetId) {
    MailStore::Transaction t(db);
    QSet<int> visited;
    // Walks from the target up toward the root. Meeting folderId means the target is the folder or
    // lies below it. For example, moving 2 under 4, where 4's parent is 2, tries up=4 and then
    // up=2, and returns false. The walk stops at 0, at -1 or at a repeated ID. Returning false
    // leaves before commit, so nothing moves.
    for (int up = targetId; up > 0 && !visited.contains(up); up = ParentFolderId(db, up)) {
        if (up == folderId)
            return false;
        visited.insert(up);
    }
    MailStore::run(db, QStringLiteral("update Folder set ID_PARENT=? where ID=?"), {targetId, folderId});
    t.commit();
    return true;
}

void PurgeFolder(const QSqlDatabase& db, int folderId) {
    const QList<int> ids = FolderTree(db, folderId);
    MailStore::Transaction t(db);
    QStringList uids;
    for (int id : ids) {
        // The UIDs are gathered before their Mail rows are deleted, because the orphan check
        // afterwards needs them.
        QSqlQuery q = MailStore::run(db, QStringLiteral("select distinct UID from Mail where ID_FOLDER=? and UID is not NULL"), {id});
        while (q.next())
            uids.append(q.value(0).toString());
        q.finish();
        MailStore::run(db, QStringLiteral("delete from Mail where ID_FOLDER=?"), {id});
        MailStore::run(db, QStringLiteral("delete from Folder where ID=?"), {id});
    }
    // This runs after every delete, so only UIDs that no remaining message carries lose their
    // rows. A UID gathered from two folders just runs the same delete twice.
    AttachmentRows::RemoveOrphans(db, uids);
    t.commit();
}

}  // namespace FolderRows

// -1 when the store has no inbox.
int GetInboxFolderId() { return FolderRows::FolderOfType(folInBox, -1); }

// -100 when the store has no Deleted folder.
int GetDeletedFolderId() { return FolderRows::FolderOfType(folDeleted, -100); }
