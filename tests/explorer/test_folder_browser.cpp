// The real host window with the real libfoldrin.so, found through the registration that the
// installer writes: opening folders by shell path, and the tree and view after folder commands.
#include "ScriptedMessageBox.h"
#include "SetupRoot.h"
#include "ShellBrowserWindow.h"
#include "ShellLibrary.h"
#include "ShellRegistration.h"
#include "TempRoot.h"
#include "uDataModule.h"
#include "uFolderNameDlg.h"
#include "uMailListView.h"

#include "settings/Registry.h"

#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// Shell path prefix: the "/e," switch and two class-ID segments, with folder names appended after
// backslashes. The second segment is the class ID whose InProcServer32 key the first test reads.
const QString kBase =
    QStringLiteral("/e,::{20D04FE0-3AEA-1069-A2D8-08002B30309D}\\::{70E0AFE5-8896-4D41-A7B6-9AADE72F4F8D}");

// Joins node texts from just below the top-level item down to the node, with the parentless top
// item left out. The junction's InBox child therefore gives "<junction>/InBox", and a null node
// gives an empty string.
QString PathOf(const QTreeWidgetItem* node) {
    QStringList names;
    for (; node && node->parent(); node = node->parent())
        names.prepend(node->text(0));
    return names.join('/');
}

// Texts of the direct children in tree order; a null node gives an empty list.
QStringList ChildNames(const QTreeWidgetItem* node) {
    QStringList names;
    for (int i = 0; node && i < node->childCount(); ++i)
        names << node->child(i)->text(0);
    return names;
}

// First direct child whose text matches exactly, or null when there is none or the node is null.
QTreeWidgetItem* Child(QTreeWidgetItem* node, const QString& name) {
    for (int i = 0; node && i < node->childCount(); ++i)
        if (node->child(i)->text(0) == name)
            return node->child(i);
    return nullptr;
}

// Several rounds of event processing, each followed by pending deleteLater() calls. Events posted
// while others are being handled, such as a view being replaced after a command, are then done
// before the checks run.
void Settle() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

class FolderBrowser : public ::testing::Test {
protected:
    // Registers the library from the test bin directory the way the installer would. The dialog
    // hook then answers every dialog with Accepted without showing it, and the name dialog gets
    // nextName typed in first.
    void SetUp() override {
        ASSERT_TRUE(RegisterFolderBrowser(env.binDir()));
        dm.ExecDialog = [this](QDialog& d) {
            if (auto* named = dynamic_cast<TNewFolderNameDlg*>(&d))
                named->FolderNameEdit()->setText(nextName);
            return int(QDialog::Accepted);
        };
    }
    // dm is the process-wide instance, so the real modal exec is put back; otherwise this hook
    // would answer dialogs in later tests.
    void TearDown() override { dm.ExecDialog = [](QDialog& d) { return d.exec(); }; }

    int AddFolder(int parent, const QString& name) {
        // Inserts a type 9 folder and uses the value exec returns as the new folder's ID.
        return int(env.exec("insert into Folder (ID_PARENT, NAME, FOLDER_TYPE) values (?, ?, 9)", {parent, name}));
    }
    // The junction is the computer node's first child; the first test checks that there is exactly
    // one.
    QTreeWidgetItem* Junction() const { return window->MyComputerNode()->child(0); }
    QString Current() const { return PathOf(window->Tree()->currentItem()); }
    // -1 when there is no view or the view is not a mail list view.
    int ShownFolderId() const {
        auto* view = qobject_cast<TMailListSxShellViewForm*>(window->CurrentView());
        return view ? view->FolderId() : -1;
    }
    void Command(QTreeWidgetItem* node, QAction* entry) {
        // The node must get the data module's shared user-folder menu before the entry fires.
        // Settle() then lets the tree and the view catch up with what the command did.
        ASSERT_EQ(window->ContextMenuFor(node), dm.SxGrainMenuUser);
        entry->trigger();
        Settle();
    }

    TempRoot env;
    ScriptedMessageBox box;
    TSxPermanentDataModule& dm = TSxPermanentDataModule::Instance();
    QString nextName;
    // Created inside each test, after SetUp has registered the library. It is reset before
    // unregistering.
    std::unique_ptr<Shell::ShellBrowserWindow> window;
};

}  // namespace

