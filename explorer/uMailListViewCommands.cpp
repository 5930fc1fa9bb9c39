// The commands on the messages of the folder view: the editor on the current message, and
// delete, move, read, unread and colour marks on the selected ones. The selection is taken before
// any question or dialog (their event loops may reload the list), a command's changes go to the
// store in one transaction, and each command that changed the store tells every view to reload.
#include "uMailListView.h"

#include "ui_uMailListView.h"
#include "uMailColors.h"

#include "core/MessageBox.h"
#include "core/ShowErrors.h"
#include "ui/ThemeIcon.h"
#include "store/MailStore.h"
#include "store/MessageMarks.h"
#include "uDataUtilities.h"
#include "uProcessUtils.h"
#include "uSelectFolder.h"
#include "uWorkDirs.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <QToolButton>

namespace {

// Object-name parts of the fifteen colour actions, in MailColors order. CreateActions pairs them
// with MailColors by index, and the popup's colour submenu lists them in this order.
const char* const kColorActions[15] = {"Red", "Yellow", "Lime", "Aqua", "Blue", "Fuchsia", "Maroon", "Olive",
                                       "Green", "Navy", "Purple", "Teal", "Gray", "Silver", "Black"};

// Runs the body in one transaction; what was done before an error is kept.
template <typename Body>
void InOneTransaction(Body&& body) {
    // Without a database the body never runs, so the command changes nothing in the store.
    const std::optional<QSqlDatabase> db = MailDatabase();
    if (!db)
        return;
    MailStore::Transaction t(*db);
    // On an exception, the work done so far is committed, a failing commit is swallowed, and the
    // original exception is rethrown to the caller.
    try {
        body(*db);
    } catch (...) {
        try {
            t.commit();
        } catch (...) {
        }
        throw;
    }
    t.commit();
}

}  // namespace

void TMailListSxShellViewForm::CreateActions() {
    // Each action is a direct child of the form, found later by Action(name). Its shortcut works
    // only while focus is inside the form.
    auto action = [this](const char* name, const QString& caption, const QKeySequence& shortcut = {}) {
        auto* a = new QAction(caption, this);
        a->setObjectName(QLatin1String(name));
        a->setShortcut(shortcut);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
        return a;
    };
    // "New Mail" of the drafts' menu has nothing behind it: shown, but disabled.
    action("NewDraftAction", QStringLiteral("New Mail"), QKeySequence(Qt::CTRL | Qt::Key_N))->setEnabled(false);
    QAction* read = action("MarkAsReadAction", QStringLiteral("Mark as read"), QKeySequence(Qt::CTRL | Qt::Key_M));
    read->setIcon(ThemeIcon::named(QStringLiteral("mail-mark-read")));
    connect(read, &QAction::triggered, this, &TMailListSxShellViewForm::MarkAsReadActionExecute);
    QAction* remove = action("DeleteAction", QStringLiteral("Delete"));
    remove->setIcon(ThemeIcon::named(QStringLiteral("edit-delete")));
    connect(remove, &QAction::triggered, this, &TMailListSxShellViewForm::DeleteActionExecute);
    connect(action("MoveToFolderAction", QStringLiteral("Move to folder...")), &QAction::triggered, this,
            &TMailListSxShellViewForm::MoveToFolderActionExecute);
    QAction* unread = action("MarkAsUnreadAction", QStringLiteral("Mark as unread"), QKeySequence(Qt::CTRL | Qt::Key_U));
    unread->setIcon(ThemeIcon::named(QStringLiteral("mail-mark-unread")));
    connect(unread, &QAction::triggered, this, &TMailListSxShellViewForm::MarkAsUnreadActionExecute);
    // For index 0 this makes MarkSelectedRedAction, captioned Red, with a red swatch icon, which
    // colours the selection with value 255.
    for (size_t i = 0; i < MailColors.size(); ++i) {
        const QByteArray name = QByteArray("MarkSelected") + kColorActions[i] + "Action";
        QAction* a = action(name.constData(), QLatin1String(MailColors[i].caption));
        a->setIcon(ColorBitmap(MailColors[i].value));
        // The value is captured by copy; each colour action runs ColorSelection inside
        // ShowingErrors.
        const quint32 value = MailColors[i].value;
        connect(a, &QAction::triggered, this, [this, value] { ShowingErrors([&] { ColorSelection(value); }); });
    }
    connect(action("MarkSelectedOtherColorAction", QStringLiteral("Other...")), &QAction::triggered, this,
            &TMailListSxShellViewForm::MarkSelectedOtherColorActionExecute);
    // The toolbar's delete button only triggers DeleteAction, so both paths end in
    // DeleteActionExecute.
    connect(ui->SpeedButtonDelete, &QToolButton::clicked, Action(QStringLiteral("DeleteAction")), &QAction::trigger);

    m_popupMenu = new QMenu(this);
    m_popupMenu->setObjectName(QStringLiteral("PopupMenuMailListView"));
    // The popup's move entry is an action of its own, owned by the menu and wired to the same slot
    // as MoveToFolderAction; the rest of the popup reuses the named actions.
    QAction* move = m_popupMenu->addAction(ThemeIcon::named(QStringLiteral("go-jump")), QStringLiteral("Move to folder..."));
    move->setObjectName(QStringLiteral("Movetofolder1"));
    connect(move, &QAction::triggered, this, &TMailListSxShellViewForm::MoveToFolderActionExecute);
    m_popupMenu->addAction(Action(QStringLiteral("DeleteAction")));
    m_popupMenu->addSeparator();
    m_popupMenu->addAction(Action(QStringLiteral("MarkAsReadAction")));
    m_popupMenu->addAction(Action(QStringLiteral("MarkAsUnreadAction")));
    QMenu* colors = m_popupMenu->addMenu(QStringLiteral("Mark with color"));
    colors->setObjectName(QStringLiteral("Markwithcolor1"));
    for (const char* color : kColorActions)
        colors->addAction(Action(QStringLiteral("MarkSelected%1Action").arg(QLatin1String(color))));
    colors->addAction(Action(QStringLiteral("MarkSelectedOtherColorAction")));
    m_popupMenu->addSeparator()->setVisible(false);
    QAction* blacklist = m_popupMenu->addAction(QStringLiteral("Add to blacklist"));
    blacklist->setObjectName(QStringLiteral("Addtoblacklist1"));
    blacklist->setVisible(false);
    // PopupMenuMailListViewPopup runs every time the popup is about to open.
    connect(m_popupMenu, &QMenu::aboutToShow, this, &TMailListSxShellViewForm::PopupMenuMailListViewPopup);
    // The position arrives in viewport coordinates and is mapped to the screen from the viewport.
    connect(ui->MailListView, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { m_popupMenu->exec(ui->MailListView->viewport()->mapToGlobal(pos)); });

    m_draftMenu = new QMenu(this);
    m_draftMenu->setObjectName(QStringLiteral("DraftPopupMenu"));
    m_draftMenu->addAction(Action(QStringLiteral("NewDraftAction")));
    // This menu opens only once ShowFolderType has given the mail panel the custom context menu
    // policy, which happens for a draft folder.
    connect(ui->PanelMail, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { m_draftMenu->exec(ui->PanelMail->mapToGlobal(pos)); });
}

