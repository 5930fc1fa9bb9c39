// The data-bound tree and the folder picker on a real store.
#include "ScriptedMessageBox.h"
#include "TempRoot.h"
#include "core/NuvixError.h"
#include "uSelectFolder.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Folders of a fresh store: 1 root, 2 InBox, 3 OutBox, 4 Draft, 5 Deleted, 6 Sent, 7 Address Book.
void AddFolder(const TempRoot& env, int id, QVariant parent, const QString& name, int type = 9) {
    // Folders default to type 9. Its values are bound in the order ID, parent, name, type.
    env.exec("insert into Folder (ID, ID_PARENT, NAME, FOLDER_TYPE) values (?, ?, ?, ?)", {id, parent, name, type});
}

// Joins the captions from the top level down to the item, for example
// "InBox/Parent/Child/Grandchild".
QString Path(const QTreeWidgetItem* item) {
    QString path = item->text(0);
    for (item = item->parent(); item; item = item->parent())
        path = item->text(0) + u'/' + path;
    return path;
}

// QTreeWidgetItemIterator visits the tree depth-first in pre-order, so each parent path comes
// before its children. The list therefore checks both nesting and sibling order.
QStringList AllPaths(TDBTreeView* tree) {
    QStringList paths;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        paths << Path(*it);
    return paths;
}

// Passes the ID as a qint64 variant. A later check passes a plain int to show that IDs compare by
// number.
QTreeWidgetItem* Find(TDBTreeView* tree, int id) { return tree->FindNodeById(QVariant(qint64(id))); }

}  // namespace

// Child and Grandchild are inserted before their parent, yet they must still end up nested under
// it.
TEST(SelectFolder, BuildsTheTreeWhateverTheRowOrder) {
    TempRoot env;
    AddFolder(env, 10, 12, "Child");          // before its parent
    AddFolder(env, 11, 10, "Grandchild");
    AddFolder(env, 12, 2, "Parent");
    // Folders whose parent is missing, who are their own parent, or whose parents form a cycle
    // must still appear. The expected list puts Cycle A under Cycle B.
    AddFolder(env, 13, 1000, "Orphan");       // parent missing: top level
    AddFolder(env, 14, 14, "Own parent");     // its own parent: top level, not lost
    AddFolder(env, 15, 16, "Cycle A");        // a cycle of parents: shown, not lost
    AddFolder(env, 16, 15, "Cycle B");
    AddFolder(env, 17, 1, "Top");
    TSelectFolder picker;
    picker.LoadFolders();
    // Top's parent is the root, which is not shown, so Top sits at top level after the built-in
    // folders.
    EXPECT_EQ(AllPaths(picker.DBTreeView1()),
              QStringList({"InBox", "InBox/Parent", "InBox/Parent/Child", "InBox/Parent/Child/Grandchild", "OutBox",
                           "Draft", "Deleted", "Sent", "Orphan", "Own parent", "Cycle B", "Cycle B/Cycle A", "Top"}));
    // The root (type 0) and the address book (type 7) are not offered.
    EXPECT_EQ(Find(picker.DBTreeView1(), 1), nullptr);
    // The address book (folder 7) is left out of the tree, and so is the root (folder 1).
    EXPECT_EQ(Find(picker.DBTreeView1(), 7), nullptr);
    // IDs compare as numbers whatever their variant type.
    ASSERT_NE(picker.DBTreeView1()->FindNodeById(12), nullptr);
    EXPECT_EQ(picker.DBTreeView1()->FindNodeById(12)->text(0), "Parent");
}

// A TDBTreeView built directly, with IDFieldName set by hand. An empty row set loads an empty
// tree, and no data set at all makes Reload throw.
TEST(SelectFolder, TreeWithoutRowsOrWithoutDataSet) {
    TDBTreeView tree;
    tree.IDFieldName = "ID";
    tree.SetDataSet(TDBTreeView::TDataRows());
    tree.Reload();
    EXPECT_EQ(tree.topLevelItemCount(), 0);
    tree.SetDataSet(std::nullopt);
    try {
        tree.Reload();
        FAIL() << "no exception";
    } catch (const NuvixError& e) {
        EXPECT_EQ(e.text(), "No dataset assigned");
    }
}

// ScriptedMessageBox records message texts instead of showing boxes. Button1 is OK and Button2 is
// Cancel.
TEST(SelectFolder, OkNeedsASelectionAndCancelCloses) {
    TempRoot env;
    ScriptedMessageBox box;
    TSelectFolder picker;
    picker.show();
    EXPECT_TRUE(picker.GetSelectedId().isNull());
    EXPECT_EQ(picker.GetSelectedName(), QString());
    picker.findChild<QPushButton*>("Button1")->click();
    EXPECT_EQ(box.texts(), QStringList({"You have to select a folder!"}));
    // OK with nothing selected only warns and keeps the dialog open.
    EXPECT_TRUE(picker.isVisible());

    Find(picker.DBTreeView1(), 6)->setSelected(true);
    EXPECT_EQ(picker.GetSelectedId().toInt(), 6);
    EXPECT_EQ(picker.GetSelectedName(), "Sent");
    picker.findChild<QPushButton*>("Button1")->click();
    EXPECT_EQ(picker.result(), QDialog::Accepted);
    EXPECT_FALSE(picker.isVisible());

    picker.show();
    picker.findChild<QPushButton*>("Button2")->click();
    EXPECT_EQ(picker.result(), QDialog::Rejected);
    // Cancel adds no further message, so the count stays at the single warning.
    EXPECT_EQ(box.count(), 1);
}

// SelectFolderById works before show(). It selects folder 11 and expands every ancestor up to the
// top level.
TEST(SelectFolder, SelectByIdExpandsAndShowingReloads) {
    TempRoot env;
    AddFolder(env, 10, 2, "Work");
    AddFolder(env, 11, 10, "Projects");
    AddFolder(env, 12, 11, "Old");
    TSelectFolder picker;
    picker.SelectFolderById(11);
    QTreeWidgetItem* node = Find(picker.DBTreeView1(), 11);
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(node->isSelected());
    EXPECT_TRUE(node->isExpanded());
    EXPECT_TRUE(node->parent()->isExpanded());
    EXPECT_TRUE(node->parent()->parent()->isExpanded());
    EXPECT_EQ(picker.GetSelectedId().toInt(), 11);
    // Showing loads the folders again, so that selection does not survive it.
    picker.show();
    EXPECT_TRUE(picker.GetSelectedId().isNull());
}

TEST(SelectFolder, CaptionsCannotBeEdited) {
    TempRoot env;
    TSelectFolder picker;
    picker.show();
    TDBTreeView* tree = picker.DBTreeView1();
    QTreeWidgetItem* inbox = Find(tree, 2);
    tree->setCurrentItem(inbox);
    // F2 and a second click on the current item are the usual triggers for editing an item.
    // Neither may open an editor line or change the caption.
    QTest::keyClick(tree, Qt::Key_F2);
    const QRect rect = tree->visualItemRect(inbox);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, rect.center());
    EXPECT_EQ(tree->findChild<QLineEdit*>(), nullptr);
    EXPECT_EQ(inbox->text(0), "InBox");
}