TEST_F(FolderBrowser, FindsTheLibraryThroughItsRegistrationAndOpensFoldersByShellPath) {
    TRegistry classes(RegRoot::ClassesRoot);
    ASSERT_TRUE(classes.OpenKey("\\CLSID\\{70E0AFE5-8896-4D41-A7B6-9AADE72F4F8D}\\InProcServer32", false));
    // The registration stores the canonical path of the library, so it is compared with the
    // resolved path.
    EXPECT_EQ(classes.ReadString(""), QFileInfo(env.binDir() + "/libfoldrin.so").canonicalFilePath());
    ASSERT_TRUE(classes.OpenKey("\\TypeLib\\{0ABF1DA8-8D7E-492A-A4AE-A5B68F457548}\\1.0", false));
    EXPECT_EQ(classes.ReadString(""), "Foldrin Library");

    window = std::make_unique<Shell::ShellBrowserWindow>();
    window->LoadJunctions();
    window->show();
    // The tree's root and the window's first title speak of the Linux desktop's name for it.
    EXPECT_EQ(window->MyComputerNode()->text(0), "Computer");
    EXPECT_EQ(window->windowTitle(), "Computer");
    ASSERT_EQ(window->MyComputerNode()->childCount(), 1);
    EXPECT_EQ(Junction()->text(0), "Nuvix");
    EXPECT_EQ(Junction()->toolTip(0), "Nuvix by Morvane AB");
    EXPECT_FALSE(Junction()->icon(0).isNull());
    EXPECT_EQ(window->ContextMenuFor(Junction()), nullptr);  // the root has no folder commands

    // OpenShellPath takes the arguments as the shell splits a command line.
    ASSERT_TRUE(window->OpenShellPath({kBase + "\\InBox"}));
    EXPECT_EQ(Current(), "Nuvix/InBox");
    EXPECT_EQ(ShownFolderId(), 2);
    ASSERT_EQ(window->StatusLabels().size(), 2);
    EXPECT_EQ(window->StatusLabels()[0]->text(), "Nuvix e-mail");
    EXPECT_EQ(window->StatusLabels()[1]->text(), "");
    EXPECT_EQ(ChildNames(Junction()), QStringList({"InBox", "OutBox", "Draft", "Deleted", "Sent", "Address Book"}));

    const int work = AddFolder(2, "Work");
    // Each case opens the path and expects the given selection. "\\Address" and "Book" arrive as
    // two arguments and are joined with a space. Names match without regard to case, and an
    // unknown last segment leaves the deepest folder that was found selected.
    const struct {
        QStringList args;
        const char* path;
    } cases[] = {
        {{kBase + "\\Address", "Book"}, "Nuvix/Address Book"},
        {{kBase + "\\inbox"}, "Nuvix/InBox"},
        {{kBase + "\\InBox\\Work"}, "Nuvix/InBox/Work"},
        {{kBase + "\\InBox\\Nowhere"}, "Nuvix/InBox"},
        {{kBase + "\\Nowhere"}, "Nuvix"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(window->OpenShellPath(c.args)) << c.path;
        EXPECT_EQ(Current(), c.path);
    }
    // The last case left the junction itself selected, and its folder ID is 0.
    EXPECT_EQ(ShownFolderId(), 0);  // the root
    // The library gives its root the settings pages.
    auto* rootView = qobject_cast<TMailListSxShellViewForm*>(window->CurrentView());
    ASSERT_NE(rootView, nullptr);
    ASSERT_NE(rootView->RootPage(), nullptr);
    EXPECT_STREQ(rootView->RootPage()->metaObject()->className(), "TRootPanel");
    // A class segment that names no registered junction makes the open fail.
    EXPECT_FALSE(window->OpenShellPath({"/e,::{20D04FE0-3AEA-1069-A2D8-08002B30309D}\\::{00000000-0000-0000-0000-000000000001}"}));
    window->OpenShellPath({kBase + "\\InBox\\Work"});
    EXPECT_EQ(ShownFolderId(), work);

    // Delete pressed in the tree asks the extension, which refuses.
    QTest::keyClick(window->Tree(), Qt::Key_Delete);
    Settle();
    EXPECT_EQ(env.scalar("select count(*) from Folder where ID=?", {work}).toInt(), 1);
    EXPECT_EQ(box.count(), 0);

    // The window goes first; unregistering then leaves no junctions registered at all.
    window.reset();
    EXPECT_EQ(Shell::UnregisterServer(env.binDir() + "/libfoldrin.so"), Shell::ResultOk);
    EXPECT_TRUE(Shell::RegisteredJunctions().isEmpty());
}

TEST_F(FolderBrowser, TreeAndViewFollowTheFolderCommands) {
    const int work = AddFolder(2, "Work");
    const int sub = AddFolder(work, "Sub");
    // The window opens with Sub already shown, and later checks compare against that view widget.
    window = std::make_unique<Shell::ShellBrowserWindow>();
    window->LoadJunctions();
    window->show();
    ASSERT_TRUE(window->OpenShellPath({kBase + "\\InBox\\Work\\Sub"}));
    QWidget* view = window->CurrentView();
    EXPECT_EQ(ShownFolderId(), sub);
    QTreeWidgetItem* inbox = Child(Junction(), "InBox");

    // A new subfolder shows at once; the folder shown and its view stay.
    nextName = "New";
    // Adds "New" under InBox while Sub, deeper down, stays selected.
    Command(inbox, dm.AddFolder1);
    EXPECT_EQ(ChildNames(inbox), QStringList({"Work", "New"}));
    EXPECT_EQ(Current(), "Nuvix/InBox/Work/Sub");
    // The same widget pointer means the view was not recreated.
    EXPECT_EQ(window->CurrentView(), view);

    // Renaming the shown folder's parent closes its view and shows the parent's parent.
    nextName = "Jobs";
    // Renames Work, which is the parent of the shown folder Sub.
    Command(Child(inbox, "Work"), dm.RenameFolder1);
    EXPECT_EQ(ChildNames(inbox), QStringList({"Jobs", "New"}));
    EXPECT_EQ(Current(), "Nuvix/InBox");
    EXPECT_EQ(ShownFolderId(), 2);

    // Refresh keeps the selection and the view; a change made elsewhere shows up.
    view = window->CurrentView();
    // Expanding Jobs fills in its children, so the refresh below has a loaded subtree to update.
    Child(inbox, "Jobs")->setExpanded(true);
    EXPECT_EQ(ChildNames(Child(inbox, "Jobs")), QStringList({"Sub"}));
    // The name changes in the store directly. Refreshing InBox must re-read its loaded subtree,
    // not only its own children.
    env.exec("update Folder set NAME='Renamed elsewhere' where ID=?", {sub});
    Command(inbox, dm.Refresh1);
    EXPECT_EQ(Current(), "Nuvix/InBox");
    EXPECT_EQ(window->CurrentView(), view);
    EXPECT_EQ(ChildNames(Child(inbox, "Jobs")), QStringList({"Renamed elsewhere"}));

    // A deleted folder leaves its place and appears below Deleted, which is open.
    QTreeWidgetItem* deleted = Child(Junction(), "Deleted");
    deleted->setExpanded(true);
    // Opens the view of New before deleting it, so the delete has to move both the selection and
    // the view away.
    window->Tree()->setCurrentItem(Child(inbox, "New"));
    window->ShowCurrent();
    Command(Child(inbox, "New"), dm.DeleteFolder1);
    EXPECT_EQ(ChildNames(inbox), QStringList({"Jobs"}));
    EXPECT_EQ(ChildNames(deleted), QStringList({"New"}));
    EXPECT_EQ(Current(), "Nuvix/InBox");
    EXPECT_EQ(ShownFolderId(), 2);

    // Moving the open folder's subtree: the moved node follows to its new place.
    window->OpenShellPath({kBase + "\\InBox\\Jobs\\Renamed elsewhere"});
    Child(Junction(), "OutBox")->setExpanded(true);
    // Moves Work, and with it the open Sub, under folder 3 directly in the store. The refresh must
    // find Sub at its new place.
    env.exec("update Folder set ID_PARENT=3 where ID=?", {work});  // another window moved it
    Command(inbox, dm.Refresh1);
    EXPECT_EQ(Current(), "Nuvix/OutBox/Jobs/Renamed elsewhere");
    EXPECT_EQ(ShownFolderId(), sub);
    EXPECT_EQ(box.count(), 0);
}
