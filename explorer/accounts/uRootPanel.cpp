/*
 * Builds the root settings page. The constructor styles the title bands and the about panel, sets
 * the default ShowModal and OpenUrl hooks, wires the links, the folder status list and the tab
 * change, and then calls ConnectAccounts and ConnectSettings. ShowRoot looks for the store once
 * and records the result in m_hasStore; that flag gates every later load. It then loads the POP3
 * accounts, the folder status and the default-client state, and it makes the rule list the first
 * time it runs with a store. The server settings tab reloads the SMTP accounts and the global
 * settings each time it becomes current.
 */
#include "uRootPanel.h"

#include "FolderImages.h"
#include "core/ShowErrors.h"
#include "frFilterList.h"
#include "store/FolderRows.h"
#include "uDataUtilities.h"
#include "uFileInfoForm.h"
#include "uLanguage.h"
#include "uRegUtils.h"
#include "ui_uRootPanel.h"

#include <QDesktopServices>
#include <QGroupBox>
#include <QHeaderView>
#include <QTreeWidget>
#include <QUrl>
#include <algorithm>
#include <array>

namespace {

// ImageList2 holds the folder pictures in this order of folder types.
constexpr std::array<int, 6> kImageListTypes = {folInBox, folDraft, folSent, folOutBox, folDeleted, folUser};

// The title bands: white bold text on a gradient from blue to the window colour.
const char* const kGradientBand =
    "QLabel { color: white; font-family: 'Courier New'; font-weight: bold; padding: 4px;"
    " background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #0000ff, stop:1 palette(window)); }";

}  // namespace

// For the six folder types, kImageListTypes[FolderStatusImageIndex(t)] == t; for example,
// folOutBox gives 3 and kImageListTypes[3] is folOutBox. Any other type gives -1, and
// LoadFolderStatus skips it.
int TRootPanel::FolderStatusImageIndex(int folderType) {
    switch (folderType) {
    case folInBox: return 0;
    case folOutBox: return 3;
    case folDraft: return 1;
    case folDeleted: return 4;
    case folSent: return 2;
    case folUser: return 5;
    default: return -1;
    }
}

TRootPanel::TRootPanel(QWidget* parent) : TRootPage(parent), ui(std::make_unique<Ui::RootPanel>()) {
    ui->setupUi(this);
    // These are the default hooks; tests replace them.
    ShowModal = [](QDialog& dialog) { return dialog.exec(); };
    OpenUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };

    ui->JvGradientCaption1->setStyleSheet(QString::fromLatin1(kGradientBand));
    ui->JvGradientCaption4->setStyleSheet(QString::fromLatin1(kGradientBand));
    QPalette white = ui->PanelAbout->palette();
    white.setColor(QPalette::Window, Qt::white);
    ui->PanelAbout->setPalette(white);
    // The href is ignored: the lambda below drops the link text and opens the configured help URL.
    ui->JvHotLink1->setText(QStringLiteral("<a href=\"help\">Nuvix.</a>"));
    ui->JvHotLink1->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    connect(ui->JvHotLink1, &QLabel::linkActivated, this, [this] { JvHotLink1Click(); });
    connect(ui->SpeedButton2, &QToolButton::clicked, this, &TRootPanel::NuvixFilesJvHotLinkClick);

    QTreeWidget* status = ui->FolderStatusListView;
    status->setHeaderLabels({QStringLiteral("Folder"), QStringLiteral("Number of mails"), QStringLiteral("Number of new mails")});
    status->setSelectionMode(QAbstractItemView::NoSelection);
    // Column 0 starts at 200 pixels wide; the two count columns follow their contents.
    status->header()->resizeSection(0, 200);
    status->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    status->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    for (int column : {1, 2})
        status->headerItem()->setTextAlignment(column, Qt::AlignCenter);

    // The server settings reload on every switch to their tab, not only on the first one.
    connect(ui->PageControl1, &QTabWidget::currentChanged, this, [this](int index) {
        if (ui->PageControl1->widget(index) == ui->TabSheetServerSettings)
            TabSheetServerSettingsShow();
    });
    ConnectAccounts();
    ConnectSettings();
}

