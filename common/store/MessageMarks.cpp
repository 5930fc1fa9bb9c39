/*
 * Sets ReadDate or Color on Mail rows, either for a list of message IDs or for every message in a
 * list of folders. The ID form goes through setColumn, which opens the store itself, runs one
 * prepared update per ID inside a transaction and collects the IDs whose row changed. The folder
 * form goes through setInFolders on the caller's connection and reports nothing back.
 */
#include "store/MessageMarks.h"

#include "core/Clock.h"
#include "store/DayNumbers.h"
#include "store/MailStore.h"
#include "uDataUtilities.h"

#include <QSqlQuery>

namespace MessageMarks {

namespace {

// Empty input or no store gives an empty list without opening a transaction. `sql` must take the
// value as its first placeholder and the ID as its second.
QList<qint32> setColumn(const QList<qint32>& ids, const QString& sql, const QVariant& value) {
    QList<qint32> written;
    if (ids.isEmpty())
        return written;
    const std::optional<QSqlDatabase> db = MailDatabase();
    if (!db)
        return written;
    MailStore::Transaction transaction(*db);
    QSqlQuery update = MailStore::prepare(*db, sql);
    for (const qint32 id : ids) {
        update.bindValue(0, value);
        update.bindValue(1, id);
        MailStore::exec(update);
        // A numRowsAffected of 0 means no Mail row had that ID, so the ID is left out of the
        // answer.
        if (update.numRowsAffected() > 0)
            written.append(id);
    }
    transaction.commit();
    return written;
}

void setInFolders(const QSqlDatabase& db, const QList<int>& folderIds, const QString& sql, const QVariantList& values) {
    MailStore::Transaction t(db);
    // Each folder runs the statement with `values` followed by the folder ID as its last
    // placeholder; with no values, the ID is the only one.
    for (int id : folderIds)
        MailStore::run(db, sql, QVariantList(values) << id);
    t.commit();
}

}  // namespace

QList<qint32> SetRead(const QList<qint32>& ids, bool read) {
    return setColumn(ids, QStringLiteral("update Mail set ReadDate=? where ID=?"),
                     read ? QVariant(DateTimeToDays(Clock::now())) : QVariant());
}

QList<qint32> SetColor(const QList<qint32>& ids, quint32 color) {
    // The colour is widened to qint64 so that values above the signed 32-bit range are bound as
    // positive numbers.
    return setColumn(ids, QStringLiteral("update Mail set Color=? where ID=?"), qint64(color));
}

void SetReadInFolders(const QSqlDatabase& db, const QList<int>& folderIds, bool read) {
    // One moment for every message the command marks.
    if (read)
        setInFolders(db, folderIds, QStringLiteral("update Mail set ReadDate=? where ID_FOLDER=?"),
                     {DateTimeToDays(Clock::now())});
    else
        setInFolders(db, folderIds, QStringLiteral("update Mail set ReadDate=NULL where ID_FOLDER=?"), {});
}

void SetColorInFolders(const QSqlDatabase& db, const QList<int>& folderIds, quint32 color) {
    setInFolders(db, folderIds, QStringLiteral("update Mail set Color=? where ID_FOLDER=?"), {qint64(color)});
}

}  // namespace MessageMarks
