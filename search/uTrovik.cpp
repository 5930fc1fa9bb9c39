/*
 * Searches the mail store and lets the user act on the messages found. RunSearch turns the form
 * fields into TSearchCriteria, has BuildSearchStatement make the SQL on the store connection, and
 * loads the rows into the mail list. The list's current row is tracked in m_currentMail, which
 * opening and deleting use. Moving and marking read work on the whole selection instead. Every
 * change to the store ends in RefreshAfterChange or an in-place row update, so the list matches
 * the store. The height of the splitter's result pane is saved when the splitter moves and
 * restored once, after the first show.
 */
#include "uTrovik.h"

#include "FolderImages.h"
#include "MailListDelegate.h"
#include "MailListImages.h"
#include "core/MessageBox.h"
#include "ui/ThemeIcon.h"
#include "store/MailStore.h"
#include "store/MessageMarks.h"
#include "uDataUtilities.h"
#include "uLanguage.h"
#include "uNotify.h"
#include "uProcessUtils.h"
#include "store/uSearchSql.h"
#include "uSelectFolder.h"
#include "uRegUtils.h"
#include "ui_uTrovik.h"

#include <QKeyEvent>
#include <QSplitter>
#include <QTimer>
#include <algorithm>
#include <QMenu>
#include <QMouseEvent>

namespace {

// Language-file section for the window's own captions; ListSection holds the mail list column
// captions.
const QString TrovikSection = QStringLiteral("Trovik");
const QString ListSection = QStringLiteral("MailListView");
constexpr int IconColumnWidth = 20;

// Fifteen colour names plus the "Other..." entry; BuildPopupMenu adds each one disabled.
const char* const ColourNames[] = {"Red",  "Yellow", "Lime",  "Aqua", "Blue",   "Fuchsia", "Maroon", "Olive",
                                   "Green", "Navy",  "Purple", "Teal", "Gray", "Silver",  "Black",  "Other..."};

}  // namespace

TFTrovik::TFTrovik(QWidget* owner) : QDialog(owner), ui(std::make_unique<Ui::FTrovik>()) {
    ui->setupUi(this);
    // The form designs its own columns: three picture columns, sender, subject and date.
    TMailListView* list = ui->MailListView;
    // Column order fixes the indices TranslateCaptions uses: 0 to 2 are picture columns, 3 From, 4
    // Subject, 5 date, and 6 the folder column added later by FormCreate.
    list->ClearColumns();
    list->AddColumn({tagPriority, QString(), imgHighPriority}, IconColumnWidth);
    list->AddColumn({tagAttachment, QString(), imgAttachment}, IconColumnWidth);
    list->AddColumn({tagHtml, QString(), imgHtml}, IconColumnWidth);
    list->AddColumn({tagFrom, QStringLiteral("From"), -1}, 150);
    list->AddColumn({tagSubject, QStringLiteral("Subject"), -1}, 200);
    list->AddColumn({tagDate, QStringLiteral("Received"), -1}, 100);
    list->SetImages(MailListImages());
    list->SetHeaderImages(MailListImages());
    list->Delegate()->SetMessageStyle(true);  // colour unless selected, bold while unread
    // Mouse presses arrive at the viewport and key presses at the list itself, so eventFilter
    // needs both.
    list->viewport()->installEventFilter(this);
    list->installEventFilter(this);
    SetUpMailFolderTree(ui->DBTreeView, FolderTypeImages());
    BuildPopupMenu();

    // The criteria keep their height; the result list takes the rest and what the user gives it.
    ui->SearchSplitter->setStretchFactor(0, 0);
    ui->SearchSplitter->setStretchFactor(1, 1);
    // Saves on every drag, so the stored height is the last one the user set.
    connect(ui->SearchSplitter, &QSplitter::splitterMoved, this,
            [this] { SaveSearchResultHeight(ui->GroupBoxResult->height()); });

    connect(ui->ButtonSearch, &QPushButton::clicked, this, &TFTrovik::ButtonSearchClick);
    connect(ui->Button1, &QPushButton::clicked, this, &TFTrovik::Button1Click);
    // Switching between the radio buttons fires both toggled signals; the handler only reads the
    // current state, so the second call gives the same result.
    connect(ui->RadioButtonAllFolders, &QRadioButton::toggled, this, &TFTrovik::RadioButtonAllFoldersClick);
    connect(ui->RadioButtonOneFolder, &QRadioButton::toggled, this, &TFTrovik::RadioButtonAllFoldersClick);
    connect(list, &QAbstractItemView::doubleClicked, this, &TFTrovik::MailListViewDblClick);
    connect(list->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { MailListViewChange(current); });
    connect(list, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { m_popupMenu->popup(ui->MailListView->viewport()->mapToGlobal(at)); });
    connect(ui->MoveToFolderAction, &QAction::triggered, this, &TFTrovik::MoveToFolderActionExecute);
    connect(ui->DeleteAction, &QAction::triggered, this, &TFTrovik::DeleteActionExecute);
    connect(ui->MarkAsReadAction, &QAction::triggered, this, &TFTrovik::MarkAsReadActionExecute);
    connect(ui->MarkAsUnreadAction, &QAction::triggered, this, &TFTrovik::MarkAsUnreadActionExecute);
    // Runs last, after the columns and signals are in place; AddFolderColumn there creates column
    // 6.
    FormCreate();
}

