#include "uDataUtilities.h"

#include "store/AttachmentRows.h"

#include "core/Clock.h"
#include "core/MessageBox.h"
#include "core/NuvixError.h"
#include "files/AtomicFile.h"
#include "settings/Registry.h"
#include "store/DayNumbers.h"
#include "store/MailStore.h"
#include "uRegUtils.h"
#include "uWorkDirs.h"

#include <QFileInfo>
#include <QSqlField>
#include <QSqlRecord>

namespace {

int idOrDefault(const std::optional<QVariant>& v, int notFound) {
    return v && !v->isNull() ? v->toInt() : notFound;
}

QString quoted(const QString& identifier) {
    return QLatin1Char('"') + QString(identifier).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

}  // namespace

QString GetDatabasePath() {
    const TRegIniFile ini(NuvixKey);
    const QString path = ini.ReadString(QStringLiteral("DB"), QStringLiteral("path"), QString());
    if (path.isEmpty() || !QFileInfo(path).isDir()) {
        MessageBox::show(QStringLiteral("Database \"%1\" is missing!").arg(path));
        return QString();
    }
    return path;
}

std::optional<QSqlDatabase> MailDatabase() {
    const QString path = GetDatabasePath();
    if (path.isEmpty())
        return std::nullopt;
    return MailStore::connection(path);
}

std::optional<QSqlQuery> NewMailQuery() {
    std::optional<QSqlDatabase> db = MailDatabase();
    if (!db)
        return std::nullopt;
    return QSqlQuery(*db);
}

bool ExecSql(const QString& sql, const QVariantList& values) {
    std::optional<QSqlDatabase> db = MailDatabase();
    if (!db)
        return false;
    MailStore::run(*db, sql, values);
    return true;
}

std::optional<QSqlQuery> OpenSql(const QString& sql, const QVariantList& values) {
    std::optional<QSqlDatabase> db = MailDatabase();
    if (!db)
        return std::nullopt;
    QSqlQuery q = MailStore::prepare(*db, sql);
    q.setForwardOnly(true);
    for (const QVariant& v : values)
        q.addBindValue(v);
    MailStore::exec(q);
    return q;
}

TMailTable::TMailTable(QSqlDatabase db, QString tableName)
    : m_db(std::move(db)), m_table(std::move(tableName)), m_record(m_db.record(m_table)) {
    if (m_record.isEmpty())
        throw StoreError(QStringLiteral("Table %1 does not exist").arg(m_table));
}

void TMailTable::Append() {
    m_columns.clear();
    m_values.clear();
}

void TMailTable::SetField(const QString& column, const QVariant& value) {
    const int index = m_record.indexOf(column);
    if (index < 0)
        throw StoreError(QStringLiteral("Field '%1' not found in table %2").arg(column, m_table));
    const QString name = m_record.fieldName(index);
    const qsizetype at = m_columns.indexOf(name);
    if (at >= 0) {
        m_values[at] = value;
        return;
    }
    m_columns << name;
    m_values << value;
}

qint64 TMailTable::Post() {
    QStringList names, marks;
    for (const QString& c : std::as_const(m_columns)) {
        names << quoted(c);
        marks << QStringLiteral("?");
    }
    const QString sql = m_columns.isEmpty()
                            ? QStringLiteral("insert into %1 default values").arg(quoted(m_table))
                            : QStringLiteral("insert into %1 (%2) values (%3)").arg(quoted(m_table), names.join(','), marks.join(','));
    QSqlQuery q = MailStore::run(m_db, sql, m_values);
    Append();
    return q.lastInsertId().toLongLong();
}

std::optional<QVariant> SelectFirstValue(const QString& sql, const QVariantList& values) {
    std::optional<QSqlQuery> q = OpenSql(sql, values);
    if (!q || !q->next())
        return std::nullopt;
    return q->value(0);
}

std::optional<TMailTable> NewNamedMailTable(const QString& tableName) {
    std::optional<QSqlDatabase> db = MailDatabase();
    if (!db)
        return std::nullopt;
    return TMailTable(*db, tableName);
}

QString BoolToText(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

QString MakeTempFileName(const QString& extension) { return NewGuidString() + extension; }

int GetFolderIdOfType(TFolderType type, int none) {
    return idOrDefault(SelectFirstValue(QStringLiteral("select ID from Folder where FOLDER_TYPE=? order by ID"), {int(type)}), none);
}

int GetInboxFolderId() { return GetFolderIdOfType(folInBox, -1); }

int GetDeletedFolderId() { return GetFolderIdOfType(folDeleted, -100); }

int GetMailFolderId(int mailId) {
    return idOrDefault(SelectFirstValue(QStringLiteral("select ID_FOLDER from mail where ID=?"), {mailId}), -100);
}

bool MoveMailToFolder(int mailId, int folderId) {
    return ExecSql(QStringLiteral("update mail set ID_FOLDER=? where ID=?"), {folderId, mailId});
}

void SetMailDeleteDate(int mailId, const QDateTime& moment) {
    ExecSql(QStringLiteral("update mail set DeleteDate=? where ID=?"), {DateTimeToDays(moment), mailId});
}

void RemoveOrphanAttachments(const QString& uid) {
    if (const std::optional<QSqlDatabase> db = MailDatabase())
        AttachmentRows::RemoveOrphans(*db, {uid});
}

bool DeleteMail(int mailId) {
    const int deleted = GetDeletedFolderId();
    // Without a Deleted folder the message would vanish into a folder no view shows.
    if (deleted == -100)
        return false;
    if (GetMailFolderId(mailId) != deleted) {
        const bool moved = MoveMailToFolder(mailId, deleted);
        SetMailDeleteDate(mailId, Clock::now());
        return moved;
    }
    std::optional<QSqlDatabase> db = MailDatabase();
    if (!db)
        return false;
    MailStore::Transaction t(*db);
    QSqlQuery q = MailStore::run(*db, QStringLiteral("select UID from mail where ID=?"), {mailId});
    const QString uid = q.next() ? q.value(0).toString() : QString();
    q.finish();
    MailStore::run(*db, QStringLiteral("delete from mail where ID=?"), {mailId});
    RemoveOrphanAttachments(uid);
    t.commit();
    return true;
}

QString ExportMailToFile(int mailId, const QString& directory) {
    std::optional<QVariant> blob = SelectFirstValue(QStringLiteral("select Mail from Mail where ID=?"), {mailId});
    if (!blob)
        return QString();
    QString dir = directory;
    if (!dir.isEmpty() && !dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    const QString path = dir + MakeTempFileName(QStringLiteral(".eml"));
    try {
        AtomicFile::write(path, blob->toByteArray());
    } catch (const FileError&) {
        return QString();
    }
    return QFileInfo::exists(path) ? path : QString();
}

int CountUnreadMails(int folderId) {
    return idOrDefault(SelectFirstValue(QStringLiteral("select count(*) nr from mail where ReadDate is NULL and ID_FOLDER=?"), {folderId}), 0);
}

int CountMails(int folderId) {
    return idOrDefault(SelectFirstValue(QStringLiteral("select count(*) nr from mail where ID_FOLDER=?"), {folderId}), 0);
}
