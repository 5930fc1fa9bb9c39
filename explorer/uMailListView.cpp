/*
 * Builds the mail namespace's folder view and routes each folder item to the panel its type calls
 * for. The constructor sets up the designer form, three single-shot timers, the toolbar, the
 * splitter, the contact store with its grid and bar, and the actions. SxShellViewFormCreate then
 * makes the work directory, applies the translated captions, installs the standard list columns
 * and, when a notification directory exists, watches its notify file. SxShellViewFormProcessItems
 * decodes the item's TMailGrain, loads that folder's list and lets ShowFolderType pick the panel,
 * while later changes of the notify file refresh the list. Teardown writes a pending list height,
 * stops the preview worker before the work directory is deleted, and disconnects the contact
 * store.
 */
#include "uMailListView.h"

#include "ui_uMailListView.h"
#include "PreviewWorker.h"
#include "uHTMLBrowser.h"
#include "uMailGrain.h"
#include "uViewModule.h"

#include "IniFile.h"
#include "MailListDelegate.h"
#include "MailListImages.h"
#include "VpContactButtonBar.h"
#include "VpContactGrid.h"
#include "VpContactStore.h"
#include "uDataUtilities.h"
#include "uTrovik.h"
#include "uLanguage.h"
#include "uNotify.h"
#include "uRegUtils.h"
#include "uWorkDirs.h"

#include "core/MessageBox.h"
#include "core/ShowErrors.h"
#include "files/DirWatcher.h"
#include "ui/ThemeIcon.h"

#include <QColorDialog>
#include <QHeaderView>
#include <QSplitter>
#include <QLabel>
#include <QTimer>
#include <QToolButton>

namespace {

// A function-local static: made on first use, shared by every view, and empty until
// SetRootPageFactory fills it.
TMailListSxShellViewForm::RootPageFactory& RootPages() {
    static TMailListSxShellViewForm::RootPageFactory factory;
    return factory;
}

// The language file section holding the toolbar and action captions.
const char* const kSection = "MailListForm";

}  // namespace

// Views already holding a root page keep it, since ShowFolderType only calls the factory while
// m_rootPage is null.
void TMailListSxShellViewForm::SetRootPageFactory(RootPageFactory factory) { RootPages() = std::move(factory); }