TFTrovik::~TFTrovik() = default;

void TFTrovik::BuildPopupMenu() {
    m_popupMenu = new QMenu(this);
    m_popupMenu->setObjectName(QStringLiteral("PopupMenu1"));
    ui->MoveToFolderAction->setIcon(ThemeIcon::named(QStringLiteral("go-jump")));
    ui->DeleteAction->setIcon(ThemeIcon::named(QStringLiteral("edit-delete")));
    ui->MarkAsReadAction->setIcon(ThemeIcon::named(QStringLiteral("mail-mark-read")));
    ui->MarkAsUnreadAction->setIcon(ThemeIcon::named(QStringLiteral("mail-mark-unread")));
    m_popupMenu->addAction(ui->MoveToFolderAction);
    m_popupMenu->addAction(ui->DeleteAction);
    m_popupMenu->addSeparator();
    m_popupMenu->addAction(ui->MarkAsReadAction);
    m_popupMenu->addAction(ui->MarkAsUnreadAction);
    // The colour entries have never had an operation: shown, but not offered.
    QMenu* colours = m_popupMenu->addMenu(QStringLiteral("Mark with color"));
    for (const char* name : ColourNames)
        colours->addAction(QString::fromLatin1(name))->setEnabled(false);
    // The shortcuts work wherever the focus is in the window.
    addActions({ui->MoveToFolderAction, ui->DeleteAction, ui->MarkAsReadAction, ui->MarkAsUnreadAction});
}

void TFTrovik::FormCreate() {
    ui->MailListView->AddFolderColumn();
    LoadFolderTree();
    LoadLanguageFile();
    ui->MailListView->SetFolderType(1);
}

void TFTrovik::LoadFolderTree() { LoadMailFolderTree(ui->DBTreeView); }

void TFTrovik::LoadLanguageFile() {
    ApplyLanguageFile([this](const TIniFile& ini) { TranslateCaptions(ini); });
}

