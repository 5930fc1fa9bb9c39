/*
 * A modal dialog that shows the mail folders in a tree and reports the folder that was picked. The
 * free functions SetUpMailFolderTree and LoadMailFolderTree bind a TDBTreeView to the folder
 * columns and fill it from FolderRows. The dialog sets up its tree once in the constructor and
 * reloads it on each non-spontaneous show. The ID and name come from the selected node's
 * TNodeData.
 */
#include "uSelectFolder.h"

#include "FolderImages.h"
#include "core/MessageBox.h"
#include "store/FolderRows.h"
#include "ui_uSelectFolder.h"

#include <QShowEvent>

namespace {
// The recursion expands the whole subtree under the node, not just one level.
void ExpandAll(QTreeWidgetItem* node) {
    node->setExpanded(true);
    for (int i = 0; i < node->childCount(); ++i)
        ExpandAll(node->child(i));
}
}  // namespace

TSelectFolder::TSelectFolder(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::SelectFolder>()), m_images(FolderTypeImages()) {
    ui->setupUi(this);
    SetUpMailFolderTree(ui->DBTreeView1, m_images);
    connect(ui->Button1, &QPushButton::clicked, this, &TSelectFolder::Button1Click);
    connect(ui->Button2, &QPushButton::clicked, this, &TSelectFolder::Button2Click);
}

TSelectFolder::~TSelectFolder() = default;

TDBTreeView* TSelectFolder::DBTreeView1() const { return ui->DBTreeView1; }

void SetUpMailFolderTree(TDBTreeView* tree, const QList<QIcon>& images) {
    tree->ParentFieldName = QStringLiteral("ID_PARENT");
    tree->IDFieldName = QStringLiteral("ID");
    tree->CaptionFieldName = QStringLiteral("NAME");
    tree->ImageIndexFieldName = QStringLiteral("FOLDER_TYPE");
    // The normal and the selected picture use the same field, so both follow the folder type.
    tree->SelectedIndexFieldName = QStringLiteral("FOLDER_TYPE");
    tree->DefaultImageIndex = 0;
    tree->DefaultSelectedIndex = 1;
    tree->SetImages(images);
    // Folder names are not renamed here: no in-place editor opens (F2, a click on a caption).
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void LoadMailFolderTree(TDBTreeView* tree) {
    // The rows are read whole: no query stays open while the tree is shown.
    std::optional<TDBTreeView::TDataRows> rows = FolderRows::LoadFilingFolders();
    if (!rows) {
        // The data set and the nodes are both cleared, so folders from an earlier load do not stay
        // shown when there is no store.
        tree->SetDataSet(std::nullopt);
        tree->ClearNodes();  // no store: an empty tree
        return;
    }
    tree->SetDataSet(std::move(rows));
    tree->Reload();
}

void TSelectFolder::LoadFolders() { LoadMailFolderTree(ui->DBTreeView1); }

QTreeWidgetItem* TSelectFolder::SelectedNode() const {
    const QList<QTreeWidgetItem*> selected = ui->DBTreeView1->selectedItems();
    // Only the first selected item counts; with none, GetSelectedId and GetSelectedName return a
    // null QVariant and an empty string.
    return selected.isEmpty() ? nullptr : selected.first();
}

QVariant TSelectFolder::GetSelectedId() const {
    const TNodeData* data = GetSelectedNodeData();
    return data ? data->Id : QVariant();
}

QString TSelectFolder::GetSelectedName() const {
    const TNodeData* data = GetSelectedNodeData();
    return data ? data->Caption : QString();
}

const TNodeData* TSelectFolder::GetSelectedNodeData() const { return TDBTreeView::NodeData(SelectedNode()); }

void TSelectFolder::SelectFolderById(const QVariant& id) {
    // Reloading rebuilds the nodes, so any earlier selection is lost and only what this call
    // selects remains.
    LoadFolders();
    TDBTreeView* tree = ui->DBTreeView1;
    QTreeWidgetItem* first = nullptr;
    // Every node is visited, so an ID found on several nodes selects each of them.
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        QTreeWidgetItem* node = *it;
        if (!TDBTreeView::SameId(TDBTreeView::NodeData(node)->Id, id))
            continue;
        // Opening all parents makes the node visible, and ExpandAll opens its own subtree.
        for (QTreeWidgetItem* up = node->parent(); up; up = up->parent())
            up->setExpanded(true);
        ExpandAll(node);
        node->setSelected(true);
        if (!first)
            first = node;
    }
    if (first) {
        // NoUpdate makes the first match current without changing the selection just set;
        // scrollToItem brings it into view.
        tree->setCurrentItem(first, 0, QItemSelectionModel::NoUpdate);
        tree->scrollToItem(first);
    }
}

void TSelectFolder::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous())  // a window coming back from the task bar is no new showing
        FormShow();
}

void TSelectFolder::FormShow() { LoadFolders(); }

void TSelectFolder::Button1Click() {
    // OK closes the dialog only when a folder is selected; otherwise a message is shown and the
    // dialog stays open.
    if (SelectedNode())
        accept();
    else
        MessageBox::show(QStringLiteral("You have to select a folder!"), MsgButtons::Ok, MsgIcon::Information);
}

void TSelectFolder::Button2Click() { reject(); }
