/*
 * Keeps one resource's contacts from the Contacts table in memory and writes changes back to that
 * table. Connect reads the table's column list and then loads. Each write (PostContact, SetField,
 * DeleteContact) goes to the database and then reloads the whole list, so Contacts() and
 * ContactsChanged reflect each write that succeeds. Database() throws StoreError until Connect has
 * succeeded, so Load and the writes cannot run before it. Callers' column names are matched to
 * m_columns case-insensitively, and a field with no matching column is dropped when written.
 */
#include "VpContactStore.h"

#include "ContactRecordIds.h"
#include "core/NuvixError.h"
#include "store/MailStore.h"

#include <QCollator>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>

namespace {

// Doubles any quote inside the name and wraps it in quotes, so a"b becomes "a""b" and can stand in
// SQL text as an identifier.
QString Quoted(const QString& column) { return QLatin1Char('"') + QString(column).replace('"', "\"\"") + QLatin1Char('"'); }

}  // namespace

// With last name B and first name A this gives "B, A"; with one of them it gives that one alone;
// with neither it gives the trimmed EMail, which may be empty too.
QString TVpContact::DisplayName() const {
    const QString last = Text(QStringLiteral("LastName")).trimmed();
    const QString first = Text(QStringLiteral("FirstName")).trimmed();
    if (!last.isEmpty() && !first.isEmpty())
        return last + QStringLiteral(", ") + first;
    if (!last.isEmpty() || !first.isEmpty())
        return last + first;
    return Text(QStringLiteral("EMail")).trimmed();
}

QString TVpContact::SortName() const {
    // The first non-blank of the three, in this order, trimmed; empty when all three are blank.
    for (const char* column : {"LastName", "FirstName", "EMail"}) {
        const QString text = Text(QLatin1String(column)).trimmed();
        if (!text.isEmpty())
            return text;
    }
    return QString();
}

TVpContactStore::TVpContactStore(QObject* parent) : QObject(parent) {}

QSqlDatabase TVpContactStore::Database() const {
    if (!m_connected)
        throw StoreError(QStringLiteral("The address book is not connected"));
    return MailStore::connection(m_directory);
}

void TVpContactStore::Connect() {
    const QSqlDatabase db = MailStore::connection(m_directory);
    // An empty record means the table is not there, or has no columns, in this store.
    const QSqlRecord record = db.record(QStringLiteral("Contacts"));
    if (record.isEmpty())
        throw StoreError(QStringLiteral("The store in \"%1\" has no address book").arg(m_directory));
    m_columns.clear();
    for (int i = 0; i < record.count(); ++i)
        m_columns << record.fieldName(i);
    // Must be set before Load, whose Database() call would otherwise throw.
    m_connected = true;
    Load();
}

void TVpContactStore::Disconnect() {
    m_connected = false;
    // The column list is kept; only the contacts go, and views are told to drop their cards.
    m_contacts.clear();
    emit ContactsChanged();
}

bool TVpContactStore::HasColumn(const QString& column) const { return !ColumnName(column).isEmpty(); }

// A linear case-insensitive search that returns the table's spelling, so "email" yields "EMail"
// when the table spells it that way.
QString TVpContactStore::ColumnName(const QString& column) const {
    for (const QString& c : m_columns)
        if (c.compare(column, Qt::CaseInsensitive) == 0)
            return c;
    return QString();
}

void TVpContactStore::Load() {
    QList<TVpContact> contacts;
    QSqlQuery q = MailStore::run(Database(), QStringLiteral("select * from Contacts where ResourceID=?"), {ResourceID});
    const QSqlRecord record = q.record();
    while (q.next()) {
        TVpContact c;
        for (int i = 0; i < record.count(); ++i) {
            // Stored under the names the callers use, whatever case the table spells them in.
            QString name = record.fieldName(i);
            for (const char* known : {"RecordID", "FirstName", "LastName", "EMail"})
                if (name.compare(QLatin1String(known), Qt::CaseInsensitive) == 0)
                    name = QLatin1String(known);
            c.Fields.insert(name, q.value(i));
        }
        // A row whose RecordID is missing or not a number gets 0, the value that means "not stored
        // yet".
        c.RecordID = c.Fields.value(QStringLiteral("RecordID")).toLongLong();
        contacts.append(std::move(c));
    }
    q.finish();
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Ties on SortName fall back to FirstName, so two contacts with the same last name are ordered
    // by first name; the stable sort keeps table order for contacts equal on both keys.
    std::stable_sort(contacts.begin(), contacts.end(), [&](const TVpContact& a, const TVpContact& b) {
        const int bySort = collator.compare(a.SortName(), b.SortName());
        if (bySort != 0)
            return bySort < 0;
        return collator.compare(a.Text(QStringLiteral("FirstName")), b.Text(QStringLiteral("FirstName"))) < 0;
    });
    m_contacts = std::move(contacts);
    emit ContactsChanged();
}

const TVpContact* TVpContactStore::Contact(qint64 recordId) const {
    for (const TVpContact& c : m_contacts)
        if (c.RecordID == recordId)
            return &c;
    return nullptr;
}

qint64 TVpContactStore::PostContact(const TVpContact& contact) {
    const QSqlDatabase db = Database();
    QStringList columns;
    QVariantList values;
    for (auto it = contact.Fields.constBegin(); it != contact.Fields.constEnd(); ++it) {
        const QString column = ColumnName(it.key());
        // RecordID and ResourceID are never taken from the fields, so a post cannot change a
        // contact's key or resource; fields the table lacks are dropped without error.
        if (column.isEmpty() || column.compare(QLatin1String("RecordID"), Qt::CaseInsensitive) == 0 ||
            column.compare(QLatin1String("ResourceID"), Qt::CaseInsensitive) == 0)
            continue;
        columns << column;
        values << it.value();
    }
    MailStore::Transaction t(db);
    qint64 id = contact.RecordID;
    // A new contact's insert always writes RecordID and ResourceID, even when no other field
    // matched a column.
    if (id == 0) {
        id = DrawContactRecordId(db);
        QStringList names{QStringLiteral("RecordID"), QStringLiteral("ResourceID")}, marks{QStringLiteral("?"), QStringLiteral("?")};
        QVariantList all{id, ResourceID};
        for (int i = 0; i < columns.size(); ++i) {
            names << Quoted(columns[i]);
            marks << QStringLiteral("?");
            all << values[i];
        }
        MailStore::run(db, QStringLiteral("insert into Contacts (%1) values (%2)").arg(names.join(','), marks.join(',')), all);
    } else if (!columns.isEmpty()) {
        QStringList sets;
        for (const QString& c : std::as_const(columns))
            sets << Quoted(c) + QStringLiteral("=?");
        // The ID is appended as the last bound value for the trailing RecordID=?; with FirstName
        // and EMail the SQL has three markers and three values.
        MailStore::run(db, QStringLiteral("update Contacts set %1 where RecordID=?").arg(sets.join(',')), values << id);
    }
    t.commit();
    Load();
    return id;
}

// Posts a contact that carries only this field, so only that column is updated; with recordId 0 it
// would insert a new contact holding just this field.
void TVpContactStore::SetField(qint64 recordId, const QString& column, const QString& value) {
    TVpContact c;
    c.RecordID = recordId;
    c.Fields.insert(column, value);
    PostContact(c);
}

void TVpContactStore::DeleteContact(qint64 recordId) {
    MailStore::run(Database(), QStringLiteral("delete from Contacts where RecordID=?"), {recordId});
    Load();
}
