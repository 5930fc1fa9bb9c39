#pragma once
// The address book table: new contacts of resource 1 with record IDs drawn from RecordIDS, and
// the duplicate test by first name, last name and e-mail address. Work is done in batches: the
// writer holds one write transaction until Commit(), so many contacts cost one disk flush.
#include <QSqlDatabase>
#include <QString>
#include <memory>
#include <optional>

// One contact as it is written: every text '' when unset, phone types 0 when unset, dates 0.0
// (30 December 1899) when the source gives none.
struct TContactRecord {
    qint64 RecordID = 0;
    QString FirstName, LastName;
    double Birthdate = 0.0;
    double Anniversary = 0.0;
    QString Title, Company, Job_Position;
    QString Address, City, State, Zip, Country;
    QString Note;
    QString Phone1, Phone2, Phone3, Phone4;
    int PhoneType1 = 0, PhoneType2 = 0, PhoneType3 = 0, PhoneType4 = 0;
    QString EMail;
    QString Custom1, Custom2, Custom3, Custom4;

    QString FullName() const;  // first name, a blank, last name; empty when both are empty
};

// The phone type codes of the address book.
enum TPhoneType : int { ptHome = 4, ptMobile = 7, ptBusiness = 15, ptBusinessFax = 16 };

class TContactWriter {
public:
    // On this thread's store connection; raises StoreError when there is no store.
    TContactWriter();
    // Commits what was written (an error box must never lose the contacts before it).
    ~TContactWriter();
    TContactWriter(const TContactWriter&) = delete;
    TContactWriter& operator=(const TContactWriter&) = delete;

    // Raises the counter in RecordIDS by one (above every key in use) and returns it; a rejected
    // contact keeps its ID drawn.
    qint64 NextRecordId();
    // True when no contact has the same three values (NULL counts as the empty text).
    bool IsNewContact(const QString& firstName, const QString& lastName, const QString& email);
    // Writes the contact as one row of resource 1.
    void Post(const TContactRecord& contact);
    // Commits the open batch; the next call starts a new one.
    void Commit();

private:
    void begin();
    QSqlDatabase m_db;
    bool m_open = false;
};
