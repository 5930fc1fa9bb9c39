#include "store/MailRowWriter.h"

#include "store/AttachmentRows.h"
#include "store/DayNumbers.h"
#include "store/MailPriority.h"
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

RowValues valuesOf(const TMailRow& r) {
    RowValues v;
    v.add(UID, MailStore::nonNull(r.UID));
    v.add(ID_Folder, r.ID_Folder);
    v.add(Subject, MailStore::nonNull(r.Subject));
    v.add(Sender, MailStore::nonNull(r.Sender));
    v.add(From, MailStore::nonNull(r.From));
    const std::pair<Column, const std::optional<QString>*> texts[] = {
        {FromName, &r.FromName}, {FromAddress, &r.FromAddress}, {MailTo, &r.MailTo},
        {Recipients, &r.Recipients}, {CC, &r.CC}, {BCC, &r.BCC}};
    for (const auto& [column, value] : texts)
        if (*value)
            v.add(column, MailStore::nonNull(**value));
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

// The list's text, each address followed by ";"; none for an empty list that stays NULL.
std::optional<QString> addressList(const QStringList& list, EmptyAddressLists emptyLists) {
    if (list.isEmpty() && emptyLists == EmptyAddressLists::StayNull)
        return std::nullopt;
    QString s;
    for (const QString& a : list)
        s += a + u';';
    return s;
}

}  // namespace

TMailRow MailRowOf(const TMailRecord& m, const QString& uid, int folderId, const TMailRowChoices& choices) {
    TMailRow row;
    row.UID = uid;
    row.ID_Folder = folderId;
    row.Subject = m.subject;
    row.Sender = m.fromAddress;
    if (choices.from == FromColumn::WholeFromText)
        row.From = m.fromText;
    else
        row.From = !m.fromName.isEmpty() ? m.fromName : !m.fromAddress.isEmpty() ? m.fromAddress : m.fromText;
    if (choices.senderParts) {
        row.FromName = m.fromName;
        row.FromAddress = m.fromAddress;
    }
    row.Recipients = addressList(m.to, choices.emptyLists);
    row.CC = addressList(m.cc, choices.emptyLists);
    row.BCC = addressList(m.bcc, choices.emptyLists);
    if (m.date) {
        switch (choices.date) {
        case DateColumns::DateAndReceiveDate:
            row.Date = row.ReceiveDate = *m.date;
            break;
        case DateColumns::CreateDate:
            row.CreateDate = *m.date;
            break;
        case DateColumns::Date:
            row.Date = *m.date;
            break;
        }
    }
    row.Attachements = m.attachmentCount;
    row.HasHTML = m.hasHtml;
    if (choices.receivedDetails) {
        row.Priority = PriorityFromHeader(m.xPriority);
        row.ReturnReceipt = m.returnReceipt;
        row.FilterMsg = m.filterMsg;
    }
    row.Mail = m.source;
    return row;
}

qint64 WriteMailRow(StatementCache& statements, const QSqlDatabase& db, const TMailRow& row) {
    const RowValues v = valuesOf(row);
    return statements.exec(db, v.sql(), v.values());
}

qint64 WriteMessage(StatementCache& statements, const QSqlDatabase& db, const TMailRow& row,
                    const QList<TStoredAttachment>& attachments) {
    for (const TStoredAttachment& a : attachments)
        AttachmentRows::AddAttachment(statements, db, row.UID, a);
    return WriteMailRow(statements, db, row);
}