TRootPanel::~TRootPanel() = default;

void TRootPanel::ShowRoot() {
    // One look for the store: without it one message says so, and nothing else is asked of it.
    m_hasStore = !GetDatabasePath().isEmpty();
    if (!m_hasStore) {
        // The lists are cleared so that rows from an earlier show with a store do not remain.
        ui->CheckListBoxPopAccounts->clear();
        ui->CheckListBoxSMTPAccounts->clear();
        ui->FolderStatusListView->clear();
        ShowingErrors([this] { ShowDefaultClientState(); });
        return;
    }
    // The inbox accounts load first, then the folder status, then the default-client state.
    ShowingErrors([this] {
        LoadPop3Accounts(GetInboxFolderId());
        LoadFolderStatus();
        ShowDefaultClientState();
    });
    // The rule list is made only once; later calls reuse it.
    if (!m_frameFilterList) {
        // The rule list reads its rules as soon as it exists: only the root's view makes it.
        ShowingErrors([this] {
            m_frameFilterList = new TFrameFilterList(ui->GroupBoxFilterSettings);
            m_frameFilterList->setObjectName(QStringLiteral("FrameFilterList"));
            ui->FilterSettingsLayout->addWidget(m_frameFilterList);
            ui->FilterSettingsLayout->addStretch();
            ApplyLanguageFile([this](const TIniFile& ini) { m_frameFilterList->TranslateCaptions(ini); });
            // The list's own size, unless the buttons beside it (in the font and language shown)
            // need more: then the frame and its box grow so that no button covers the list.
            m_frameFilterList->setFixedSize(m_frameFilterList->sizeHint().expandedTo(QSize(296, 294)));
            QGroupBox* box = ui->GroupBoxFilterSettings;
            // The box never shrinks below its minimum width, but it widens to fit the resized
            // frame.
            box->setFixedWidth(std::max(box->minimumWidth(), box->sizeHint().width()));
        });
    }
}

void TRootPanel::TabSheetServerSettingsShow() {
    // Without a store found by the last ShowRoot, the tab keeps whatever it shows.
    if (!m_hasStore)
        return;
    ShowingErrors([this] {
        LoadSmtpAccounts();
        LoadGlobalSettings();
    });
}

void TRootPanel::LoadFolderStatus() {
    if (!m_hasStore)
        return;
    // The list is cleared first, so it stays empty when LoadFolders gives nullopt.
    ui->FolderStatusListView->clear();
    const std::optional<QList<TFolderRow>> rows = FolderRows::LoadFolders();
    if (!rows)
        return;
    for (const TFolderRow& r : *rows)
        if (FolderStatusImageIndex(r.FolderType) >= 0)
            AddFolderStatusItem(r.ID, r.Name, r.FolderType, CountMails(r.ID), CountUnreadMails(r.ID));
}

void TRootPanel::AddFolderStatusItem(int id, const QString& name, int type, int count, int unreadCount) {
    // The icons are loaded once, on the first call, and they are indexed by folder type value.
    static const QList<QIcon> byType = FolderTypeImages();
    auto* item = new QTreeWidgetItem(ui->FolderStatusListView);
    item->setText(0, name);
    // The folder's ID is kept in the item's UserRole.
    item->setData(0, Qt::UserRole, id);
    const int image = FolderStatusImageIndex(type);
    // kImageListTypes[image] is the folder type again; the size check keeps at() within the icon
    // list.
    if (image >= 0 && kImageListTypes[size_t(image)] < byType.size())
        item->setIcon(0, byType.at(kImageListTypes[size_t(image)]));
    item->setText(1, QString::number(count));
    item->setText(2, QString::number(unreadCount));
    item->setTextAlignment(1, Qt::AlignCenter);
    item->setTextAlignment(2, Qt::AlignCenter);
}

