/*
 * Writes contacts through one TContactWriter per batch. The first call to NextRecordId,
 * IsNewContact or Post opens a BEGIN IMMEDIATE transaction on the connection taken at
 * construction, and Commit or the destructor ends it. The duplicate test, the ID draw and the
 * inserts therefore run under one write lock.
 */
#include "store/uContacts.h"

#include "ContactRecordIds.h"
#include "core/NuvixError.h"
#include "store/MailStore.h"
#include "uDataUtilities.h"

#include <QSqlQuery>
#include <algorithm>

QString TContactRecord::FullName() const {
    // Example: "Ann" and "" give "Ann " — the blank is kept when only one name is set.
    return FirstName.isEmpty() && LastName.isEmpty() ? QString() : FirstName + u' ' + LastName;
}

TContactWriter::TContactWriter() {
    std::optional<QSqlDatabase> db = MailDatabase();
    if (!db)
        throw StoreError(QStringLiteral("There is no mail store to write contacts to"));
    m_db = *db;
}

TContactWriter::~TContactWriter() {
    try {
        // A NuvixError raised by the COMMIT is caught and answered with a raw ROLLBACK.
        Commit();
    } catch (const NuvixError&) {
        QSqlQuery(m_db).exec(QStringLiteral("ROLLBACK"));
    }
}

void TContactWriter::begin() {
    if (m_open)
        return;
    MailStore::run(m_db, QStringLiteral("BEGIN IMMEDIATE"));
    // This is set only after BEGIN succeeded, so a failed BEGIN is tried again on the next call.
    m_open = true;
}

void TContactWriter::Commit() {
    if (!m_open)
        return;
    // The flag is cleared before COMMIT runs, so a COMMIT that raises is not tried again by a
    // later Commit or by the destructor.
    m_open = false;
    MailStore::run(m_db, QStringLiteral("COMMIT"));
}

qint64 TContactWriter::NextRecordId() {
    begin();
    return DrawContactRecordId(m_db);
}

bool TContactWriter::IsNewContact(const QString& firstName, const QString& lastName, const QString& email) {
    begin();
    // coalesce on the columns and nonNull on the values make a NULL and the empty text match each
    // other.
    QSqlQuery q = MailStore::run(m_db,
                                 QStringLiteral("select 1 from Contacts where coalesce(FirstName,'')=? and "
                                                "coalesce(LastName,'')=? and coalesce(EMail,'')=? limit 1"),
                                 {MailStore::nonNull(firstName), MailStore::nonNull(lastName), MailStore::nonNull(email)});
    return !q.next();
}

void TContactWriter::Post(const TContactRecord& c) {
    begin();
    const auto t = [](const QString& s) { return MailStore::nonNull(s); };
    // ResourceID is always 1, and EMail2, EMail3 and Category are always '', written as literals.
    // The 27 placeholders follow the column list in order.
    MailStore::run(
        m_db,
        QStringLiteral("insert into Contacts (RecordID, ResourceID, FirstName, LastName, Birthdate, Anniversary, Title, "
                       "Company, Job_Position, Address, City, State, Zip, Country, Note, Phone1, Phone2, Phone3, "
                       "Phone4, PhoneType1, PhoneType2, PhoneType3, PhoneType4, EMail, Custom1, Custom2, Custom3, "
                       "Custom4, EMail2, EMail3, Category) values (?,1,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,'','','')"),
        {c.RecordID, t(c.FirstName), t(c.LastName), c.Birthdate, c.Anniversary, t(c.Title), t(c.Company),
         t(c.Job_Position), t(c.Address), t(c.City), t(c.State), t(c.Zip), t(c.Country), t(c.Note), t(c.Phone1),
         t(c.Phone2), t(c.Phone3), t(c.Phone4), c.PhoneType1, c.PhoneType2, c.PhoneType3, c.PhoneType4, t(c.EMail),
         t(c.Custom1), t(c.Custom2), t(c.Custom3), t(c.Custom4)});
}