QAction* TMailListSxShellViewForm::Action(const QString& name) const {
    // Direct children only, so actions owned by the popup menus, such as Movetofolder1, are not
    // found here.
    return findChild<QAction*>(name, Qt::FindDirectChildrenOnly);
}

QList<qint32> TMailListSxShellViewForm::SelectedIds() const { return ui->MailListView->SelectedIds(); }

void TMailListSxShellViewForm::StartEditor(const QString& parameters) {
    // With no editor path the user is told and no program is started.
    const QString editor = uMailUtils::GetEditorPath();
    if (editor.isEmpty()) {
        MessageBox::show(QStringLiteral("Mail editor is missing"), MsgButtons::Ok, MsgIcon::Error);
        return;
    }
    RunProgram(editor, parameters);
}

void TMailListSxShellViewForm::StartEditorOnCurrent(const QString& option) {
    // With no current message, the reply, forward and open commands do nothing; for message 42,
    // "/rp=" gives the editor "/rp=42".
    if (m_currentMail)
        StartEditor(option + QString::number(*m_currentMail));
}

void TMailListSxShellViewForm::SpeedButtonNewMailClick() { ShowingErrors([&] { StartEditor(QStringLiteral("/nm")); }); }
void TMailListSxShellViewForm::SpeedButtonReplyClick() { ShowingErrors([&] { StartEditorOnCurrent(QStringLiteral("/rp=")); }); }
void TMailListSxShellViewForm::SpeedButtonReplyAllClick() {
    ShowingErrors([&] { StartEditorOnCurrent(QStringLiteral("/ra=")); });
}
void TMailListSxShellViewForm::SpeedButtonForwardClick() {
    ShowingErrors([&] { StartEditorOnCurrent(QStringLiteral("/fw=")); });
}

void TMailListSxShellViewForm::OpenCurrentMail() {
    // Drafts are opened with "/ed=", and messages of any other folder with "/pr=".
    StartEditorOnCurrent(m_folderType == folDraft ? QStringLiteral("/ed=") : QStringLiteral("/pr="));
}

