/*
 * Runs the mail import wizard. FormCreate lists the Outlook Express folders that hold mail and the
 * Outlook default folders that hold items. Each check list row is paired by index with a holder in
 * m_holders. ImportCheckedFolders sends each checked row down one of two paths. The Outlook
 * Express path writes each message text to a temporary .eml file in the work directory and imports
 * it; the Outlook path goes to the importer with a progress callback. The work directory made in
 * FormCreate is deleted with the form.
 */
#include "uInbrel.h"

#include "ui_uInbrel.h"
#include "uWizardPages.h"

#include "StrMan.h"
#include "core/MessageBox.h"
#include "core/NuvixError.h"
#include "uWorkDirs.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

namespace {

// The Outlook Express folder list; FormCreate offers Outlook Express folders only when this file
// exists.
const QString FoldersFile = QStringLiteral("folders.dbx");

// The Outlook default folders offered, in this order.
struct OutlookFolderRow {
    // The Outlook folder number passed to ItemCount, HasFolder and the importer.
    int number;
    // The folder name stored in TOutlookFolderHolder.
    const char* folderName;
    // The row text shown in the check list.
    const char* listText;
    const char* name;  // as a message names it
};
constexpr OutlookFolderRow OutlookFolders[] = {
    {olFolderDrafts, "Draft", "Drafts (Outlook)", "Drafts"},
    {olFolderInbox, "Inbox", "Inbox (Outlook)", "Inbox"},
    {olFolderOutbox, "Outbox", "Outbox (Outlook)", "Outbox"},
    {olFolderSentMail, "Sent", "SentMail (Outlook)", "Sent Items"},
};

// What the user is told of folders of a data file that could not be read.
QString DamagedFoldersText(const QStringList& names, const QString& dataFile) {
    // The names must not be empty, because the last one is taken unconditionally. For example
    // "Inbox", "Outbox" and "Sent Items" give "The folders "Inbox", "Outbox" and "Sent Items" …
    // are damaged", while a single name gives the singular text.
    QStringList quoted;
    for (const QString& name : names)
        quoted << u'"' + name + u'"';
    const QString last = quoted.takeLast();
    if (quoted.isEmpty())
        return QStringLiteral("The folder %1 of the Outlook data file \"%2\" is damaged and cannot be read; it is left out.")
            .arg(last, dataFile);
    return QStringLiteral("The folders %1 and %2 of the Outlook data file \"%3\" are damaged and cannot be read; they are left out.")
        .arg(quoted.join(QStringLiteral(", ")), last, dataFile);
}

}  // namespace

// The summary callback reads the count when called, for example "Imported messages 7".
TImportMailForm::TImportMailForm(std::shared_ptr<IOutlookSource> outlook, QWidget* parent)
    : TImportWizardForm(parent), ui(std::make_unique<Ui::ImportMailForm>()), m_outlook(std::move(outlook)) {
    ui->setupUi(this);
    SetUpPages({ui->PageControl1, ui->CheckListBox1, ui->ButtonPrev, ui->ButtonNext, ui->Panel1, ui->ImportCounterLabel},
               [this] { ImportCheckedFolders(); },
               [this] { return QStringLiteral("Imported messages ") + QString::number(m_messageCount); });
}

TImportMailForm::~TImportMailForm() { uMailUtils::DeleteDirectoryTree(m_workDir, true); }

QPushButton* TImportMailForm::ButtonPrev() const { return ui->ButtonPrev; }
QPushButton* TImportMailForm::ButtonNext() const { return ui->ButtonNext; }

void TImportMailForm::FormCreate() {
    // Outlook Express is offered only when a store root is known and its folders.dbx exists.
    const bool outlookExpress = !GetOEStoreRoot().isEmpty() && QFileInfo::exists(DbxFilePath(FoldersFile));
    const bool outlook = IsOutlookAvailable();
    // The work directory is made before any import can write .eml files into it.
    m_workDir = uMailUtils::CreateWorkSubdirectory();
    if (outlookExpress)
        ListOutlookExpressFolders();
    if (outlook)
        ListOutlookFolders();
    ShowFirstPage(outlookExpress || outlook);
}