// The three timers have the form as QObject parent, so Qt deletes them with it.
TMailListSxShellViewForm::TMailListSxShellViewForm(QWidget* parent)
    : QWidget(parent),
      ui(std::make_unique<Ui::MailListSxShellViewForm>()),
      m_timerDecodeMail(new QTimer(this)),
      m_timerReadMail(new QTimer(this)),
      m_heightWrite(new QTimer(this)) {
    ui->setupUi(this);
    // The panels stay out of sight until the folder's type picks one.
    ShowPanel(nullptr);
    ui->LabelDeleteQuestion->hide();  // its caption is the delete question's text
    m_timerDecodeMail->setObjectName(QStringLiteral("TimerDecodeMail"));
    // The decode timer fires once, 70 ms after each start; the read timer fires once, 2.5 s after
    // each start.
    m_timerDecodeMail->setSingleShot(true);
    m_timerDecodeMail->setInterval(70);
    connect(m_timerDecodeMail, &QTimer::timeout, this, &TMailListSxShellViewForm::TimerDecodeMailTimer);
    m_timerReadMail->setObjectName(QStringLiteral("TimerReadMail"));
    m_timerReadMail->setSingleShot(true);
    m_timerReadMail->setInterval(2500);
    connect(m_timerReadMail, &QTimer::timeout, this, &TMailListSxShellViewForm::TimerReadMailTimer);
    m_heightWrite->setSingleShot(true);
    m_heightWrite->setInterval(300);
    connect(m_heightWrite, &QTimer::timeout, this, &TMailListSxShellViewForm::SaveListHeight);
    // Defaults: run the dialog modally and return its result code; ask for a colour starting at
    // black, which gives an invalid QColor when cancelled.
    ExecDialog = [](QDialog& dialog) { return dialog.exec(); };
    ChooseColor = [](QWidget* owner) { return QColorDialog::getColor(Qt::black, owner); };

    // Every tool button found in the toolbar gets the same 64x50 text-under-icon look with
    // 24-pixel icons.
    for (QToolButton* b : ui->ToolBar1->findChildren<QToolButton*>()) {
        b->setAutoRaise(true);
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setFixedSize(64, 50);
        b->setIconSize(QSize(24, 24));
    }
    auto icon = [](const char* name) { return ThemeIcon::named(QLatin1String(name)); };
    ui->SpeedButtonNewMail->setIcon(icon("mail-message-new"));
    ui->SpeedButtonReply->setIcon(icon("mail-reply-sender"));
    ui->SpeedButtonReplyAll->setIcon(icon("mail-reply-all"));
    ui->SpeedButtonForward->setIcon(icon("mail-forward"));
    ui->SpeedButtonDelete->setIcon(icon("edit-delete"));
    ui->SpeedButtonSearch->setIcon(icon("edit-find"));
    // The caption labels of the header block are bold and sized to their text.
    for (const char* name : {"LabelFrom", "LabelTo", "LabelDate", "LabelSubject"}) {
        QLabel* label = Label(name);
        QFont f = label->font();
        f.setBold(true);
        label->setFont(f);
        label->adjustSize();
    }
    // The value labels ignore their text's width, so a long subject or address cannot widen the
    // panel.
    for (const char* name : {"LabelFromTxt", "LabelToTxt", "LabelDateTxt", "LabelSubjectTxt"})
        Label(name)->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // Panel1, the splitter and the list all pass their events through this form's eventFilter.
    ui->Panel1->installEventFilter(this);
    // The first pane can never be collapsed and does not stretch; the second pane takes all the
    // extra space when the splitter grows.
    ui->MailListdfsSplitter->setCollapsible(0, false);
    ui->MailListdfsSplitter->setStretchFactor(0, 0);
    ui->MailListdfsSplitter->setStretchFactor(1, 1);
    ui->MailListdfsSplitter->installEventFilter(this);
    connect(ui->MailListdfsSplitter, &QSplitter::splitterMoved, this, &TMailListSxShellViewForm::MailListdfsSplitterMoved);

    // The store belongs to the form; the bar and grid sit in the address book panel, the bar
    // steering the grid and the grid showing the store.
    m_contactStore = new TVpContactStore(this);
    m_contactBar = new TVpContactButtonBar(ui->PanelAdressBok);
    m_contactGrid = new TVpContactGrid(ui->PanelAdressBok);
    m_contactGrid->ColumnWidth = 145;
    m_contactGrid->BarWidth = 2;
    m_contactGrid->BarColor = QColor(192, 192, 192);
    m_contactGrid->AllowInPlaceEditing = true;
    m_contactGrid->SetDataStore(m_contactStore);
    m_contactBar->SetContactGrid(m_contactGrid);
    ui->AdressBokLayout->addWidget(m_contactBar);
    ui->AdressBokLayout->addWidget(m_contactGrid, 1);

    // Made before the button connections below, because CreateActions links the delete button to
    // DeleteAction by name.
    CreateActions();
    connect(ui->SpeedButtonNewMail, &QToolButton::clicked, this, &TMailListSxShellViewForm::SpeedButtonNewMailClick);
    connect(ui->SpeedButtonReply, &QToolButton::clicked, this, &TMailListSxShellViewForm::SpeedButtonReplyClick);
    connect(ui->SpeedButtonReplyAll, &QToolButton::clicked, this, &TMailListSxShellViewForm::SpeedButtonReplyAllClick);
    connect(ui->SpeedButtonForward, &QToolButton::clicked, this, &TMailListSxShellViewForm::SpeedButtonForwardClick);
    connect(ui->SpeedButtonSearch, &QToolButton::clicked, this, &TMailListSxShellViewForm::SpeedButtonSearchClick);
    TMailListView* list = ui->MailListView;
    // Current-row changes come from the list's selection model, not from the view itself.
    connect(list->selectionModel(), &QItemSelectionModel::currentChanged, this, &TMailListSxShellViewForm::MailListViewChange);
    connect(list, &QTreeView::doubleClicked, this, &TMailListSxShellViewForm::MailListViewDblClick);
    connect(list->header(), &QHeaderView::sectionMoved, this, &TMailListSxShellViewForm::MailListViewHeaderDragged);
    list->installEventFilter(this);
    // Runs last, once every control and timer it touches exists.
    SxShellViewFormCreate();
}

// Teardown runs in the destructor body, before ui and the members are destroyed, so the controls
// and timers it uses still exist.
TMailListSxShellViewForm::~TMailListSxShellViewForm() { SxShellViewFormDestroy(); }

void TMailListSxShellViewForm::SxShellViewFormCreate() {
    m_mailWorkDir = uMailUtils::CreateWorkSubdirectory();
    LoadLanguageFile();
    // The standard columns whatever the form designs; of the captions read above only the
    // date captions stay, as they live in the list's date caption table.
    TMailListView* list = ui->MailListView;
    list->SetHeaderImages(MailListImages());
    list->SetImages(MailListImages());
    list->ClearColumns();
    list->AddStandardColumns();
    list->Delegate()->SetMessageStyle(true);
    // Without a notification directory no watcher is made, m_watcher stays null and the list never
    // refreshes on its own.
    const QString dir = GetShellNotifyDir();
    if (!dir.isEmpty()) {
        m_watcher = new DirWatcher(dir, NotifyFileName, this);
        connect(m_watcher, &DirWatcher::changed, this, &TMailListSxShellViewForm::SHLStShellNotificationFolderChange);
    }
}

