/*
 * Builds a tree from QSqlRecord rows. Reload first makes every row a top-level TDBTreeItem
 * carrying its TNodeData, then finds each node's parent by ID with FindNodeById and moves the node
 * under it, refusing any move that would form a cycle. Icons come from the list given to
 * SetImages, chosen for each row by field name or by the default index.
 */
#include "DBTreeView.h"

#include "core/NuvixError.h"

#include <QTreeWidgetItemIterator>

namespace {

// The tree's item type: every item AddNode creates is one, and NodeData relies on that when it
// casts.
class TDBTreeItem : public QTreeWidgetItem {
public:
    explicit TDBTreeItem(TNodeData data) : node(std::move(data)) {}
    TNodeData node;
};

// Whether `item` is `node` or lies below it.
bool IsWithin(const QTreeWidgetItem* item, const QTreeWidgetItem* node) {
    for (; item; item = item->parent())
        if (item == node)
            return true;
    return false;
}

// A top-level item has no parent, so it is taken out through the tree instead.
void Detach(QTreeWidgetItem* item, QTreeWidget* tree) {
    if (QTreeWidgetItem* parent = item->parent())
        parent->removeChild(item);
    else
        tree->takeTopLevelItem(tree->indexOfTopLevelItem(item));
}

}  // namespace

TDBTreeView::TDBTreeView(QWidget* parent) : QTreeWidget(parent) {
    setHeaderHidden(true);
    setColumnCount(1);
}

// Null IDs never match, so a row whose parent ID is null finds no parent and stays at the top
// level. When both values convert to integers they compare as numbers, so an int 7 and a qlonglong
// 7 are equal; otherwise QVariant equality decides.
bool TDBTreeView::SameId(const QVariant& a, const QVariant& b) {
    if (a.isNull() || b.isNull())
        return false;
    bool okA = false, okB = false;
    const qint64 x = a.toLongLong(&okA), y = b.toLongLong(&okB);
    if (okA && okB)
        return x == y;
    return a == b;
}

const TNodeData* TDBTreeView::NodeData(const QTreeWidgetItem* item) {
    return item ? &static_cast<const TDBTreeItem*>(item)->node : nullptr;
}

void TDBTreeView::ClearNodes() { clear(); }

QTreeWidgetItem* TDBTreeView::FindNodeById(const QVariant& value) const {
    for (QTreeWidgetItemIterator it(const_cast<TDBTreeView*>(this)); *it; ++it)
        if (SameId(NodeData(*it)->Id, value))
            return *it;
    return nullptr;
}

int TDBTreeView::IndexFromField(const TNodeData& data, const QString& field, int defaultIndex) const {
    // An empty field name gives the default; otherwise the row's field is read as an integer,
    // which is 0 when the field holds no number.
    return field.isEmpty() ? defaultIndex : data.DataSet.value(field).toInt();
}

QTreeWidgetItem* TDBTreeView::AddNode(const TNodeData& data, QTreeWidgetItem* parent) {
    auto* item = new TDBTreeItem(data);
    item->setText(0, data.Caption);
    const int image = IndexFromField(data, ImageIndexFieldName, DefaultImageIndex);
    const int selected = IndexFromField(data, SelectedIndexFieldName, DefaultSelectedIndex);
    // An index outside the image list leaves the node without an icon.
    if (image >= 0 && image < m_images.size()) {
        QIcon icon = m_images[image];
        // A different selected image needs one icon holding both pixmaps, at 16 and 32 pixels,
        // under the Normal and Selected modes.
        if (selected != image && selected >= 0 && selected < m_images.size()) {
            icon = QIcon();
            for (int size : {16, 32}) {
                icon.addPixmap(m_images[image].pixmap(size), QIcon::Normal);
                icon.addPixmap(m_images[selected].pixmap(size), QIcon::Selected);
            }
        }
        item->setIcon(0, icon);
    }
    if (parent)
        parent->addChild(item);
    else
        addTopLevelItem(item);
    return item;
}

void TDBTreeView::Reload() {
    ClearNodes();
    if (!m_dataSet)
        throw NuvixError(QStringLiteral("No dataset assigned"));
    QList<QTreeWidgetItem*> nodes;
    nodes.reserve(m_dataSet->size());
    for (const QSqlRecord& row : *m_dataSet) {
        TNodeData data{row, row.value(ParentFieldName), row.value(IDFieldName), row.value(CaptionFieldName).toString()};
        nodes.append(AddNode(data, nullptr));
    }
    for (QTreeWidgetItem* node : nodes) {
        QTreeWidgetItem* parent = FindNodeById(NodeData(node)->ParentId);
        // A row that is its own parent, or a cycle of parents, stays where it is (top level).
        if (!parent || IsWithin(parent, node))
            continue;
        // The node is already in the tree, so it leaves its present place before it is added under
        // its parent.
        Detach(node, this);
        parent->addChild(node);
    }
}
