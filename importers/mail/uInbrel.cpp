#include "uInbrel.h"

#include "ui_uInbrel.h"
#include "uWizardPages.h"

#include "StrMan.h"
#include "core/MessageBox.h"
#include "core/NuvixError.h"
#include "uWorkDirs.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

namespace {

const QString FoldersFile = QStringLiteral("folders.dbx");

// The Outlook default folders offered, in this order.
struct OutlookFolderRow {
    int number;
    const char* folderName;
    const char* listText;
};
constexpr OutlookFolderRow OutlookFolders[] = {
    {olFolderDrafts, "Draft", "Drafts (Outlook)"},
    {olFolderInbox, "Inbox", "Inbox (Outlook)"},
    {olFolderOutbox, "Outbox", "Outbox (Outlook)"},
    {olFolderSentMail, "Sent", "SentMail (Outlook)"},
};

// Lets the window repaint and show progress; clicks and keys wait until the import is over.
void processPendingMessages() { QApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

}  // namespace

TImportMailForm::TImportMailForm(std::shared_ptr<IOutlookSource> outlook, QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::ImportMailForm>()), m_outlook(std::move(outlook)) {
    ui->setupUi(this);
    m_pages = new TWizardPages(ui->PageControl1, ui->ButtonPrev, ui->ButtonNext, ui->Panel1);
    m_pages->SetPageChangeHandler([this] { PageControl1Change(); });
    connect(ui->CheckListBox1, &QListWidget::itemChanged, this, &TImportMailForm::CheckListBox1ClickCheck);
}

TImportMailForm::~TImportMailForm() { uMailUtils::DeleteDirectoryTree(m_workDir, true); }

QListWidget* TImportMailForm::CheckList() const { return ui->CheckListBox1; }
QPushButton* TImportMailForm::ButtonPrev() const { return ui->ButtonPrev; }
QPushButton* TImportMailForm::ButtonNext() const { return ui->ButtonNext; }
QLabel* TImportMailForm::Label(const char* objectName) const { return findChild<QLabel*>(QLatin1String(objectName)); }

void TImportMailForm::FormCreate() {
    const bool outlookExpress = !GetOEStoreRoot().isEmpty() && QFileInfo::exists(DbxFilePath(FoldersFile));
    const bool outlook = IsOutlookAvailable();
    m_workDir = uMailUtils::CreateWorkSubdirectory();
    m_pages->SetPrevAction([this] { m_pages->PrevPage(); });
    m_pages->SetNextAction([this] { m_pages->NextPage(); });
    if (outlookExpress)
        ListOutlookExpressFolders();
    if (outlook)
        ListOutlookFolders();
    m_pages->SetPage(outlookExpress || outlook ? 0 : -1);
}

bool TImportMailForm::IsOutlookAvailable() { return IsOutlookSourceAvailable(m_outlook.get()); }

void TImportMailForm::addItem(const QString& text, TFolderHolder holder) {
    AddCheckItem(ui->CheckListBox1, text);
    m_holders.push_back(std::move(holder));
}

void TImportMailForm::ListOutlookExpressFolders() {
    m_folderList = {};
    try {
        ReadDbxIndex(FoldersFile, &m_folderList);
    } catch (const FileError& e) {
        MessageBox::showError(e.text());  // the folder list cannot be read: nothing to offer
        return;
    }
    const QSignalBlocker quiet(ui->CheckListBox1);
    ui->CheckListBox1->clear();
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
    int counts[std::size(OutlookFolders)] = {};
    try {
        for (size_t i = 0; i < std::size(OutlookFolders); ++i)
            counts[i] = m_outlook->ItemCount(OutlookFolders[i].number);
    } catch (const NuvixError& e) {
        // The data file opened but cannot be read after all: none of its folders is offered.
        MessageBox::show(e.text(), MsgButtons::Ok, MsgIcon::Warning);
        return;
    }
    for (size_t i = 0; i < std::size(OutlookFolders); ++i)
        if (counts[i] > 0)
            addItem(QString::fromLatin1(OutlookFolders[i].listText),
                    TOutlookFolderHolder{QString::fromLatin1(OutlookFolders[i].folderName), OutlookFolders[i].number});
}

void TImportMailForm::FormResize() { m_pages->CenterButtons(); }

void TImportMailForm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    FormResize();
}