void TMailListSxShellViewForm::SxShellViewFormDestroy() {
    // A height still waiting on the coalescing timer is written now, because the timer can no
    // longer fire once the form is gone.
    if (m_heightWrite->isActive())
        SaveListHeight();
    m_previewWorker.reset();  // nothing is written into the work directory after this
    // Skipped when no work directory path was obtained at creation.
    if (!m_mailWorkDir.isEmpty())
        uMailUtils::DeleteDirectoryTree(m_mailWorkDir, true);
    m_contactStore->Disconnect();
    // Deleted and nulled here, so no change signal can reach SHLStShellNotificationFolderChange
    // once teardown has started.
    delete m_watcher;
    m_watcher = nullptr;
}

void TMailListSxShellViewForm::LoadLanguageFile() {
    // ApplyLanguageFile hands the language ini to TranslateCaptions.
    ApplyLanguageFile([this](const TIniFile& ini) { TranslateCaptions(ini); });
}

void TMailListSxShellViewForm::TranslateCaptions(const TIniFile& ini) {
    const QString section = QLatin1String(kSection);
    LoadSpeedButtonCaption(section, &ini, ui->SpeedButtonNewMail, QStringLiteral("New Mail"));
    LoadSpeedButtonCaption(section, &ini, ui->SpeedButtonReply, QStringLiteral("Reply"));
    LoadSpeedButtonCaption(section, &ini, ui->SpeedButtonReplyAll, QStringLiteral("Reply all"));
    LoadSpeedButtonCaption(section, &ini, ui->SpeedButtonForward, QStringLiteral("Forward"));
    LoadSpeedButtonCaption(section, &ini, ui->SpeedButtonDelete, QStringLiteral("Delete"));
    LoadSpeedButtonCaption(section, &ini, ui->SpeedButtonSearch, QStringLiteral("Search"));
    // A root page made later gets its captions when ShowFolderType calls LoadLanguageFile right
    // after creating it.
    if (m_rootPage)
        m_rootPage->TranslateCaptions(ini);
    // Column captions are addressed by column index 3 to 6 in the MailListView section; the date
    // column takes five semicolon-separated captions, Received to Date.
    const QString list = QStringLiteral("MailListView");
    LoadColumnCaption(list, &ini, ui->MailListView, QStringLiteral("From"), 3);
    LoadColumnCaption(list, &ini, ui->MailListView, QStringLiteral("Subject"), 4);
    LoadColumnCaption(list, &ini, ui->MailListView, QStringLiteral("Received;Created;Sent;Deleted;Date"), 5);
    LoadColumnCaption(list, &ini, ui->MailListView, QStringLiteral("Folder"), 6);
    LoadActionCaption(section, &ini, Action(QStringLiteral("NewDraftAction")), QStringLiteral("New Mail"));
    LoadActionCaption(section, &ini, Action(QStringLiteral("MoveToFolderAction")), QStringLiteral("Move to folder..."));
}

void TMailListSxShellViewForm::SxShellViewFormProcessItems(const Shell::Item& folder) {
    // The address book connection of the previous folder is dropped before the new folder is
    // shown.
    m_contactStore->Disconnect();
    const TMailGrain grain = TMailGrain::CreateFromItem(folder);
    LoadMailList(grain.FolderId);
    // FolderType is narrowed to quint8, so a stored 257 would arrive as type 1.
    ShowFolderType(quint8(grain.FolderType));
}

void TMailListSxShellViewForm::LoadMailList(int folderId) {
    // m_loading is true only while OpenFolder runs. The Done guard clears it on return or on an
    // exception, so Loading() reports the load to any code that runs during it.
    m_loading = true;
    m_folderId = folderId;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{m_loading};
    ui->MailListView->OpenFolder(folderId);
}

void TMailListSxShellViewForm::ShowPanel(QWidget* panel) {
    // Exactly the given panel is visible and the other two are hidden; a null argument hides all
    // three, as the constructor does.
    for (QWidget* p : {ui->PanelMail, ui->PanelAdressBok, ui->RootPanel})
        p->setVisible(p == panel);
}