void TRootPanel::NuvixFilesJvHotLinkClick() {
    // The dialog lives on the stack for the modal run, and its result is ignored.
    TFileInfoForm form(this);
    ShowModal(form);
}

void TRootPanel::JvHotLink1Click() {
    const QString url = GetOnlineHelpUrl();
    // An empty help URL does nothing. fromUserInput turns a bare host such as example.com into an
    // http address.
    if (!url.isEmpty())
        OpenUrl(QUrl::fromUserInput(url));
}

void TRootPanel::TranslateCaptions(const TIniFile& ini) {
    const QString s = QStringLiteral("MailListForm");
    LoadTabSheetCaption(s, &ini, ui->TabSheetAbout, QStringLiteral("About"));
    LoadTabSheetCaption(s, &ini, ui->TabSheetServerSettings, QStringLiteral("Server settings"));
    LoadTabSheetCaption(s, &ini, ui->TabSheetFilters, QStringLiteral("Filters"));
    LoadGroupBoxCaption(s, &ini, ui->GroupBoxAccounts, QStringLiteral("Inbox accounts"));
    LoadButtonCaption(s, &ini, ui->ButtonNewPOP3Account, QStringLiteral("New"));
    LoadButtonCaption(s, &ini, ui->ButtonDeletePOP3Account, QStringLiteral("Delete"));
    LoadButtonCaption(s, &ini, ui->ButtonChangePOP3Account, QStringLiteral("Change"));
    LoadGroupBoxCaption(s, &ini, ui->GroupBoxSMTP, QStringLiteral("SMTP accounts"));
    LoadButtonCaption(s, &ini, ui->ButtonNewSMTPAccount, QStringLiteral("New"));
    LoadButtonCaption(s, &ini, ui->ButtonDeleteSMTPAccount, QStringLiteral("Delete"));
    LoadButtonCaption(s, &ini, ui->ButtonChangeSMTPAccount, QStringLiteral("Change"));
    LoadTabSheetCaption(s, &ini, ui->TabSheetGeneral, QStringLiteral("General"));
    LoadTabSheetCaption(s, &ini, ui->TabSheetInBox, QStringLiteral("InBox"));
    LoadTabSheetCaption(s, &ini, ui->TabSheetOutBox, QStringLiteral("OutBox"));
    LoadGroupBoxCaption(s, &ini, ui->GroupBoxDefaultEmailClient, QStringLiteral("Default Email Client"));
    LoadGroupBoxCaption(s, &ini, ui->GroupBoxApplication, QStringLiteral("Application"));
    LoadGroupBoxCaption(s, &ini, ui->GroupBoxSendAndReceive, QStringLiteral("Send and receive"));
    LoadLabelCaption(s, &ini, ui->LabelNuvixIsTheDefaultEmailClient, QStringLiteral("Nuvix is the default email client"));
    LoadButtonCaption(s, &ini, ui->ButtonSetToDefault, QStringLiteral("&Set to default"));
    LoadCheckBoxCaption(s, &ini, ui->CheckBoxStartOnWindowsStart, QStringLiteral("Start Nuvix when you log in"));
    LoadCheckBoxCaption(s, &ini, ui->CheckBoxSendAndReceiveTime, QStringLiteral("Check in- and outgoing mail every "));
    LoadCheckBoxCaption(s, &ini, ui->CheckBoxHangUpAfterSendAndReceive, QStringLiteral("Hang up after send and receive"));
    LoadLabelCaption(s, &ini, ui->LabelMinutes, QStringLiteral("Minute(s)"));
    // The rule list exists only after ShowRoot first ran with a store, and ShowRoot translates it
    // when it makes it.
    if (m_frameFilterList)
        m_frameFilterList->TranslateCaptions(ini);
}
