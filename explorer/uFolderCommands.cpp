// The folder menu's commands. Each reads the folder from the item the menu was opened for, opens
// the store once (so a missing store is reported once) and binds every value it stores: a name
// with a quote is stored as typed.
#include "uDataModule.h"

#include "uFolderNameDlg.h"
#include "uMailColors.h"
#include "uMailGrain.h"
#include "uSelectFolder.h"

#include "core/MessageBox.h"
#include "core/ShowErrors.h"
#include "store/FolderRows.h"
#include "store/MessageMarks.h"
#include "uDataUtilities.h"

#include <QLineEdit>

namespace {

// Shown by NameTaken; the CR-LF pair splits the message into two lines.
const QString kNameTaken = QStringLiteral("A folder with that name already exists.\r\nPlease enter a different name.");
// Shown by MoveFolder1Click when the store refuses the move.
const QString kMoveIntoItself = QStringLiteral("A folder cannot be moved into itself or into one of its subfolders.");

}  // namespace

// An empty caption keeps the dialog's own title. The dialog runs through ExecDialog, and name is
// written only on acceptance, so a cancel leaves it as it was passed.
bool TSxPermanentDataModule::AskFolderName(const QString& caption, const QString& text, QString& name) {
    TNewFolderNameDlg dialog(Owner());
    if (!caption.isEmpty())
        dialog.setWindowTitle(caption);
    dialog.FolderNameEdit()->setText(text);
    if (ExecDialog(dialog) != QDialog::Accepted)
        return false;
    name = dialog.FolderNameEdit()->text();
    return true;
}

// When the parent already has a child of that name, this warns and returns true, so each caller
// just returns.
bool TSxPermanentDataModule::NameTaken(const QSqlDatabase& db, int parentId, const QString& name) const {
    if (!FolderRows::NameTaken(db, parentId, name))
        return false;
    MessageBox::show(kNameTaken, MsgButtons::Ok, MsgIcon::Warning);
    return true;
}

void TSxPermanentDataModule::AddFolder1Click() {
    ShowingErrors([&] {
        QString name;
        // The name is asked for before the store is opened, so a cancel never touches the store.
        if (!AskFolderName(QString(), QString(), name))
            return;
        const int parentId = MenuFolderId();
        const std::optional<QSqlDatabase> db = MailDatabase();
        if (!db || NameTaken(*db, parentId, name))
            return;
        // The new folder goes under the folder the menu was opened for, and that item's view is
        // told to reload its children.
        FolderRows::AddUserFolder(*db, parentId, name);
        Notify(Shell::ChangeEvent::UpdateDir, m_menuItem.id);
    });
}

void TSxPermanentDataModule::DeleteFolder1Click() {
    ShowingErrors([&] {
        const int folderId = MenuFolderId();
        const std::optional<QSqlDatabase> db = MailDatabase();
        if (!db)
            return;
        // A folder already below a deleted folder is removed with its whole tree and all its mail.
        // Any other folder is only moved under the deleted folder.
        if (FolderRows::IsInDeletedFolder(*db, folderId))
            FolderRows::PurgeFolder(*db, folderId);
        else
            FolderRows::MoveFolderToDeleted(*db, folderId);
        // The item's own view is removed and the tree reloads from its root, because the folder
        // may now sit elsewhere.
        Notify(Shell::ChangeEvent::RmDir, m_menuItem.id);
        Notify(Shell::ChangeEvent::UpdateDir, m_menuItem.id.root());
    });
}

void TSxPermanentDataModule::RenameFolder1Click() {
    ShowingErrors([&] {
        QString name;
        // The current name is offered for editing.
        if (!AskFolderName(QStringLiteral("Change folder name"), m_menuItem.name, name))
            return;
        const int folderId = MenuFolderId();
        const std::optional<QSqlDatabase> db = MailDatabase();
        // The folder itself counts: OK on an unchanged name warns as well.
        if (!db || NameTaken(*db, FolderRows::ParentFolderId(*db, folderId), name))
            return;
        FolderRows::RenameFolder(*db, folderId, name);
        Notify(Shell::ChangeEvent::RmDir, m_menuItem.id);
        Notify(Shell::ChangeEvent::UpdateDir, m_menuItem.id.root());
    });
}