void TMailListSxShellViewForm::MailListViewDblClick() { ShowingErrors([&] { OpenCurrentMail(); }); }

void TMailListSxShellViewForm::DeleteSelection() {
    const QList<qint32> ids = SelectedIds();
    // Nothing is deleted when the selection is empty or the answer is not Ok, but every view is
    // told to reload either way.
    if (!ids.isEmpty() &&
        MessageBox::show(ui->LabelDeleteQuestion->text(), MsgButtons::NoOk, MsgIcon::Question) == MsgResult::Ok)
        InOneTransaction([&](const QSqlDatabase&) {
            for (qint32 id : ids)
                DeleteMail(id);
        });
    NotifyShellChange();
}

void TMailListSxShellViewForm::MoveSelection(int folderId, const QList<qint32>& ids) {
    // The views are not notified here; AskAndMoveSelection notifies after calling it.
    InOneTransaction([&](const QSqlDatabase&) {
        for (qint32 id : ids)
            MoveMailToFolder(id, folderId);
    });
}

void TMailListSxShellViewForm::AskAndMoveSelection() {
    const QList<qint32> ids = SelectedIds();
    TSelectFolder picker;
    picker.LoadFolders();
    // Any result but Accepted, or a null selected ID, moves nothing; the views reload in every
    // case.
    if (ExecDialog(picker) == QDialog::Accepted) {
        const QVariant target = picker.GetSelectedId();
        if (!target.isNull())
            MoveSelection(target.toInt(), ids);
    }
    NotifyShellChange();
}

bool TMailListSxShellViewForm::SetMailRead(qint32 mailId, bool read) {
    TMailListModel* model = ui->MailListView->Model();
    const int row = model->RowOf(mailId);
    // No write happens when the message is not listed or already has the wanted state; for
    // example, marking a read row read returns false.
    if (row < 0 || model->IsRead(row) == read)
        return false;
    if (MessageMarks::SetRead({mailId}, read).isEmpty())
        return false;  // deleted elsewhere, or no store
    // The model row changes only after the store has confirmed the ID.
    model->SetRead(row, read);
    RowChanged(mailId);
    return true;
}

void TMailListSxShellViewForm::MarkSelectionRead() {
    const QList<qint32> ids = SelectedIds();
    bool wrote = false;
    InOneTransaction([&](const QSqlDatabase&) {
        for (qint32 id : ids)
            wrote = SetMailRead(id, true) || wrote;
    });
    if (wrote)
        NotifyShellChange();
}

void TMailListSxShellViewForm::MarkSelectionUnread() {
    StopReadTimer();  // the message shown stays unread
    const QList<qint32> ids = SelectedIds();
    // Unlike marking read, the views are told to reload even when no row changed.
    InOneTransaction([&](const QSqlDatabase&) {
        for (qint32 id : ids)
            SetMailRead(id, false);
    });
    NotifyShellChange();
}

void TMailListSxShellViewForm::ColorSelection(quint32 color) { ColorIds(color, SelectedIds()); }

void TMailListSxShellViewForm::ColorIds(quint32 color, const QList<qint32>& ids) {
    InOneTransaction([&](const QSqlDatabase&) {
        TMailListModel* model = ui->MailListView->Model();
        // Only the IDs the store reports as coloured are handled: a listed row takes the new
        // colour, and each such ID's change is reported.
        for (qint32 id : MessageMarks::SetColor(ids, color)) {
            if (const int row = model->RowOf(id); row >= 0)
                model->SetColor(row, color);
            RowChanged(id);
        }
    });
    NotifyShellChange();
}

void TMailListSxShellViewForm::MarkAsReadActionExecute() { ShowingErrors([&] { MarkSelectionRead(); }); }
void TMailListSxShellViewForm::MarkAsUnreadActionExecute() { ShowingErrors([&] { MarkSelectionUnread(); }); }
void TMailListSxShellViewForm::DeleteActionExecute() { ShowingErrors([&] { DeleteSelection(); }); }
void TMailListSxShellViewForm::MoveToFolderActionExecute() { ShowingErrors([&] { AskAndMoveSelection(); }); }

void TMailListSxShellViewForm::MarkSelectedOtherColorActionExecute() {
    ShowingErrors([&] {
        const QList<qint32> ids = SelectedIds();
        // The IDs are taken before the dialog runs; a cancelled dialog gives an invalid colour,
        // and nothing is coloured.
        const QColor color = ChooseColor(this);
        // ColorValue packs red, then green times 256, then blue times 65536; for example,
        // QColor(255, 128, 0) becomes 255 + 32768 = 33023.
        if (color.isValid())
            ColorIds(ColorValue(color), ids);
    });
}