void TFTrovik::TranslateCaptions(const TIniFile& ini) {
    LoadRadioButtonCaption(TrovikSection, &ini, ui->RadioButtonOneFolder, QStringLiteral("Only look in this folder"));
    LoadRadioButtonCaption(TrovikSection, &ini, ui->RadioButtonAllFolders, QStringLiteral("Look in all folders"));
    LoadButtonCaption(TrovikSection, &ini, ui->ButtonSearch, QStringLiteral("Search"));
    LoadGroupBoxCaption(TrovikSection, &ini, ui->GroupBoxCriteria, QStringLiteral("Criteria"));
    LoadGroupBoxCaption(TrovikSection, &ini, ui->GroupBoxResult, QStringLiteral("Result"));
    LoadColumnCaption(ListSection, &ini, ui->MailListView, QStringLiteral("From"), 3);
    LoadColumnCaption(ListSection, &ini, ui->MailListView, QStringLiteral("Subject"), 4);
    LoadColumnCaption(ListSection, &ini, ui->MailListView, QStringLiteral("Received;Created;Sent;Deleted"), 5);
    LoadColumnCaption(ListSection, &ini, ui->MailListView, QStringLiteral("Folder"), 6);
}

// The folder tree is only usable while searching a single folder.
void TFTrovik::RadioButtonAllFoldersClick() { ui->DBTreeView->setEnabled(ui->RadioButtonOneFolder->isChecked()); }

void TFTrovik::ButtonSearchClick() {
    // Makes Enter start a search again after a list click had given Enter to the list.
    ui->ButtonSearch->setDefault(true);
    RunSearch();
}

void TFTrovik::RunSearch() {
    TSearchCriteria criteria;
    if (ui->RadioButtonOneFolder->isChecked()) {
        const QList<QTreeWidgetItem*> selected = ui->DBTreeView->selectedItems();
        // With one folder chosen but no tree item selected, FolderId stays empty and every folder
        // is searched.
        if (!selected.isEmpty())
            criteria.FolderId = TDBTreeView::NodeData(selected.first())->Id.toInt();
    }
    criteria.Subject = ui->EditSubject->text();
    criteria.To = ui->EditTo->text();
    criteria.CC = ui->EditCC->text();
    criteria.From = ui->EditFrom->text();
    // Each line of the body box is one condition.
    for (const QString& line : ui->MemoBody->toPlainText().split(u'\n'))
        criteria.Body += line + QStringLiteral("\r\n");
    // Cleared before the store check, so a failed search cannot leave a stale current mail for
    // open or delete.
    m_currentMail.reset();
    const std::optional<QSqlDatabase> db = MailDatabase();
    if (!db) {
        ui->MailListView->Model()->Clear();  // no store: an empty list
        return;
    }
    // Created on the first search that has a store and kept for the window's lifetime.
    if (!m_mapped)
        m_mapped.emplace(*db);
    const TSearchStatement statement = BuildSearchStatement(criteria, db);
    ui->MailListView->LoadFromSql(statement.sql, statement.values, statement.rowsSql);
}

void TFTrovik::MailListViewChange(const QModelIndex& current) {
    // Changes made while the list is loading are ignored; only later user moves set the current
    // mail.
    if (ui->MailListView->Loading() || !current.isValid())
        return;
    m_currentMail = ui->MailListView->Model()->IdOf(current.row());
}

void TFTrovik::MailListViewDblClick() { OpenCurrentMail(); }