void TImportMailForm::closeEvent(QCloseEvent* event) {
    // Closing in the middle of an import would free the window under its own loop.
    if (m_pages->Busy())
        event->ignore();
    else
        QWidget::closeEvent(event);
}

void TImportMailForm::PageControl1Change() {
    switch (m_pages->PageIndex()) {
    case 2:
        ui->ButtonPrev->setEnabled(false);
        ui->ButtonNext->setText(QStringLiteral("Finish"));
        m_pages->SetNextAction([this] { CloseWizard(); });
        ui->ImportCounterLabel->setText(QStringLiteral("Imported messages ") + QString::number(m_messageCount));
        break;
    case 0:
        ui->ButtonPrev->setEnabled(false);
        CheckListBox1ClickCheck();
        break;
    case 1:
        ui->ButtonPrev->setEnabled(true);
        m_pages->SetNextAction([this] { ImportCheckedFolders(); });
        ui->ButtonNext->setEnabled(true);
        ImportCheckedFolders();
        break;
    default:
        break;
    }
}

void TImportMailForm::CheckListBox1ClickCheck() {
    if (AnyItemChecked(ui->CheckListBox1)) {
        ui->ButtonNext->setText(QStringLiteral("Next"));
        m_pages->SetNextAction([this] { m_pages->NextPage(); });
    } else {
        ui->ButtonNext->setText(QStringLiteral("Cancel"));
        m_pages->SetNextAction([this] { CloseWizard(); });
    }
}

void TImportMailForm::CloseWizard() { close(); }

void TImportMailForm::ImportCheckedFolders() {
    if (m_pages->Busy())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_pages->SetBusy(true);
    // Also after an error: the error box follows, and the window can be closed again.
    auto restore = qScopeGuard([this] {
        m_pages->SetBusy(false);
        QApplication::restoreOverrideCursor();
    });
    m_messageCount = 0;
    for (int row = 0; row < ui->CheckListBox1->count(); ++row) {
        if (ui->CheckListBox1->item(row)->checkState() != Qt::Checked)
            continue;
        if (const auto* oe = std::get_if<TOEFolderHolder>(&m_holders.at(size_t(row)))) {
            try {
                ImportOutlookExpressFolder(oe->FolderInfo);
            } catch (const FileError& e) {
                MessageBox::showError(e.text());  // one unreadable store file skips its folder
            }
        } else {
            const auto& outlook = std::get<TOutlookFolderHolder>(m_holders.at(size_t(row)));
            m_importer.ImportOutlookFolder(
                *m_outlook, outlook.FolderName, [this](const TImportedMail& mail, int index) { ShowImportProgress(mail, index); },
                outlook.OutlookFolderType);
        }
    }
    restore.dismiss();
    m_pages->SetBusy(false);
    QApplication::restoreOverrideCursor();
    m_pages->NextPage();
}

void TImportMailForm::ImportOutlookExpressFolder(const Toe5_FolderInfo& folder) {
    if (folder.FileName.isEmpty())
        return;
    // One opening for the index and every text of the folder.
    TDbxFolderFile file(folder.FileName);
    for (const Toe5_MessageInfo& message : file.Messages().messages) {
        const std::optional<QByteArray> text = file.MessageText(message.TextPointer);
        if (!text)
            continue;  // the text of a message imported already
        const QByteArray& source = *text;
        const QString path = m_workDir + NewGuidString() + QStringLiteral(".eml");
        StringManager.WriteTextFile(path, source);
        auto removeFile = qScopeGuard([&path] { QFile::remove(path); });
        const TImportedMail mail = m_importer.ImportEmlFile(path, folder.Name);
        ++m_messageCount;
        ui->LabelCount->setText(QString::number(m_messageCount));
        ShowMail(mail);
        processPendingMessages();
    }
}

void TImportMailForm::ShowMail(const TImportedMail& mail) {
    ui->LabelFrom->setText(mail.From);
    ui->LabelDate->setText(mail.Date);
    ui->LabelTo->setText(mail.To);
    ui->LabelSubject->setText(mail.Subject);
}

void TImportMailForm::ShowImportProgress(const TImportedMail& mail, int index) {
    ShowMail(mail);
    ui->LabelCount->setText(QString::number(index));
    ++m_messageCount;
    processPendingMessages();
}