void TMailListSxShellViewForm::ShowFolderType(quint8 folderType) {
    // The list learns the type before any panel is shown.
    m_folderType = folderType;
    ui->MailListView->SetFolderType(folderType);
    switch (folderType) {
    case folRoot:
        // With a factory, the page is made on the first root visit and its captions are translated
        // at once; without one, a centred label goes into the root panel.
        if (!m_rootPage) {
            if (RootPages()) {
                m_rootPage = RootPages()(ui->RootPanel);
                ui->RootLayout->addWidget(m_rootPage);
                LoadLanguageFile();
            } else {
                auto* label = new QLabel(QStringLiteral("Nuvix"), ui->RootPanel);
                label->setAlignment(Qt::AlignCenter);
                ui->RootLayout->addWidget(label);
            }
        }
        if (m_rootPage)
            m_rootPage->ShowRoot();
        ShowPanel(ui->RootPanel);
        break;
    case folDraft:
        // Draft folders restore the split height like mail folders, but they get the draft context
        // menu on the mail panel instead of the READ notice.
        RestoreListHeight();
        ui->PanelMail->setContextMenuPolicy(Qt::CustomContextMenu);
        ShowPanel(ui->PanelMail);
        break;
    case folAddressBook: {
        const QString path = GetDatabasePath();
        // With no database path the store is not connected, yet the address book panel is still
        // shown.
        if (!path.isEmpty()) {
            m_contactStore->SetDirectory(path);
            m_contactStore->ResourceID = 1;
            m_contactStore->Connect();
        }
        ShowPanel(ui->PanelAdressBok);
        break;
    }
    default:
        RestoreListHeight();
        // The tray program resets its new-mail icon: the user is looking at the mail.
        WriteServerNotifyFile(QStringLiteral("READ"));
        ShowPanel(ui->PanelMail);
        break;
    }
}

void TMailListSxShellViewForm::NotifyShellChange() { WriteShellNotifyFile(); }

void TMailListSxShellViewForm::SHLStShellNotificationFolderChange() {
    // Inside ShowingErrors, a failed reload shows its error instead of leaving the slot with an
    // exception.
    ShowingErrors([&] {
        // The root page refreshes its folder status only while the root is shown; the address book
        // and the root have no message list to reload.
        if (m_rootPage && m_folderType == folRoot)
            m_rootPage->LoadFolderStatus();
        if (m_folderType == folAddressBook || m_folderType == folRoot)
            return;
        // The same guard as in LoadMailList: Loading() is true only during the refresh.
        m_loading = true;
        struct Done {
            bool& flag;
            ~Done() { flag = false; }
        } done{m_loading};
        ui->MailListView->RefreshFolder();
        // A message that left the folder is no longer the current one.
        if (m_currentMail && !Record(*m_currentMail))
            m_currentMail.reset();
    });
}

TFTrovik* TMailListSxShellViewForm::GetSearchForm() {
    if (!m_searchForm)
        m_searchForm = new TFTrovik(this);
    return m_searchForm;
}

void TMailListSxShellViewForm::SpeedButtonSearchClick() {
    ShowingErrors([&] {
        // Not modal: the view stays usable beside it.
        TFTrovik* form = GetSearchForm();
        form->show();
        form->raise();
        form->activateWindow();
    });
}

std::optional<TMailNodeData> TMailListSxShellViewForm::Record(qint32 mailId) const {
    // RowOf gives a negative row for an ID the list lacks, which yields nullopt; otherwise the
    // node is returned by value.
    const TMailListModel* model = ui->MailListView->Model();
    const int row = model->RowOf(mailId);
    return row >= 0 ? std::optional(model->Node(row)) : std::nullopt;
}

void TMailListSxShellViewForm::RowChanged(qint32 mailId) {
    TMailListModel* model = ui->MailListView->Model();
    // The model is told of the change by row, using whatever row RowOf returns for the ID.
    model->RowChanged(model->RowOf(mailId));
}

TMailListView* TMailListSxShellViewForm::MailListView() const { return ui->MailListView; }
TFrameBrowser* TMailListSxShellViewForm::FrameBrowser() const { return ui->FrameBrowser; }
QWidget* TMailListSxShellViewForm::PanelMail() const { return ui->PanelMail; }
QWidget* TMailListSxShellViewForm::PanelAdressBok() const { return ui->PanelAdressBok; }
QWidget* TMailListSxShellViewForm::RootPanel() const { return ui->RootPanel; }
// Controls are looked up by object name among all descendants; an unknown name gives null.
QLabel* TMailListSxShellViewForm::Label(const char* name) const { return findChild<QLabel*>(QLatin1String(name)); }
QToolButton* TMailListSxShellViewForm::SpeedButton(const char* name) const {
    return findChild<QToolButton*>(QLatin1String(name));
}

QWidget* CreateMailListView(const Shell::Item& folder, Shell::IShellBrowser* browser, QWidget* parent) {
    auto* view = new TMailListSxShellViewForm(parent);
    // The status bar parts are set before the folder loads, and only when a browser is given.
    if (browser)
        browser->SetStatusParts(TSxModuleView::StatusBarParts());
    // A folder that cannot be listed still gets its (empty) view; the error was shown.
    ShowingErrors([&] { view->SxShellViewFormProcessItems(folder); });
    return view;
}
