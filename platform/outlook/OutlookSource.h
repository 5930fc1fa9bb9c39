#pragma once
// Outlook's data as the importers need it: the items of its default mail folders and the
// contacts of its contacts folder. Each program is given one source; tests give a fake.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

// Outlook's numbers of its default folders.
enum OutlookDefaultFolder : int {
    olFolderOutbox = 4,
    olFolderSentMail = 5,
    olFolderInbox = 6,
    olFolderContacts = 10,
    olFolderDrafts = 16,
};

struct OutlookAttachment {
    QString fileName;  // as the item names it (may be empty); never used as a path
    QByteArray data;
    QString mimeType;  // as the item records it; may be empty
};

// One item of a mail folder: the texts Outlook shows, the bodies and the attached files.
struct OutlookMailItem {
    QString subject;
    QString senderName;
    QString senderAddress;  // only an Internet address ("@"), never an Exchange directory name
    QString to;   // display texts, as Outlook joins them ("Ann; Bob")
    QString cc;
    QString bcc;
    QString body;
    QString htmlBody;
    std::optional<QDateTime> sentDate;
    std::vector<OutlookAttachment> attachments;
};

// One contact, by the names of the contact properties the wizard copies.
struct OutlookContact {
    QString FirstName, LastName, Title, CompanyName, Department;
    QString MailingAddressStreet, MailingAddressCity, MailingAddressState, MailingAddressPostalCode,
        MailingAddressCountry;
    QString BusinessTelephoneNumber, MobileTelephoneNumber, HomeTelephoneNumber, BusinessFaxNumber;
    QString Email1Address;
    QString HomeAddressCity, HomeAddressPostalCode, HomeAddressState, HomeAddressStreet;
};

class IOutlookSource {
public:
    virtual ~IOutlookSource() = default;
    // Whether Outlook's data can be reached at all.
    virtual bool Available() = 0;
    // Why Available() said no, as the user is told; empty when there is nothing to tell (no
    // Outlook data on this machine).
    virtual QString NotAvailableReason() const { return {}; }
    // The data file read, as the user set it; empty when the data comes from elsewhere.
    virtual QString DataFile() const { return {}; }
    // Whether the data holds a default folder at all, empty or not.
    virtual bool HasFolder(int defaultFolder) = 0;
    // The number of items in a default folder (0 when it has none or does not exist).
    virtual int ItemCount(int defaultFolder) = 0;
    // Item `index` (from 1) of a default folder. Raises NuvixError when it cannot be read.
    virtual OutlookMailItem MailItem(int defaultFolder, int index) = 0;
    // Every contact of the contacts folder. Raises NuvixError when the data cannot be read.
    virtual std::vector<OutlookContact> Contacts() = 0;
};

// A source that is never available (no Outlook data on this machine).
class NoOutlookSource : public IOutlookSource {
public:
    bool Available() override { return false; }
    bool HasFolder(int) override { return false; }
    int ItemCount(int) override { return 0; }
    OutlookMailItem MailItem(int, int) override;
    std::vector<OutlookContact> Contacts() override { return {}; }
};

// Whether `source` can be read (false for none). When a data file is set but cannot be read, the
// user is told why in a message box.
bool IsOutlookSourceAvailable(IOutlookSource* source);
