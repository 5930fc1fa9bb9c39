// The editor window's start-up: the command line, the per-mode start sequence, the compose
// set-up (accounts, themes), the caption and fonts, and the end of the window.
#include "uMainForm.h"

#include "MailComponent.h"
#include "StrMan.h"
#include "ScreenFonts.h"
#include "core/MessageBox.h"
#include "core/NuvixError.h"
#include "store/AddressCompleteRows.h"
#include "uAddressComplete.h"
#include "AttachmentStrip.h"
#include "uEditorFormatting.h"
#include "uEditorLayout.h"
#include "uMailDM.h"
#include "uViewModeActions.h"
#include "uWorkDirs.h"

#include "ui_uMainForm.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTemporaryDir>

namespace {

// Captions taken from data: "&" would otherwise mark a hot key and vanish.
QString menuText(const QString& text) {
    // Doubling each "&" makes the menu show it as text; for example "R&D" becomes "R&&D" and is
    // displayed as "R&D".
    QString t = text;
    return t.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

}  // namespace

// Builds the window's widgets and wiring only. Message, mode and accounts come later from
// FormCreate, so the menus and fields stay empty until it runs.
TEditorForm::TEditorForm(TMailDataModule* dataModule, QWidget* parent)
    : QMainWindow(parent), m_ui(std::make_unique<Ui::EditorForm>()), m_dataModule(dataModule) {
    m_ui->setupUi(this);
    EditorLayout::ShowToolBarPictures(*m_ui);
    m_ui->MenuHelp->menuAction()->setVisible(false);
    m_ui->MenuItemPageProperties->setVisible(false);
    TAttachmentStrip* attachments = m_ui->AttachMentJvListView;
    attachments->SetEditable(true);
    // The attachment strip asks for the directory at export time, so it always gets the
    // WorkDirectory of that moment rather than the empty one at construction.
    attachments->ExportDirectory = [this] { return WorkDirectory; };
    connect(attachments, &TAttachmentStrip::CountChanged, this, &TEditorForm::UpdateAttachmentCaption);
    connect(m_ui->AttachJvSpeedButton, &QToolButton::clicked, attachments, &TAttachmentStrip::AddAttachmentsClick);
    connect(m_ui->MenuItemInsertFileAttachment, &QAction::triggered, attachments, &TAttachmentStrip::AddAttachmentsClick);
    m_viewModeActions = new TViewModeActions(this);

    // The sender menu is filled by FillFromMenu during compose set-up; choosing an item here calls
    // FromMenuItemClick with that action.
    FromPopupMenu = new QMenu(this);
    FromPopupMenu->setObjectName(QStringLiteral("FromPopupMenu"));
    m_ui->FromJvArrowButton->setMenu(FromPopupMenu);
    m_ui->FromJvArrowButton->setPopupMode(QToolButton::InstantPopup);
    connect(FromPopupMenu, &QMenu::triggered, this, &TEditorForm::FromMenuItemClick);
    ThemesPopupMenu = new QMenu(this);
    ThemesPopupMenu->setObjectName(QStringLiteral("ThemesPopupMenu"));
    m_ui->ThemesJvArrowButton->setMenu(ThemesPopupMenu);
    m_ui->ThemesJvArrowButton->setPopupMode(QToolButton::InstantPopup);

    connect(m_ui->MenuItemSendMail, &QAction::triggered, this, &TEditorForm::MenuItemSendMailClick);
    connect(m_ui->SendMailJvSpeedButton, &QToolButton::clicked, this, &TEditorForm::SendMailJvSpeedButtonClick);
    connect(m_ui->MenuItemSendLater, &QAction::triggered, this, &TEditorForm::MenuItemSendLaterClick);
    connect(m_ui->MenuItemExit, &QAction::triggered, this, &TEditorForm::MenuItemExitClick);
    new TEditorFormatting(this);  // the formatting commands; a child of the window
    connect(Editor(), &HtmlEditor::pageLost, this, &TEditorForm::EditorPageLost);
    // The rollout button's checked state decides which handler runs, so expanding and collapsing
    // stay tied to the button's toggle.
    connect(m_ui->AttachmentsJvRolloutButton, &QToolButton::toggled, this, [this](bool on) {
        if (on)
            AttachmentsJvRolloutExpand();
        else
            AttachmentsJvRolloutCollapse();
    });
    CreateMessageTools();
    EditorLayout::Arrange(*this, *m_ui);
    // A baseline taken here still holds the blank fields when FormCreate returns early, so the
    // close question always has a snapshot to compare against.
    m_startFields = FieldsSnapshot();
}

TEditorForm::~TEditorForm() {
    // The guard keeps the clean-up to a single run; closeEvent already calls FormClose when the
    // window is closed normally.
    if (!m_closed)
        FormClose();
}

HtmlEditor* TEditorForm::Editor() const { return m_ui->Editor; }

void TEditorForm::Terminate() { m_terminated = true; }

void TEditorForm::FormCreate(const QStringList& arguments) {
    SkipCloseQuestion = false;
    // With no arguments the start-up ends at once, before any mail component is created.
    if (arguments.isEmpty()) {
        Terminate();
        return;
    }
    // The components must exist before ProcessCommandLine, because loading a message through
    // OpenInMode uses MhtFactory to unpack it.
    CreateMailComponents();
    if (m_terminated)
        return;
    // Priority is reset before the command line runs, because LoadMailFile may overwrite it from
    // the message's X-Priority header.
    MailPriority = 3;
    AttachmentsExpanded = false;
    // AttachmentsExpanded is already false, so this collapse does not record the pane's current
    // height as its open height.
    AttachmentsJvRolloutCollapse();
    ProcessCommandLine(arguments);
    if (m_terminated)
        return;
    EditorLayout::StartField(*m_ui)->setFocus();
    // What a person changes from here on is unsaved work (the close question).
    m_startFields = FieldsSnapshot();
}

void TEditorForm::CreateMailComponents() {
    try {
        MailComponentInit();
        MhtFactory = NewMhtConverter();
    } catch (const NuvixError&) {
        MessageBox::show(QStringLiteral("One or more modules is missing. Please reinstall Nuvix."), MsgButtons::Ok,
                         MsgIcon::Error);
        Terminate();
    }
}

void TEditorForm::ProcessCommandLine(const QStringList& arguments) {
    const TEditorStart start = ParseEditorCommandLine(arguments);
    switch (start.kind) {
    // A MAPI hand-over must name a regular file; a directory or a missing path takes the error
    // branch.
    case TEditorStart::MapiSend:
        MailFile = start.value;
        if (QFileInfo(MailFile).isFile()) {
            OpenInMode(emMapiSend);
        } else {
            MessageBox::show(QStringLiteral("Error sending by MAPI"));
            // The hand-over's directory is ours to remove (when the window goes), whatever became
            // of its file.
            WorkDirectory = QFileInfo(MailFile).absolutePath() + QLatin1Char('/');
            Terminate();
        }
        break;
    case TEditorStart::File:
        MailFile = start.value;
        // Unlike the MAPI case, exists() also accepts a directory here.
        if (QFileInfo::exists(MailFile)) {
            OpenInMode(emFile);
        } else {
            MessageBox::show(QStringLiteral("Missing file , ") + MailFile);
            Terminate();
        }
        break;
    case TEditorStart::MessageId:
        StartFromMessageId(start.mode, start.value);
        break;
    case TEditorStart::New:
        OpenInMode(emNew);
        break;
    case TEditorStart::Mailto: {
        // The mode is opened first so the compose set-up, including address completion on ToEdit,
        // is in place before the address is written into the field.
        OpenInMode(emMailto);
        const QSignalBlocker quiet(m_ui->ToEdit);  // no suggestions for text we put there
        SetPlainText(m_ui->ToEdit, start.value);
        break;
    }
    case TEditorStart::Nothing:
        break;
    }
}

void TEditorForm::StartFromMessageId(EditorMode mode, const QString& idText) {
    try {
        bool ok = false;
        // Surrounding spaces are allowed: " 42 " gives 42, while "42a" fails the check and the
        // program ends.
        SourceMailId = idText.trimmed().toInt(&ok);
        if (!ok) {
            Terminate();  // an ID that is not a number ends the program without a word
            return;
        }
        // The exported message is written into a fresh work directory; OpenInMode keeps this
        // directory for the id-based modes and loads the file from it.
        WorkDirectory = MakeWorkDirectory();
        MailFile = m_dataModule->ExportMailToFile(SourceMailId, WorkDirectory);
        if (MailFile.isEmpty()) {
            MessageBox::show(QStringLiteral("Error loading mail"));
            Terminate();
            return;
        }
        OpenInMode(mode);
    } catch (const NuvixError&) {
        Terminate();
    }
}

void TEditorForm::OpenInMode(EditorMode mode) {
    // OpenMode is set first because LoadMailFile and UpdateCaption both read it to decide fields
    // and caption.
    OpenMode = mode;
    SetViewLayout(mode);
    ClearAttachments();
    Editor()->setUseBrOnCarriageReturn(true);
    // A viewed message is read-only from its first moment; every other mode edits.
    Editor()->setBrowseMode(mode == emView);

    QString html;
    // New and mailto messages start from a blank page written into a new work directory.
    if (mode == emNew || mode == emMailto) {
        WorkDirectory = MakeWorkDirectory();
        html = WorkDirectory + QStringLiteral("init.html");
        if (!WriteBlankPage(html))
            return;
    } else {
        // WorkDirectory must be set before LoadMailFile, which writes the .mht file and the
        // unpacked HTML into it. For the remaining modes it was already set by StartFromMessageId.
        if (mode == emFile)
            WorkDirectory = MakeWorkDirectory();
        else if (mode == emMapiSend)
            WorkDirectory = QFileInfo(MailFile).absolutePath() + QLatin1Char('/');
        html = LoadMailFile(MailFile);
        // An empty result means loading failed and was already reported, so the window stays
        // without a document.
        if (html.isEmpty())
            return;
        if (mode == emReply)
            StripEmptyHead(html);
    }
    // The document shows no file from outside the work directory (its parts, the pictures put into it).
    Editor()->setFileFolder(WorkDirectory);
    // A blank start before the file is needless: loading the file replaces the document whole.
    ShowHtml(html);
    if (mode == emView) {
        InsertAttachmentPreview();
        UpdateCaption(m_ui->SubjectEdit->text());
        return;
    }
    if (mode == emReply || mode == emReplyAll || mode == emForward)
        InsertOriginalHeader();
    // A handed-over message too is sent from one of our accounts, like any other.
    SetupCompose();
    // A draft saved with a signature has it already.
    bool hasSignature = false;
    // The check is needed only when a footer exists; without one, InsertSignature does nothing
    // anyway.
    if (mode == emDraft && !SenderFooter.isEmpty()) {
        try {
            hasSignature = Editor()->hasElement(QStringLiteral("NuvixTable"));
        } catch (const HtmlEditError&) {
            // The page was given up; the person is told and writes on in an empty text.
        }
    }
    // Message files and MAPI hand-overs keep their body exactly as given, without an added
    // signature.
    if (mode != emFile && mode != emMapiSend && !hasSignature)
        InsertSignature();
    FillFontList();
    SetDefaultEditorFont();
    // What the start-up put into the document is no change of the user's.
    Editor()->clearDirty();
}

void TEditorForm::ShowHtml(const QString& path) { Editor()->loadFile(path); }

QString TEditorForm::MakeWorkDirectory() {
    // A subdirectory under the work directory is preferred; the temporary directory is only the
    // fallback.
    const QString dir = CreateWorkSubdirectory();
    if (!dir.isEmpty())
        return dir;
    // Without a usable WorkDir the files go to a private directory of our own, never into the
    // current directory, and still go away with the window.
    m_fallbackWorkDir = std::make_unique<QTemporaryDir>();
    // An empty string results when even the temporary directory cannot be created.
    return m_fallbackWorkDir->isValid() ? m_fallbackWorkDir->path() + QLatin1Char('/') : QString();
}

void TEditorForm::SetPlainText(QPlainTextEdit* edit, const QString& text) { edit->setPlainText(text); }

void TEditorForm::SetViewLayout(EditorMode mode) {
    // Every mode except view leaves the default compose layout untouched.
    if (mode != emView)
        return;
    for (QWidget* w : {static_cast<QWidget*>(m_ui->JvToolBar1), static_cast<QWidget*>(m_ui->TodfsToolBar),
                       static_cast<QWidget*>(m_ui->CcdfsToolBar), static_cast<QWidget*>(m_ui->BccdfsToolBar),
                       static_cast<QWidget*>(m_ui->SubjectdfsToolBar), static_cast<QWidget*>(m_ui->EditorToolBar)})
        w->hide();
    m_ui->JvToolBar2->show();
    m_ui->MailInfoPanel->show();
    m_ui->MenuItemSendMail->setVisible(false);
    m_ui->MenuItemSendLater->setVisible(false);
    const QList<QAction*> file = m_ui->MenuFile->actions();
    // The separator after "Send later" is hidden only when it directly follows that item;
    // otherwise an orphan separator would remain in the File menu.
    const qsizetype later = file.indexOf(m_ui->MenuItemSendLater);
    if (later >= 0 && later + 1 < file.size() && file[later + 1]->isSeparator())
        file[later + 1]->setVisible(false);
    m_ui->MenuEdit->menuAction()->setVisible(false);
    const QList<QAction*> view = m_ui->MenuView->actions();
    const qsizetype source = view.indexOf(m_ui->MenuItemSource);
    // The same applies to the separator just before "Source" in the View menu.
    if (source > 0 && view[source - 1]->isSeparator())
        view[source - 1]->setVisible(false);
    m_ui->MenuItemSource->setVisible(false);
    for (QMenu* m : {m_ui->MenuInsert, m_ui->MenuFormat, m_ui->MenuTools, m_ui->MenuMessage})
        m->menuAction()->setVisible(false);
}

bool TEditorForm::WriteBlankPage(const QString& path) {
    // The lines are joined with CR LF, giving an eight-line HTML page whose body holds a single
    // line break.
    static const char* const lines[] = {"<HTML>", "<TITLE>", "Nuvix email by Morvane", "</TITLE>",
                                        "<BODY>", "<BR>",    "</BODY>",                "</HTML>"};
    QByteArray text;
    for (const char* line : lines)
        text += QByteArray(line) + "\r\n";
    try {
        StringManager.WriteTextFile(path, text);
    } catch (const FileError&) {
        return false;
    }
    // Success requires both that the write did not throw and that the file now exists.
    return QFileInfo::exists(path);
}

void TEditorForm::SetupCompose() {
    FillThemesMenu();
    FillFromMenu();
    SelectAccount(m_dataModule->GetDefaultAccountId());
    // The completion object is created only once, so calling SetupCompose again does not stack a
    // second one on the address fields.
    if (!m_addressCompletion)
        m_addressCompletion = new TAddressCompletion(this, {m_ui->ToEdit, m_ui->CCEdit, m_ui->BCCEdit});
    AddressCompleteRows::RefillFromContacts();
}

void TEditorForm::FillThemesMenu() {
    ThemesPopupMenu->clear();
    for (const TThemeMood& mood : TMailDataModule::BuildThemesMenu()) {
        QMenu* sub = ThemesPopupMenu->addMenu(menuText(mood.mood));
        for (const TThemeMenuItem& theme : mood.themes) {
            QAction* item = sub->addAction(menuText(theme.name));
            item->setData(theme.id);
        }
    }
}

void TEditorForm::FillFromMenu() {
    FromPopupMenu->clear();
    // Each account line is split at "-": the part before it becomes the action's integer data,
    // used as the account id by FromMenuItemClick, and the part after it becomes the caption.
    for (const QString& line : TMailDataModule::GetAccountList()) {
        QAction* item = FromPopupMenu->addAction(menuText(StringManager.TextAfter(QStringLiteral("-"), line, 1)));
        item->setData(StringManager.TextBefore(QStringLiteral("-"), line, 1).toInt());
    }
}

void TEditorForm::FromMenuItemClick(QAction* item) {
    SelectAccount(item->data().toInt());
    // The new account's footer is inserted at the start of the text.
    InsertSignature();
}

void TEditorForm::SelectAccount(int id) {
    SenderAccountId = id;
    // The struct is seeded with the current sender values. If GetAccountInfo fails, the sender
    // fields keep them, but SenderAccountId already holds the new id.
    TAccountInfo info{SenderFromText, SenderFooter, SenderAddress, SenderAccountName};
    if (TMailDataModule::GetAccountInfo(id, info)) {
        SenderFromText = info.fromText;
        SenderFooter = info.footer;
        SenderAddress = info.address;
        SenderAccountName = info.accountName;
    }
    UpdateCaption(SenderAccountName);
}

void TEditorForm::UpdateCaption(const QString& text) {
    static const char* const prefixes[] = {"File - From: ",     "View - ",           "New mail - From: ",
                                           "Reply - From: ",    "ReplyAll - From: ", "Forward - From: ",
                                           "Draft - From: ",    "",                  ""};
    SenderAccountName = text;
    // The array is indexed by OpenMode's numeric value, so its order must follow the EditorMode
    // enumerators; the last two entries produce a bare caption.
    setWindowTitle(QString::fromLatin1(prefixes[OpenMode]) + text);
}

void TEditorForm::FillFontList() {
    // The blocker keeps the clear and refill from sending change signals from the font box.
    const QSignalBlocker quiet(m_ui->ComboBoxFont);
    m_ui->ComboBoxFont->clear();
    m_ui->ComboBoxFont->addItems(ScreenFontNames());
}

void TEditorForm::SetDefaultEditorFont() {
    // The font name is applied only if the screen font list has it; the size is always set, with
    // 12 pt converted to an HTML font size.
    if (m_ui->ComboBoxFont->findText(QStringLiteral("Times New Roman")) >= 0)
        Editor()->execCommand(EditCmd::SetFontName, QStringLiteral("Times New Roman"));
    Editor()->execCommand(EditCmd::SetFontSize, HtmlEditor::pointsToHtmlSize(12));
}

void TEditorForm::AttachmentsJvRolloutExpand() {
    AttachmentsExpanded = true;
    m_ui->AttachmentsJvRolloutButton->setArrowType(Qt::DownArrow);
    m_ui->AttachMentJvListView->show();
    m_ui->AttachmentsdfsSplitter->handle(1)->setEnabled(true);
    // Opened, the pane gets the height it had when last open.
    SetAttachmentPaneHeight(m_attachmentPaneHeight);
}

void TEditorForm::AttachmentsJvRolloutCollapse() {
    // Only a pane that is actually open gives a height worth remembering for the next expand.
    if (AttachmentsExpanded)
        m_attachmentPaneHeight = m_ui->AttachmentsJvRollout->height();
    AttachmentsExpanded = false;
    m_ui->AttachmentsJvRolloutButton->setArrowType(Qt::RightArrow);
    m_ui->AttachMentJvListView->hide();
    // Collapsed, the pane keeps its header's height and the splitter does not move.
    m_ui->AttachmentsdfsSplitter->handle(1)->setEnabled(false);
    SetAttachmentPaneHeight(m_ui->AttachmentsJvRolloutButton->sizeHint().height());
}

void TEditorForm::SetAttachmentPaneHeight(int height) {
    QSplitter* splitter = m_ui->AttachmentsdfsSplitter;
    // The room is the sum of both splitter parts; for example, sizes 480 and 120 give a total of
    // 600.
    const int total = splitter->sizes().value(0) + splitter->sizes().value(1);
    if (total <= 0)
        return;  // not laid out yet: the stretch factors share the room
    // The pane is kept to at most half the room: a height of 400 in a total of 600 becomes 300,
    // giving sizes {300, 300}, while 120 gives {480, 120}.
    const int pane = qBound(0, height, total / 2);
    splitter->setSizes({total - pane, pane});
}

void TEditorForm::MenuItemExitClick() { close(); }

QStringList TEditorForm::FieldsSnapshot() const {
    QStringList fields = {m_ui->ToEdit->toPlainText(), m_ui->CCEdit->toPlainText(), m_ui->BCCEdit->toPlainText(),
                          m_ui->SubjectEdit->text()};
    for (const TMailAttachement* a : Attachments())
        fields << a->FileName + QLatin1Char('|') + QString::number(quintptr(a));
    return fields;
}

void TEditorForm::RemoveWorkDirectory() {
    // Only a directory made for this purpose below WorkDir, never what a caller pointed at.
    if (IsWorkSubdirectory(WorkDirectory))
        DeleteDirectoryTree(WorkDirectory, true);
}

void TEditorForm::FormClose() {
    m_closed = true;
    // The attachment list is emptied before its directory is deleted.
    ClearAttachments();
    RemoveWorkDirectory();
    m_fallbackWorkDir.reset();
    MhtFactory.reset();
}

void TEditorForm::closeEvent(QCloseEvent* event) {
    // When FormCloseQuery refuses, the window stays open and none of the clean-up runs.
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    event->accept();
    FormClose();
}
