// The folder browser: the mail folders with the message list and preview, the address book, the
// root's settings pages, and the dialogs, menus and questions a person opens from them.
#include "GalleryRoot.h"
#include "WindowScenes.h"

#include "ShellBrowserWindow.h"
#include "VpContactGrid.h"
#include "uDataModule.h"
#include "Rollout.h"
#include "uHTMLBrowser.h"
#include "uMailListView.h"
#include "uRegUtils.h"

#include <QAbstractButton>
#include <QAction>
#include <QListWidget>
#include <QMenu>
#include <QSignalSpy>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// The last class ID equals SxVirtualFolderClassId, so this path opens the registered folder's
// root; Open appends a backslash and a folder name to reach the others.
const QString kShellPath =
    QStringLiteral("/e,::{20D04FE0-3AEA-1069-A2D8-08002B30309D}\\::{70E0AFE5-8896-4D41-A7B6-9AADE72F4F8D}");

// qobject_cast yields null when the window's current view is some other widget type.
TMailListSxShellViewForm* ViewOf(const Shell::ShellBrowserWindow& window) {
    return qobject_cast<TMailListSxShellViewForm*>(window.CurrentView());
}

// Opens a folder by its shell path below the junction ("InBox", "Address Book", "" for the root).
TMailListSxShellViewForm* Open(Shell::ShellBrowserWindow& window, const QString& folder) {
    // An empty name opens the root itself; "InBox", for example, becomes kShellPath followed by
    // "\InBox".
    window.OpenShellPath({folder.isEmpty() ? kShellPath : kShellPath + QLatin1Char('\\') + folder});
    window.ShowCurrent();
    return ViewOf(window);
}

// Selects a message in the view and waits until its preview has loaded.
void SelectMail(TMailListSxShellViewForm* view, qint64 id) {
    // The preview keeps showing the message before until the new page has loaded.
    QSignalSpy loaded(view->FrameBrowser(), &TFrameBrowser::NavigateComplete);
    TMailListView* list = view->MailListView();
    // RowOf turns the message ID into its row, which becomes the current index in column 0; the
    // cast matches RowOf's qint32 parameter.
    list->setCurrentIndex(list->Model()->index(list->Model()->RowOf(qint32(id)), 0));
    // The spy counts every NavigateComplete since just before the selection, so a page still
    // finishing for the previous message could fill it; requiring MailId to equal id as well waits
    // for this message's page.
    WaitUntil([&] { return view->FrameBrowser()->MailId() == id && !loaded.isEmpty(); });
}

// Runs its scenes in order on one window: the inbox with two messages, the attachment strip open
// and folded, the list's menu and questions, a folder's tree commands, then the address book.
void MailFolders(SceneContext& scene) {
    GalleryRoot& root = scene.Root();
    Shell::ShellBrowserWindow window;
    window.LoadJunctions();
    TMailListSxShellViewForm* view = Open(window, QStringLiteral("InBox"));
    window.show();
    SelectMail(view, root.HtmlMailId());
    scene.Show(QStringLiteral("folder-browser-inbox"), &window);
    SelectMail(view, root.AttachmentMailId());
    scene.Visit(QStringLiteral("folder-browser-attachments"), &window);
    // With no TRollout in the window, the open-strip scene is skipped.
    if (auto* strip = window.findChild<TRollout*>()) {
        strip->CaptionButton()->click();
        scene.Visit(QStringLiteral("folder-browser-attachments-open"), &window);
        // The second click folds the strip again before the menu scenes below.
        strip->CaptionButton()->click();
    }

    TMailListView* list = view->MailListView();
    scene.Capture(QStringLiteral("message-list-menu"), [&] {
        // The signal is emitted at the centre of the current row, so the menu opens over the
        // message selected above.
        emit list->customContextMenuRequested(list->visualRect(list->currentIndex()).center());
    });
    scene.Capture(QStringLiteral("move-to-folder-picker"), [&] { view->Action(QStringLiteral("MoveToFolderAction"))->trigger(); });
    scene.Capture(QStringLiteral("delete-message-question"), [&] { Click(view, "SpeedButtonDelete"); });

    // The folder tree's commands on a folder of the user's.
    QTreeWidgetItem* junction = window.MyComputerNode()->child(0);
    // The loop keeps the last child with that caption; when none has it, the folder menu and both
    // folder dialogs are skipped.
    QTreeWidgetItem* folder = nullptr;
    for (int i = 0; i < junction->childCount(); ++i)
        if (junction->child(i)->text(0) == QLatin1String("Projekte"))
            folder = junction->child(i);
    if (folder) {
        window.Tree()->setCurrentItem(folder);
        window.ShowCurrent();
        scene.Capture(QStringLiteral("folder-menu"), [&] {
            window.ShowContextMenu(folder, window.Tree()->viewport()->mapToGlobal(window.Tree()->visualItemRect(folder).center()));
        });
        TSxPermanentDataModule& dm = TSxPermanentDataModule::Instance();
        window.ContextMenuFor(folder);
        scene.Capture(QStringLiteral("new-folder-name"), [&] { dm.AddFolder1->trigger(); });
        window.ContextMenuFor(folder);
        scene.Capture(QStringLiteral("move-folder-picker"), [&] { dm.MoveFolder1->trigger(); });
    }

    TMailListSxShellViewForm* book = Open(window, QStringLiteral("Address Book"));
    scene.Visit(QStringLiteral("folder-browser-address-book"), &window);
    // book is null when the address book's view is not a mail list view, and the grid may be
    // missing; either way the contact scene is skipped.
    if (auto* grid = book ? book->findChild<TVpContactGrid*>() : nullptr) {
        // The same record ID 2 is made current and then edited.
        grid->SetCurrentRecordId(2);
        scene.Capture(QStringLiteral("contact-edit"), [&] { grid->EditContact(2); });
    }
}

