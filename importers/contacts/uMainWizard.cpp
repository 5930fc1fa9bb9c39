/*
 * Runs the work of the contacts import wizard. FormCreate lists each available source as a check
 * item, and the import callback given to SetUpPages runs RunImport over the checked items. Each
 * source turns its entries into TContactRecord values. Judge counts each one as imported or
 * rejected and posts the new ones through a TContactWriter that exists only while RunImport runs.
 * Address book entries reach StoreContact through ContactHandler, so StoreContact and Judge need
 * that live writer. Commits happen every CommitBatch judged contacts and once more at the end.
 */
#include "uMainWizard.h"

#include "ui_uMainWizard.h"
#include "uWizardPages.h"

#include "core/NuvixError.h"
#include "uDataUtilities.h"

#include <QApplication>
#include <QScopeGuard>

namespace {

// The captions are both the list text and the key ImportFromSource matches on, so changing one
// here changes which import a checked row starts.
const QString WabCaption = QStringLiteral("WAB Files");
const QString OutlookCaption = QStringLiteral("Outlook");
// Contacts written per transaction: each commit waits for the disk.
constexpr int CommitBatch = 200;

}  // namespace

// The summary callback reads the counters when it is called, giving for example "Imported contacts
// 12\r\nRejected contacts 3".
TRostraForm::TRostraForm(std::shared_ptr<IWabSource> wab, std::shared_ptr<IOutlookSource> outlook, QWidget* parent)
    : TImportWizardForm(parent), ui(std::make_unique<Ui::RostraForm>()), m_wab(std::move(wab)), m_outlook(std::move(outlook)) {
    ui->setupUi(this);
    SetUpPages({ui->PageControl1, ui->CheckListBox1, ui->Button1, ui->Button2, ui->Panel1, ui->ImportCounterLabel},
               [this] { RunImport(); },
               [this] { return QStringLiteral("Imported contacts %1\r\nRejected contacts %2").arg(m_imported).arg(m_rejected); });
}

// The destructor is defined here, where Ui::RostraForm is a complete type, because the unique_ptr
// needs a complete type to delete it.
TRostraForm::~TRostraForm() = default;

QPushButton* TRostraForm::Button1() const { return ui->Button1; }
QPushButton* TRostraForm::Button2() const { return ui->Button2; }

void TRostraForm::FormCreate() {
    GetDatabasePath();  // tells the user when the mail store is missing
    // This is set here rather than in the constructor; replacing it after FormCreate sends address
    // book entries away from StoreContact, so they are neither stored nor counted.
    ContactHandler = [this](const TContact& contact) { StoreContact(contact); };
    const bool wab = m_wab && m_wab->Available();
    const bool outlook = CanConnectOutlook();
    if (wab)
        AddCheckItem(ui->CheckListBox1, WabCaption);
    if (outlook)
        AddCheckItem(ui->CheckListBox1, OutlookCaption);
    // ShowFirstPage is told whether at least one source was listed.
    ShowFirstPage(wab || outlook);
}

// When no Outlook source was given, the empty shared_ptr yields a null pointer here.
bool TRostraForm::CanConnectOutlook() { return IsOutlookSourceAvailable(m_outlook.get()); }

void TRostraForm::RunImport() {
    // A call made while an import runs returns at once, so the counters and the writer are not
    // reset partway through an import.
    if (Pages().Busy())
        return;
    m_imported = 0;
    m_rejected = 0;
    Pages().SetBusy(true);
    // After an error too: what was written is committed before the error box shows, and the
    // window can be closed again.
    auto done = qScopeGuard([this] {
        m_writer.reset();
        Pages().SetBusy(false);
    });
    // A new writer is made for each run; StoreContact, ImportOutlookContacts and Judge all use it
    // through m_writer.
    m_writer = std::make_unique<TContactWriter>();
    for (int i = 0; i < ui->CheckListBox1->count(); ++i) {
        const QListWidgetItem* item = ui->CheckListBox1->item(i);
        if (item->checkState() == Qt::Checked)
            ImportFromSource(item->text());
        // Pending events are handled between sources, so the window still repaints during a long
        // import.
        ProcessPendingMessages();
    }
    // This commits the contacts judged since Judge's last batch commit, which a batch of fewer
    // than CommitBatch would otherwise leave unwritten.
    m_writer->Commit();
    // The guard is dismissed and its two steps are repeated by hand, so the writer is gone and the
    // busy state is cleared before NextPage runs.
    done.dismiss();
    m_writer.reset();
    Pages().SetBusy(false);
    Pages().NextPage();
}

void TRostraForm::ImportFromSource(const QString& caption) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The guard restores the cursor even when an import throws.
    auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    if (caption == WabCaption) {
        ImportWabFiles();
    } else if (caption == OutlookCaption) {
        // Only Outlook sets the source text here; ImportWabFiles sets it for each file it opens.
        ui->StatusPanel1->setText(OutlookCaption);
        ImportOutlookContacts();
    }
}