void TSxPermanentDataModule::MoveFolder1Click() {
    ShowingErrors([&] {
        const int folderId = MenuFolderId();
        const std::optional<QSqlDatabase> db = MailDatabase();
        if (!db)
            return;
        // The picker is built only once the store has opened. A cancel or an empty selection moves
        // nothing.
        TSelectFolder picker(Owner());
        picker.LoadFolders();
        if (ExecDialog(picker) == QDialog::Accepted) {
            const QVariant target = picker.GetSelectedId();
            if (!target.isNull()) {
                // false means the target is the folder itself or lies below it. Nothing changed,
                // and the user is warned.
                if (FolderRows::MoveFolderUnder(*db, folderId, target.toInt())) {
                    Notify(Shell::ChangeEvent::RmDir, m_menuItem.id);
                    Notify(Shell::ChangeEvent::UpdateDir, m_menuItem.id.root());
                } else {
                    MessageBox::show(kMoveIntoItself, MsgButtons::Ok, MsgIcon::Warning);
                }
            }
        }
        // Open views reload whether or not anything moved.
        NotifyShellViews();
    });
}

// Each mark gets the folder's whole tree, subfolders first and the folder itself last. The store
// is opened once and the views reload once per command.
void TSxPermanentDataModule::MarkFolderTree(const std::function<void(const QSqlDatabase&, const QList<int>&)>& mark) {
    ShowingErrors([&] {
        const std::optional<QSqlDatabase> db = MailDatabase();
        if (!db)
            return;
        mark(*db, FolderRows::FolderTree(*db, MenuFolderId()));
        NotifyShellViews();
    });
}

void TSxPermanentDataModule::MarkAsReadClick() {
    MarkFolderTree([](const QSqlDatabase& db, const QList<int>& tree) { MessageMarks::SetReadInFolders(db, tree, true); });
}

void TSxPermanentDataModule::MarkFolderUnreadClick() {
    MarkFolderTree([](const QSqlDatabase& db, const QList<int>& tree) { MessageMarks::SetReadInFolders(db, tree, false); });
}

void TSxPermanentDataModule::MarkFolderColor(quint32 color) {
    MarkFolderTree([color](const QSqlDatabase& db, const QList<int>& tree) { MessageMarks::SetColorInFolders(db, tree, color); });
}

// N19 to N5 mark with MailColors 0 to 14, the same order in which BuildMenu adds the entries.
void TSxPermanentDataModule::N19Click() { MarkFolderColor(MailColors[0].value); }
void TSxPermanentDataModule::N18Click() { MarkFolderColor(MailColors[1].value); }
void TSxPermanentDataModule::N17Click() { MarkFolderColor(MailColors[2].value); }
void TSxPermanentDataModule::N16Click() { MarkFolderColor(MailColors[3].value); }
void TSxPermanentDataModule::N15Click() { MarkFolderColor(MailColors[4].value); }
void TSxPermanentDataModule::N14Click() { MarkFolderColor(MailColors[5].value); }
void TSxPermanentDataModule::N13Click() { MarkFolderColor(MailColors[6].value); }
void TSxPermanentDataModule::N12Click() { MarkFolderColor(MailColors[7].value); }
void TSxPermanentDataModule::N11Click() { MarkFolderColor(MailColors[8].value); }
void TSxPermanentDataModule::N10Click() { MarkFolderColor(MailColors[9].value); }
void TSxPermanentDataModule::N9Click() { MarkFolderColor(MailColors[10].value); }
void TSxPermanentDataModule::N8Click() { MarkFolderColor(MailColors[11].value); }
void TSxPermanentDataModule::N7Click() { MarkFolderColor(MailColors[12].value); }
void TSxPermanentDataModule::N6Click() { MarkFolderColor(MailColors[13].value); }
void TSxPermanentDataModule::N5Click() { MarkFolderColor(MailColors[14].value); }

// ChooseColor returns an invalid colour on cancel, and then nothing is marked. A chosen colour is
// converted with ColorValue before marking.
void TSxPermanentDataModule::N4Click() {
    const QColor color = ChooseColor(Owner());
    if (color.isValid())
        MarkFolderColor(ColorValue(color));
}