// The folder browser started again after the list was given more height than the window has:
// dragged in a larger window, or kept by an earlier version. The list gives way to the preview.
void RestartWithTallList(SceneContext& scene) {
    const int kept = LoadMailViewHeight();
    // 5000 is far above any pane here, so ApplyStoredHeight must fit it through FittedListHeight:
    // with a pane total of 600 and 40 for the labels, previewRoom is 220 and the list opens at
    // clamp(5000, 30, 380) = 380.
    SaveMailViewHeight(5000);
    {
        // The window lives only in this block, so it is gone before the kept height is written
        // back below.
        Shell::ShellBrowserWindow window;
        window.LoadJunctions();
        TMailListSxShellViewForm* view = Open(window, QStringLiteral("InBox"));
        window.show();
        SelectMail(view, scene.Root().HtmlMailId());
        scene.Show(QStringLiteral("folder-browser-restarted-tall-list"), &window);
    }
    SaveMailViewHeight(kept);  // the scenes after this one open with the height they had
}

void RootPages(SceneContext& scene) {
    Shell::ShellBrowserWindow window;
    window.LoadJunctions();
    // An empty folder name opens the root's settings pages; every tab and button below is reached
    // by object name.
    TMailListSxShellViewForm* view = Open(window, QString());
    window.show();
    QTabWidget* pages = Named<QTabWidget>(view, "PageControl1");
    QTabWidget* server = Named<QTabWidget>(view, "PageControl2");
    if (!pages || !server)
        return;
    pages->setCurrentWidget(Named<QWidget>(view, "TabSheetAbout"));
    scene.Show(QStringLiteral("root-about"), &window);
    scene.Capture(QStringLiteral("installed-files"), [&] { Click(view, "SpeedButton2"); });

    pages->setCurrentWidget(Named<QWidget>(view, "TabSheetServerSettings"));
    server->setCurrentWidget(Named<QWidget>(view, "TabSheetGeneral"));
    scene.Visit(QStringLiteral("root-server-general"), &window);

    server->setCurrentWidget(Named<QWidget>(view, "TabSheetInBox"));
    scene.Visit(QStringLiteral("root-server-inbox"), &window);
    scene.Capture(QStringLiteral("pop3-account-new"), [&] { Click(view, "ButtonNewPOP3Account"); });
    // The edit and delete scenes need a selected account, so they run only when the list has one,
    // with row 0 current.
    if (auto* list = Named<QListWidget>(view, "CheckListBoxPopAccounts"); list && list->count() > 0) {
        list->setCurrentRow(0);
        scene.Capture(QStringLiteral("pop3-account-edit"), [&] { Click(view, "ButtonChangePOP3Account"); });
        scene.Capture(QStringLiteral("pop3-account-delete-question"), [&] { Click(view, "ButtonDeletePOP3Account"); });
    }

    server->setCurrentWidget(Named<QWidget>(view, "TabSheetOutBox"));
    scene.Visit(QStringLiteral("root-server-outbox"), &window);
    scene.Capture(QStringLiteral("smtp-account-new"), [&] { Click(view, "ButtonNewSMTPAccount"); });
    if (auto* list = Named<QListWidget>(view, "CheckListBoxSMTPAccounts"); list && list->count() > 0) {
        list->setCurrentRow(0);
        scene.Capture(QStringLiteral("smtp-account-edit"), [&] { Click(view, "ButtonChangeSMTPAccount"); },
                      [&](QWidget* dialog) {
                          if (auto* tabs = Named<QTabWidget>(dialog, "PageControl1"); tabs && tabs->count() > 1) {
                              tabs->setCurrentIndex(1);
                              scene.Visit(QStringLiteral("smtp-account-signature"), dialog);
                          }
                      });
    }

    pages->setCurrentWidget(Named<QWidget>(view, "TabSheetFilters"));
    scene.Visit(QStringLiteral("root-filters"), &window);
}

}  // namespace

QList<Scene> BrowserScenes() {
    // The three scenes in the order listed, each pairing its name and a second key with the
    // function that runs it; all three share the same second key.
    return {{QStringLiteral("folder-browser"), QStringLiteral("nuvix"), MailFolders},
            {QStringLiteral("folder-browser-restart"), QStringLiteral("nuvix"), RestartWithTallList},
            {QStringLiteral("root-pages"), QStringLiteral("nuvix"), RootPages}};
}