bool TFTrovik::eventFilter(QObject* watched, QEvent* event) {
    TMailListView* list = ui->MailListView;
    if (watched == list->viewport() && event->type() == QEvent::MouseButtonPress)
        ui->ButtonSearch->setDefault(false);  // Enter now belongs to the list, not to the search
    if (watched == list && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Consumed, so Enter opens the mail instead of triggering the default search button.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            OpenCurrentMail();
            return true;
        }
        if (key == Qt::Key_Delete) {
            DeleteCurrentMail();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFTrovik::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->ignore();  // Esc would end the search program; only Close and the close box do
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFTrovik::OpenCurrentMail() {
    if (!m_currentMail)
        return;
    const QString editor = GetEditorPath();
    if (editor.isEmpty()) {
        MessageBox::show(QStringLiteral("Mail editor is missing"), MsgButtons::Ok, MsgIcon::Error);
        return;
    }
    // The editor is started as a separate program with the mail ID in a /pr= argument.
    RunProgram(editor, QStringLiteral("/pr=%1").arg(*m_currentMail));
}

void TFTrovik::DeleteActionExecute() { DeleteCurrentMail(); }

// Only the current mail, not the whole selection.
void TFTrovik::DeleteCurrentMail() {
    if (!m_currentMail)
        return;
    // NoOk offers No and Ok; anything other than Ok cancels the delete.
    if (MessageBox::show(ui->LabelDeleteQuestion->text(), MsgButtons::NoOk, MsgIcon::Question) != MsgResult::Ok)
        return;
    // The list is refreshed only when DeleteMail reports success.
    if (DeleteMail(*m_currentMail))
        RefreshAfterChange();
}

void TFTrovik::MoveToFolderActionExecute() { AskAndMoveSelection(); }

void TFTrovik::AskAndMoveSelection() {
    // A new picker on the stack each time, so no earlier choice is preselected.
    TSelectFolder picker;
    if (picker.exec() != QDialog::Accepted)
        return;
    const QVariant folder = picker.GetSelectedId();
    if (!folder.isNull())
        MoveSelection(folder.toInt());
}

void TFTrovik::MoveSelection(int folderId) {
    // Uses the selected IDs, so several messages can be moved at once, unlike delete.
    const QList<qint32> ids = ui->MailListView->SelectedIds();
    const std::optional<QSqlDatabase> db = MailDatabase();
    if (!db)
        return;
    {
        // All moves go into one transaction, committed after the loop.
        MailStore::Transaction transaction(*db);
        for (const qint32 id : ids)
            MoveMailToFolder(id, folderId);
        transaction.commit();
    }
    RefreshAfterChange();
}

// The list shows the store as it is now: the search runs again with the criteria on the form.
void TFTrovik::RefreshAfterChange() {
    // Reopens the list's current folder, tells other views and then re-runs the search, so moved
    // or deleted rows disappear.
    ui->MailListView->OpenFolder(ui->MailListView->FolderId());
    NotifyShellChange();
    RunSearch();
}

void TFTrovik::NotifyShellChange() { WriteShellNotifyFile(); }

void TFTrovik::MarkAsReadActionExecute() { SetSelectionRead(true); }
void TFTrovik::MarkAsUnreadActionExecute() { SetSelectionRead(false); }

// Only rows whose state changes are written; the nodes show the new state without a new search.
void TFTrovik::SetSelectionRead(bool read) {
    TMailListView* list = ui->MailListView;
    QList<qint32> ids;
    QHash<qint32, int> rows;
    for (const int row : list->SelectedRows()) {
        if (list->Model()->IsRead(row) != read) {
            ids.append(list->Model()->IdOf(row));
            rows.insert(ids.last(), row);
        }
    }
    const QList<qint32> written = MessageMarks::SetRead(ids, read);
    for (const qint32 id : written) {
        list->Model()->SetRead(rows.value(id), read);
        list->Model()->RowChanged(rows.value(id));
    }
    // Marking read tells the folder views only when something was written; unread always.
    if (!read || !written.isEmpty())
        NotifyShellChange();
}

// close() is the only way out, since keyPressEvent ignores Esc.
void TFTrovik::Button1Click() { close(); }

// m_splitRestored ensures the stored height is applied only on the first show, not on later ones.
void TFTrovik::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (m_splitRestored)
        return;
    m_splitRestored = true;
    // Once laid out: the splitter rescales sizes set before it has its own size.
    QTimer::singleShot(0, this, [this] {
        const int stored = LoadSearchResultHeight();
        const QList<int> sizes = ui->SearchSplitter->sizes();
        const int total = sizes.value(0) + sizes.value(1);
        if (stored > 0 && total > 0) {
            // Keeps room for the criteria box. For example, with a total of 600, a criteria
            // minimum of 150 and a stored 500, the sizes become 150 and 450. With no stored
            // height, or before the splitter has a size, nothing changes.
            const int result = std::clamp(stored, 0, total - ui->GroupBoxCriteria->minimumSizeHint().height());
            ui->SearchSplitter->setSizes({total - result, result});
        }
    });
}