bool TImportMailForm::IsOutlookAvailable() { return IsOutlookSourceAvailable(m_outlook.get()); }

// The row and its holder are appended together so their indexes stay aligned; ImportCheckedFolders
// looks up holders by row.
void TImportMailForm::addItem(const QString& text, TFolderHolder holder) {
    AddCheckItem(ui->CheckListBox1, text);
    m_holders.push_back(std::move(holder));
}

void TImportMailForm::ListOutlookExpressFolders() {
    // The list is reset first, so a failed read leaves no earlier folders behind.
    m_folderList = {};
    try {
        ReadDbxIndex(FoldersFile, &m_folderList);
    } catch (const FileError& e) {
        MessageBox::showError(e.text());  // the folder list cannot be read: nothing to offer
        return;
    }
    // Signals from the list are blocked while it is cleared and refilled.
    const QSignalBlocker quiet(ui->CheckListBox1);
    ui->CheckListBox1->clear();
    // The holders are cleared together with the rows; ListOutlookFolders runs afterwards and
    // appends to both.
    m_holders.clear();
    for (const Toe5_FolderInfo& folder : m_folderList.folders)
        if (FolderHasMail(folder.FileName))
            addItem(folder.Name + QStringLiteral(" (Outlook Express)"), TOEFolderHolder{folder});
}

bool TImportMailForm::FolderHasMail(const QString& fileName) const {
    if (fileName.isEmpty())
        return false;
    TDbxIndex list;
    try {
        ReadDbxIndex(fileName, &list);
    } catch (const FileError&) {
        return false;  // a folder whose file cannot be read is not offered
    }
    for (const Toe5_MessageInfo& m : list.messages)
        if (m.Text0B.isEmpty())
            return true;
    return false;
}

void TImportMailForm::ListOutlookFolders() {
    // Each folder is counted on its own: a damaged one that ends the reader is left out and named,
    // and the next folder is read by a new reader.
    int counts[std::size(OutlookFolders)] = {};
    bool anyRead = false, anyFound = false;
    QStringList damaged;
    QString lastError;
    for (size_t i = 0; i < std::size(OutlookFolders); ++i) {
        try {
            // ItemCount can throw NuvixError; catching it for each folder lets the remaining
            // folders still be counted.
            counts[i] = m_outlook->ItemCount(OutlookFolders[i].number);
            anyRead = true;
            // An empty folder still counts as found when HasFolder confirms it. HasFolder is not
            // called once a folder has already been found or the count is positive.
            anyFound = anyFound || counts[i] > 0 || m_outlook->HasFolder(OutlookFolders[i].number);
        } catch (const NuvixError& e) {
            counts[i] = 0;
            damaged << QString::fromLatin1(OutlookFolders[i].name);
            lastError = e.text();
        }
    }
    if (!anyRead) {
        // The data file opened but none of its folders can be read: the file is damaged.
        MessageBox::show(lastError, MsgButtons::Ok, MsgIcon::Warning);
        return;
    }
    // The warning names every damaged folder. The "no mail folder" text appears only when no
    // folder was damaged and none was found.
    if (!damaged.isEmpty()) {
        MessageBox::show(DamagedFoldersText(damaged, m_outlook->DataFile()), MsgButtons::Ok, MsgIcon::Warning);
    } else if (!anyFound) {
        ui->NoMailFolderLabel->setText(
            QStringLiteral("No mail folder of the Outlook data file \"%1\" could be found.").arg(m_outlook->DataFile()));
        ui->NoMailFolderLabel->show();
        // The list is hidden when it has no rows, for example when no Outlook Express folders were
        // listed.
        ui->CheckListBox1->setVisible(ui->CheckListBox1->count() > 0);
    }
    // Only folders with a positive count are listed, in table order, after any warning has been
    // shown.
    for (size_t i = 0; i < std::size(OutlookFolders); ++i)
        if (counts[i] > 0)
            addItem(QString::fromLatin1(OutlookFolders[i].listText),
                    TOutlookFolderHolder{QString::fromLatin1(OutlookFolders[i].folderName), OutlookFolders[i].number});
}

