#include "store/MailRowWriter.h"

#include "store/DayNumbers.h"
#include "store/MailStore.h"
#include "store/StatementCache.h"

#include <QHash>
#include <iterator>
#include <utility>

namespace {

// A column left out of the insert is NULL (or its default 0) all the same, and binding a value
// costs more than the engine's work for a short column: the statement names only the columns
// the row holds a value for. A writer gives few such sets, each one statement, kept.
enum Column {
    UID, ID_Folder, Subject, Sender, From, FromName, FromAddress, MailTo, Recipients, CC, BCC, Date, ReceiveDate,
    CreateDate, ReadDate, DeleteDate, Attachements, Priority, FromSMTPID, Color, HasHTML, ReturnReceipt, Replyed,
    Mail, FilterMsg
};
const char* const ColumnNames[] = {
    "UID", "ID_Folder", "Subject", "Sender", "\"From\"", "FromName", "FromAddress", "MailTo", "Recipients", "CC",
    "BCC", "Date", "ReceiveDate", "CreateDate", "ReadDate", "DeleteDate", "Attachements", "Priority", "FromSMTPID",
    "Color", "HasHTML", "ReturnReceipt", "Replyed", "Mail", "FilterMsg"};
static_assert(std::size(ColumnNames) == FilterMsg + 1);

// The columns of one row with a value, and the values in column order.
class RowValues {
public:
    void add(Column column, QVariant value) {
        m_columns |= 1u << column;
        m_values.append(std::move(value));
    }
    const QVariantList& values() const { return m_values; }

    // The insert of these columns (this thread keeps each text it made).
    QString sql() const {
        thread_local QHash<quint32, QString> texts;
        auto it = texts.constFind(m_columns);
        if (it != texts.cend())
            return *it;
        QStringList names;
        QStringList marks;
        for (int c = 0; c <= FilterMsg; ++c) {
            if (!(m_columns & (1u << c)))
                continue;
            names << QLatin1String(ColumnNames[c]);
            // A long text bound as its UTF-8 bytes, which the statement casts back to text: the
            // engine then stores it as it is instead of converting it from UTF-16.
            marks << (c == FilterMsg ? QStringLiteral("cast(? as text)") : QStringLiteral("?"));
        }
        return *texts.insert(m_columns, QStringLiteral("insert into Mail (%1) values (%2)")
                                            .arg(names.join(QStringLiteral(", ")), marks.join(u',')));
    }

private:
    quint32 m_columns = 0;
    QVariantList m_values;
};

QString addresses(const QStringList& list) {
    QString s;
    for (const QString& a : list)
        s += a + u';';
    return s;
}

RowValues valuesOf(const TMailRow& r, EmptyAddressLists emptyLists) {
    RowValues v;
    v.add(UID, MailStore::nonNull(r.UID));
    v.add(ID_Folder, r.ID_Folder);
    v.add(Subject, MailStore::nonNull(r.Subject));
    v.add(Sender, MailStore::nonNull(r.Sender));
    v.add(From, MailStore::nonNull(r.From));
    const std::pair<Column, const std::optional<QString>*> texts[] = {
        {FromName, &r.FromName}, {FromAddress, &r.FromAddress}, {MailTo, &r.MailTo}};
    for (const auto& [column, value] : texts)
        if (*value)
            v.add(column, MailStore::nonNull(**value));
    const std::pair<Column, const QStringList*> lists[] = {{Recipients, &r.Recipients}, {CC, &r.CC}, {BCC, &r.BCC}};
    for (const auto& [column, list] : lists)
        if (!list->isEmpty() || emptyLists == EmptyAddressLists::AsEmptyText)
            v.add(column, MailStore::nonNull(addresses(*list)));
    const std::pair<Column, const QDateTime*> dates[] = {{Date, &r.Date},
                                                         {ReceiveDate, &r.ReceiveDate},
                                                         {CreateDate, &r.CreateDate},
                                                         {ReadDate, &r.ReadDate},
                                                         {DeleteDate, &r.DeleteDate}};
    for (const auto& [column, date] : dates)
        if (date->isValid())
            v.add(column, DateTimeToDays(*date));
    v.add(Attachements, r.Attachements);
    const std::pair<Column, const std::optional<int>*> numbers[] = {
        {Priority, &r.Priority}, {FromSMTPID, &r.FromSMTPID}, {Color, &r.Color}};
    for (const auto& [column, number] : numbers)
        if (*number)
            v.add(column, **number);
    // The flags are never NULL: false is their default.
    const std::pair<Column, bool> flags[] = {{HasHTML, r.HasHTML}, {ReturnReceipt, r.ReturnReceipt}, {Replyed, r.Replyed}};
    for (const auto& [column, flag] : flags)
        if (flag)
            v.add(column, 1);
    v.add(Mail, MailStore::nonNull(r.Mail));
    if (r.FilterMsg) {
        const QByteArray bytes = r.FilterMsg->toUtf8();
        v.add(FilterMsg, bytes.isEmpty() ? QByteArray("") : bytes);
    }
    return v;
}

}  // namespace

qint64 WriteMailRow(const QSqlDatabase& db, const TMailRow& row, EmptyAddressLists emptyLists) {
    const RowValues v = valuesOf(row, emptyLists);
    return MailStore::run(db, v.sql(), v.values()).lastInsertId().toLongLong();
}

qint64 WriteMailRow(StatementCache& statements, const QSqlDatabase& db, const TMailRow& row,
                    EmptyAddressLists emptyLists) {
    const RowValues v = valuesOf(row, emptyLists);
    return statements.exec(db, v.sql(), v.values());
}