void TRostraForm::SetProgress(int index, int total) {
    // For example, index 3 and total 10 show "3 of 10".
    ui->StatusPanel0->setText(QStringLiteral("%1 of %2").arg(index).arg(total));
    ProcessPendingMessages();
}

void TRostraForm::ImportWabFiles() {
    // The first name in the list is empty, which stands for the default address book.
    for (const QString& name : GetWabFileList()) {
        if (!m_wab->OpenWabFile(name))
            continue;  // a file that does not open is skipped silently
        // The empty name is shown as default.wab.
        ui->StatusPanel1->setText(QStringLiteral("from ") + (name.isEmpty() ? QStringLiteral("default.wab") : name));
        const std::vector<TWabEntry> entries = m_wab->ListWabEntries();
        for (size_t i = 0; i < entries.size(); ++i) {
            // The index is 1-based: ten entries show "1 of 10" through "10 of 10".
            SetProgress(int(i + 1), int(entries.size()));
            const TContact contact = ContactFromProperties(m_wab->ReadWabEntry(entries[i].entryId));
            if (ContactHandler)
                ContactHandler(contact);
        }
    }
}

// Every property item goes to MapWabProperty in order. When no first or last name was set, the
// display name becomes the last name, and failing that the e-mail address. For example, an entry
// with only DISPLAY_NAME "Ann Lee" and an e-mail address is stored with LastName "Ann Lee".
void TRostraForm::StoreContact(const TContact& contact) {
    TContactRecord record;
    record.RecordID = m_writer->NextRecordId();
    QString displayName;
    for (const TContactItem& item : contact)
        MapWabProperty(record, item, displayName);
    if (record.FirstName.isEmpty() && record.LastName.isEmpty() && !displayName.isEmpty())
        record.LastName = displayName;
    if (record.FirstName.isEmpty() && record.LastName.isEmpty() && !record.EMail.isEmpty())
        record.LastName = record.EMail;
    Judge(record);
}

void TRostraForm::ImportOutlookContacts() {
    // The whole Outlook contact list is fetched before the first contact is judged.
    const std::vector<OutlookContact> contacts = m_outlook->Contacts();
    for (size_t i = 0; i < contacts.size(); ++i) {
        SetProgress(int(i + 1), int(contacts.size()));
        const OutlookContact& o = contacts[i];
        TContactRecord c;
        c.RecordID = m_writer->NextRecordId();
        c.FirstName = o.FirstName;
        c.LastName = o.LastName;
        c.Title = o.Title;
        c.Company = o.CompanyName;
        c.Job_Position = o.Department;
        c.Address = o.MailingAddressStreet;
        c.City = o.MailingAddressCity;
        c.State = o.MailingAddressState;
        c.Zip = o.MailingAddressPostalCode;
        c.Country = o.MailingAddressCountry;
        c.Phone1 = o.BusinessTelephoneNumber;
        // The phone slots take the same types as in MapWabProperty: 1 business, 2 mobile, 3 home,
        // 4 business fax. Contacts from both sources therefore fill matching slots.
        c.PhoneType1 = ptBusiness;
        c.Phone2 = o.MobileTelephoneNumber;
        c.PhoneType2 = ptMobile;
        c.Phone3 = o.HomeTelephoneNumber;
        c.PhoneType3 = ptHome;
        c.Phone4 = o.BusinessFaxNumber;
        c.PhoneType4 = ptBusinessFax;
        c.EMail = o.Email1Address;
        // The home address goes into Custom1 to Custom4 in the same order MapWabProperty uses.
        c.Custom1 = o.HomeAddressCity;
        c.Custom2 = o.HomeAddressPostalCode;
        c.Custom3 = o.HomeAddressState;
        c.Custom4 = o.HomeAddressStreet;
        // Outlook contacts have no display name fallback; only the e-mail address can stand in for
        // a missing name.
        if (c.FirstName.isEmpty() && c.LastName.isEmpty() && !c.EMail.isEmpty())
            c.LastName = c.EMail;
        Judge(c);
    }
}

void TRostraForm::Judge(TContactRecord& contact) {
    // A contact is rejected when all three fields are empty. Otherwise IsNewContact decides on
    // first name, last name and e-mail address whether the contact is a duplicate.
    if (!contact.FirstName.isEmpty() || !contact.LastName.isEmpty() || !contact.EMail.isEmpty()) {
        if (m_writer->IsNewContact(contact.FirstName, contact.LastName, contact.EMail)) {
            m_writer->Post(contact);
            ui->NameLabel->setText(contact.FullName());
            ++m_imported;
        } else {
            ++m_rejected;
        }
    } else {
        ++m_rejected;
    }
    // Rejected contacts also count toward the batch, so a commit can follow a contact that wrote
    // nothing.
    if (++m_sinceCommit >= CommitBatch) {
        m_sinceCommit = 0;
        m_writer->Commit();
    }
}