void TImportMailForm::ImportCheckedFolders() {
    // A call made while an import runs returns at once.
    if (Pages().Busy())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Pages().SetBusy(true);
    // Also after an error: the error box follows, and the window can be closed again.
    auto restore = qScopeGuard([this] {
        Pages().SetBusy(false);
        QApplication::restoreOverrideCursor();
    });
    m_messageCount = 0;
    for (int row = 0; row < ui->CheckListBox1->count(); ++row) {
        if (ui->CheckListBox1->item(row)->checkState() != Qt::Checked)
            continue;
        // The holder is found by row number; at() throws if the rows and m_holders ever differ in
        // length.
        if (const auto* oe = std::get_if<TOEFolderHolder>(&m_holders.at(size_t(row)))) {
            try {
                ImportOutlookExpressFolder(oe->FolderInfo);
            } catch (const FileError& e) {
                MessageBox::showError(e.text());  // one unreadable store file skips its folder
            }
        } else {
            const auto& outlook = std::get<TOutlookFolderHolder>(m_holders.at(size_t(row)));
            // The callback receives each mail with the importer's index for it.
            m_importer.ImportOutlookFolder(
                *m_outlook, outlook.FolderName, [this](const TImportedMail& mail, int index) { ShowImportProgress(mail, index); },
                outlook.OutlookFolderType);
        }
    }
    // The guard is dismissed and its steps are repeated by hand, so busy and the cursor are
    // cleared before NextPage runs.
    restore.dismiss();
    Pages().SetBusy(false);
    QApplication::restoreOverrideCursor();
    Pages().NextPage();
}

void TImportMailForm::ImportOutlookExpressFolder(const Toe5_FolderInfo& folder) {
    // A folder without a file name is skipped, as FolderHasMail also does.
    if (folder.FileName.isEmpty())
        return;
    // One opening for the index and every text of the folder.
    TDbxFolderFile file(folder.FileName);
    for (const Toe5_MessageInfo& message : file.Messages().messages) {
        const std::optional<QByteArray> text = file.MessageText(message.TextPointer);
        if (!text)
            continue;  // the text of a message imported already
        const QByteArray& source = *text;
        // A new GUID gives each message its own file name in the work directory.
        const QString path = m_workDir + NewGuidString() + QStringLiteral(".eml");
        StringManager.WriteTextFile(path, source);
        // The guard deletes the temporary file once the message is imported, even when
        // ImportEmlFile throws.
        auto removeFile = qScopeGuard([&path] { QFile::remove(path); });
        const TImportedMail mail = m_importer.ImportEmlFile(path, folder.Name);
        ++m_messageCount;
        ui->LabelCount->setText(QString::number(m_messageCount));
        ShowMail(mail);
        ProcessPendingMessages();
    }
}

void TImportMailForm::ShowMail(const TImportedMail& mail) {
    ui->LabelFrom->setText(mail.From);
    ui->LabelDate->setText(mail.Date);
    ui->LabelTo->setText(mail.To);
    ui->LabelSubject->setText(mail.Subject);
}

// The label shows the importer's index within the current folder, while m_messageCount keeps
// counting across all folders for the summary.
void TImportMailForm::ShowImportProgress(const TImportedMail& mail, int index) {
    ShowMail(mail);
    ui->LabelCount->setText(QString::number(index));
    ++m_messageCount;
    ProcessPendingMessages();
}
