#include "store/MailRowWriter.h"

#include "store/DayNumbers.h"
#include "store/MailStore.h"
#include "store/StatementCache.h"

namespace {

const QString InsertSql = QStringLiteral(
    "insert into Mail (UID, ID_Folder, Subject, Sender, \"From\", FromName, FromAddress, MailTo, Recipients, CC, "
    "BCC, Date, ReceiveDate, CreateDate, ReadDate, DeleteDate, Attachements, Priority, FromSMTPID, Color, HasHTML, "
    "ReturnReceipt, Replyed, Mail, FilterMsg) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,cast(? as text))");

QString text(const QString& s) { return s.isNull() ? QStringLiteral("") : s; }

QVariant text(const std::optional<QString>& s) { return s ? QVariant(text(*s)) : QVariant(QMetaType::fromType<QString>()); }

// A long text bound as its UTF-8 bytes, which the statement casts back to text: the engine then
// stores it as it is instead of converting it from UTF-16 one character at a time.
QVariant longText(const std::optional<QString>& s) {
    if (!s)
        return QVariant(QMetaType::fromType<QByteArray>());
    const QByteArray bytes = s->toUtf8();
    return bytes.isEmpty() ? QByteArray("") : bytes;
}

QVariant addresses(const QStringList& list) {
    if (list.isEmpty())
        return QVariant(QMetaType::fromType<QString>());
    QString s;
    for (const QString& a : list)
        s += a + u';';
    return s;
}

QVariant day(const QDateTime& moment) {
    return moment.isValid() ? QVariant(DateTimeToDays(moment)) : QVariant(QMetaType::fromType<double>());
}

QVariant number(const std::optional<int>& n) { return n ? QVariant(*n) : QVariant(QMetaType::fromType<int>()); }

// In the order of InsertSql's columns.
QVariantList values(const TMailRow& r) {
    return {text(r.UID),
            r.ID_Folder,
            text(r.Subject),
            text(r.Sender),
            text(r.From),
            text(r.FromName),
            text(r.FromAddress),
            text(r.MailTo),
            addresses(r.Recipients),
            addresses(r.CC),
            addresses(r.BCC),
            day(r.Date),
            day(r.ReceiveDate),
            day(r.CreateDate),
            day(r.ReadDate),
            day(r.DeleteDate),
            r.Attachements,
            number(r.Priority),
            number(r.FromSMTPID),
            number(r.Color),
            r.HasHTML ? 1 : 0,
            r.ReturnReceipt ? 1 : 0,
            r.Replyed ? 1 : 0,
            r.Mail.isNull() ? QByteArray("") : r.Mail,
            longText(r.FilterMsg)};
}

}  // namespace

qint64 WriteMailRow(const QSqlDatabase& db, const TMailRow& row) {
    return MailStore::run(db, InsertSql, values(row)).lastInsertId().toLongLong();
}

qint64 WriteMailRow(StatementCache& statements, const QSqlDatabase& db, const TMailRow& row) {
    return statements.exec(db, InsertSql, values(row));
}
