/*
 * Builds the folder context menu and answers the folder browser's provider calls for the mail
 * store's folder tree. The module is made once, installs its default dialog runners, then builds
 * the menu. Each time the browser asks for a folder's menu, the host and the item are remembered,
 * so the command slots, which run later, know which folder to act on and which views to notify.
 * Populate lists one level of folders from the store, then blocks in a nested event loop until any
 * first-run command sequence ends. Icons come from one shared list indexed by folder type.
 */
#include "uDataModule.h"

#include "FolderImages.h"
#include "uMailColors.h"
#include "uMailGrain.h"

#include "core/ShowErrors.h"
#include "ui/ThemeIcon.h"
#include "store/FolderRows.h"
#include "uNotify.h"
#include "uDataUtilities.h"
#include "uProcessUtils.h"
#include "uRegUtils.h"

#include <QColorDialog>
#include <QDialog>
#include <QEventLoop>
#include <QMenu>

namespace {

// The colour entries of the folder menu, in the order of MailColors.
const char* const kColorEntryNames[15] = {"N19", "N18", "N17", "N16", "N15", "N14", "N13", "N12",
                                          "N11", "N10", "N9",  "N8",  "N7",  "N6",  "N5"};

QIcon themed(const char* name) { return ThemeIcon::named(QLatin1String(name)); }

}  // namespace

// The default runners are set before BuildMenu. Either can be replaced afterwards, because the
// slots call through the members at run time.
TSxPermanentDataModule::TSxPermanentDataModule(QObject* parent) : QObject(parent) {
    ExecDialog = [](QDialog& dialog) { return dialog.exec(); };
    ChooseColor = [](QWidget* owner) { return QColorDialog::getColor(Qt::black, owner); };
    BuildMenu();
}

// The menu is made without a parent, so nothing else deletes it. Its actions and its submenu
// belong to it and go with it.
TSxPermanentDataModule::~TSxPermanentDataModule() { delete SxGrainMenuUser; }

TSxPermanentDataModule& TSxPermanentDataModule::Instance() {
    // Never freed: the browser keeps the library and its windows for the whole process.
    static TSxPermanentDataModule* instance = new TSxPermanentDataModule;
    return *instance;
}

