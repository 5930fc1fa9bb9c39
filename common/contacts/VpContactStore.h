#pragma once
// TVpContactStore: the address book kept in the Contacts table of a store directory, one resource's
// contacts in memory, sorted as the card grid shows them (last name, first name). Record IDs for
// new contacts are drawn from RecordIDS inside the same transaction as the new row. The table's
// columns are read from the table itself, so older stores without some columns still work.
#include <QHash>
#include <QList>
#include <QObject>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariant>

struct TVpContact {
    qint64 RecordID = 0;  // 0: not stored yet
    QHash<QString, QVariant> Fields;  // by column name as the table spells it

    QString Text(const QString& column) const { return Fields.value(column).toString(); }
    // "LastName, FirstName", or whichever of them (or the address) there is.
    QString DisplayName() const;
    // What the contact is sorted and found by: the last name, else the first name, else the address.
    QString SortName() const;
};

class TVpContactStore : public QObject {
    Q_OBJECT
public:
    explicit TVpContactStore(QObject* parent = nullptr);

    // The directory of the store ("mailstore.db" in it); connecting reads the contacts.
    void SetDirectory(const QString& directory) { m_directory = directory; }
    const QString& Directory() const { return m_directory; }
    int ResourceID = 1;
    // Opens the store (raises StoreError when it cannot) and loads the contacts; creates nothing.
    void Connect();
    void Disconnect();
    bool Connected() const { return m_connected; }
    void Load();

    const QList<TVpContact>& Contacts() const { return m_contacts; }
    const TVpContact* Contact(qint64 recordId) const;
    // The table's columns; a column name given here in another case is found too.
    const QStringList& Columns() const { return m_columns; }
    bool HasColumn(const QString& column) const;

    // Stores the contact: a new one (RecordID 0) gets the next record ID. Returns its record ID.
    qint64 PostContact(const TVpContact& contact);
    void SetField(qint64 recordId, const QString& column, const QString& value);
    void DeleteContact(qint64 recordId);

signals:
    void ContactsChanged();

private:
    QSqlDatabase Database() const;
    QString ColumnName(const QString& column) const;  // the table's spelling, or empty

    QString m_directory;
    bool m_connected = false;
    QStringList m_columns;
    QList<TVpContact> m_contacts;
};