// The menu is built once, from the constructor; later requests only toggle the visibility of
// Delete and Move. Each entry gets an object name, so it can be found by name, and a connection to
// its slot on this module.
void TSxPermanentDataModule::BuildMenu() {
    SxGrainMenuUser = new QMenu;
    SxGrainMenuUser->setObjectName(QStringLiteral("SxGrainMenuUser"));
    auto entry = [this](const char* name, const QString& caption, const QIcon& icon, void (TSxPermanentDataModule::*slot)()) {
        QAction* action = SxGrainMenuUser->addAction(icon, caption);
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    AddFolder1 = entry("AddFolder1", QStringLiteral("Add Folder"), themed("folder-new"), &TSxPermanentDataModule::AddFolder1Click);
    DeleteFolder1 = entry("DeleteFolder1", QStringLiteral("Delete Folder"), themed("edit-delete"),
                          &TSxPermanentDataModule::DeleteFolder1Click);
    RenameFolder1 = entry("RenameFolder1", QStringLiteral("Rename Folder"), themed("edit-rename"),
                          &TSxPermanentDataModule::RenameFolder1Click);
    MoveFolder1 = entry("MoveFolder1", QStringLiteral("Move Folder..."), themed("go-jump"), &TSxPermanentDataModule::MoveFolder1Click);
    SxGrainMenuUser->addSeparator()->setObjectName(QStringLiteral("N1"));
    MarkAsRead = entry("MarkAsRead", QStringLiteral("Mark as read"), themed("mail-mark-read"), &TSxPermanentDataModule::MarkAsReadClick);
    MarkFolderUnread = entry("MarkFolderUnread", QStringLiteral("Mark as unread"), themed("mail-mark-unread"),
                             &TSxPermanentDataModule::MarkFolderUnreadClick);
    MarkWithColor1 = SxGrainMenuUser->addMenu(QStringLiteral("Mark with color"));
    MarkWithColor1->setObjectName(QStringLiteral("MarkWithColor1"));
    MarkWithColor1->menuAction()->setObjectName(QStringLiteral("MarkWithColor1"));
    void (TSxPermanentDataModule::*const colorSlots[15])() = {
        &TSxPermanentDataModule::N19Click, &TSxPermanentDataModule::N18Click, &TSxPermanentDataModule::N17Click,
        &TSxPermanentDataModule::N16Click, &TSxPermanentDataModule::N15Click, &TSxPermanentDataModule::N14Click,
        &TSxPermanentDataModule::N13Click, &TSxPermanentDataModule::N12Click, &TSxPermanentDataModule::N11Click,
        &TSxPermanentDataModule::N10Click, &TSxPermanentDataModule::N9Click,  &TSxPermanentDataModule::N8Click,
        &TSxPermanentDataModule::N7Click,  &TSxPermanentDataModule::N6Click,  &TSxPermanentDataModule::N5Click};
    // colorSlots, kColorEntryNames and MailColors are matched by index, so entry i shows
    // MailColors[i] and triggers the slot that marks with it. The loop relies on MailColors
    // holding no more than the 15 entries of both arrays.
    for (size_t i = 0; i < MailColors.size(); ++i) {
        // The first caption carries a trailing blank, as the menu always showed it.
        const QString caption = QLatin1String(MailColors[i].caption) + (i == 0 ? QStringLiteral(" ") : QString());
        QAction* action = MarkWithColor1->addAction(ColorBitmap(MailColors[i].value), caption);
        action->setObjectName(QLatin1String(kColorEntryNames[i]));
        connect(action, &QAction::triggered, this, colorSlots[i]);
    }
    // Other... comes after the fixed colours and asks for any colour through ChooseColor.
    QAction* other = MarkWithColor1->addAction(QStringLiteral("Other..."));
    other->setObjectName(QStringLiteral("N4"));
    connect(other, &QAction::triggered, this, &TSxPermanentDataModule::N4Click);
    SxGrainMenuUser->addSeparator()->setObjectName(QStringLiteral("N2"));
    Refresh1 = entry("Refresh1", QStringLiteral("Refresh"), themed("view-refresh"), &TSxPermanentDataModule::Refresh1Click);
}

// Looks only among the submenu's own actions, by the object names set in BuildMenu. An unknown
// name gives nullptr.
QAction* TSxPermanentDataModule::ColorAction(const QString& name) const {
    return MarkWithColor1->findChild<QAction*>(name, Qt::FindDirectChildrenOnly);
}

// The list is built on the first call. Example: an index of -1, or one past the end, shows the
// icon at folUser.
QIcon TSxPermanentDataModule::FolderIcon(int index, bool large) {
    static const QList<QIcon> icons = FolderTypeImages();
    Q_UNUSED(large);  // one icon serves both sizes
    return icons.value(index >= 0 && index < icons.size() ? index : folUser);
}

void TSxPermanentDataModule::SxByHandProviderPopulate(Shell::IShellHost* host, const Shell::Item& parent,
                                                      QList<Shell::ItemData>& items) {
    Q_UNUSED(host);
    const std::optional<QSqlDatabase> db = MailDatabase();
    if (!db)
        return;  // the store's message was shown; no folders and no first-run actions
    // The root carries no grain and maps to folder ID 1. Any other parent's folder ID is read back
    // from the grain an earlier Populate wrote into the item.
    const int parentId = parent.id.isRoot() ? 1 : TMailGrain::CreateFromItem(parent).FolderId;
    for (const TFolderRow& row : FolderRows::ChildFolders(*db, parentId)) {
        Shell::ItemData item;
        item.name = row.Name;
        // The folder type doubles as the FolderIcon index for both the closed and the open icon.
        item.iconIndex = item.openIconIndex = row.FolderType;
        item.isFolder = true;
        TMailGrain::CreateFromFolder(row.ID, row.FolderType).WriteToItem(item);
        items.append(item);
    }
    // The listing waits for the first-run commands, the window still painting meanwhile; the help
    // page opens after them and holds nothing up.
    if (TCommandSequence* sequence = RunFirstRunSequence()) {
        // The loop quits on Finished, and also on destroyed, so a sequence deleted before it
        // finishes does not leave the listing waiting forever.
        QEventLoop wait;
        connect(sequence, &TCommandSequence::Finished, &wait, &QEventLoop::quit);
        connect(sequence, &QObject::destroyed, &wait, &QEventLoop::quit);
        wait.exec();
    }
}

QMenu* TSxPermanentDataModule::SxByHandProviderGetFolderContextMenu(Shell::IShellHost* host, const Shell::Item& item) {
    const int type = TMailGrain::CreateFromItem(item).FolderType;
    // The root, the address book and the types without folders of their own have no commands.
    if (type == folRoot || type == 6 || type == folAddressBook || type == 8)
        return nullptr;
    // Visibility is set on every request because one menu serves every folder. A folder in the
    // inclusive folInBox..folSent range hides Delete and Move, and the next user folder shows them
    // again.
    const bool systemFolder = type >= folInBox && type <= folSent;
    DeleteFolder1->setVisible(!systemFolder);
    MoveFolder1->setVisible(!systemFolder);
    // The command slots run after this returns and read the host and item stored here. These stay
    // until the next menu request.
    m_menuHost = host;
    m_menuItem = item;
    return SxGrainMenuUser;
}

bool TSxPermanentDataModule::SxByHandProviderConfirmDelete(const QList<Shell::Item>& items, QWidget* owner) {
    Q_UNUSED(items);
    Q_UNUSED(owner);
    return false;  // folders go only through "Delete Folder"
}

// nullptr until a menu has been opened, so until then dialogs have no owner window.
QWidget* TSxPermanentDataModule::Owner() const { return m_menuHost ? m_menuHost->OwnerWindow() : nullptr; }

int TSxPermanentDataModule::MenuFolderId() const { return TMailGrain::CreateFromItem(m_menuItem).FolderId; }

// Before any menu was opened there is no host, and the change is dropped.
void TSxPermanentDataModule::Notify(Shell::ChangeEvent event, const Shell::ItemIdList& id) const {
    if (m_menuHost)
        m_menuHost->ChangeNotify(event, id);
}

// Reloads the whole tree: the event targets the root of the item's ID, not the item itself.
void TSxPermanentDataModule::Refresh1Click() {
    ShowingErrors([&] { Notify(Shell::ChangeEvent::UpdateDir, m_menuItem.id.root()); });
}

void TSxPermanentDataModule::NotifyShellViews() { WriteShellNotifyFile(); }
