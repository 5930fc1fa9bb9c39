/*
 * Browses the folders offered by registered namespace extensions ("junctions") in a tree under a
 * Computer item, with the selected folder's view, status parts and context menu supplied by the
 * extension. Children are listed from the extension the first time a node is expanded and merged
 * in place whenever they are listed again. Change notices from the extensions are queued and
 * handled together one event-loop turn later: affected nodes are re-listed or removed, expansion
 * is reopened and the current folder is found again. Moving the current item starts a 150 ms timer
 * before the view is rebuilt, and m_blockSwitch suppresses that timer while the code itself moves
 * the current item.
 */
#include "ShellBrowserWindow.h"

#include "ShellLibrary.h"
#include "ShellPath.h"
#include "core/CaseMap.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QSet>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace Shell {

// One per loaded junction, owned by m_junctions; its nodes hold a raw pointer to it.
struct ShellJunction {
    JunctionInfo info;
    std::unique_ptr<IShellFolder> folder;
    std::unique_ptr<IExtractIcon> icons;
};

// A node of a namespace: the junction itself (an empty ID list) or one of its items.
class ShellNode : public QTreeWidgetItem {
public:
    // The item type tag lets asNode tell ShellNodes from the plain Computer item before casting.
    static constexpr int NodeType = QTreeWidgetItem::UserType + 1;
    ShellNode() : QTreeWidgetItem(NodeType) {}
    ShellJunction* junction = nullptr;
    ItemIdList id;
    // Indexes passed to the folder's GetIcon for the closed and the expanded state.
    int iconIndex = 0;
    int openIconIndex = 0;
    // AttrHasSubfolder decides whether an expander is shown before the node has been listed.
    quint32 attributes = 0;
    bool filled = false;  // children listed and current
};

namespace {

// Null for a null item and for any item that is not a ShellNode, such as Computer.
ShellNode* asNode(QTreeWidgetItem* item) {
    return item && item->type() == ShellNode::NodeType ? static_cast<ShellNode*>(item) : nullptr;
}
const ShellNode* asNode(const QTreeWidgetItem* item) {
    return item && item->type() == ShellNode::NodeType ? static_cast<const ShellNode*>(item) : nullptr;
}

// Holds view switching off for one scope: re-filling nodes moves the current item around.
struct SwitchBlock {
    // A counter rather than a flag, so nested blocks add up; switching resumes only when the count
    // is back to zero.
    int& count;
    explicit SwitchBlock(int& c) : count(c) { ++count; }
    ~SwitchBlock() { --count; }
};

// Records the ids of expanded nodes, parents before their children, and looks below collapsed
// nodes too. ProcessNotices reopens them in this order, so a parent is listed before its children
// are looked up.
void collectExpanded(QTreeWidgetItem* item, QList<ItemIdList>& out) {
    for (int i = 0; i < item->childCount(); ++i) {
        QTreeWidgetItem* child = item->child(i);
        if (const ShellNode* n = asNode(child); n && child->isExpanded())
            out.append(n->id);
        collectExpanded(child, out);
    }
}

// A depth-first search among nodes already listed for the first non-root node of the junction with
// that payload.
ShellNode* findByPayload(QTreeWidgetItem* item, const QUuid& junction, const QByteArray& payload) {
    for (int i = 0; i < item->childCount(); ++i) {
        ShellNode* n = asNode(item->child(i));
        if (n && n->id.junction == junction && !n->id.isRoot() && n->id.payload() == payload)
            return n;
        if (ShellNode* found = findByPayload(item->child(i), junction, payload))
            return found;
    }
    return nullptr;
}

}  // namespace

ShellBrowserWindow::ShellBrowserWindow(QWidget* parent) : QMainWindow(parent) {
    auto* splitter = new QSplitter(this);
    m_tree = new QTreeWidget(splitter);
    m_tree->setObjectName(QStringLiteral("FolderTree"));
    m_tree->setHeaderHidden(true);
    // The namespace offers no rename, no drop and no delete of its own: the tree edits nothing.
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->setDragDropMode(QAbstractItemView::NoDragDrop);
    m_tree->setAcceptDrops(false);
    // A custom menu policy lets the tree show the extension's menu for the item clicked.
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    // The filter catches the Delete key; see eventFilter.
    m_tree->installEventFilter(this);
    m_pane = new QWidget(splitter);
    m_paneLayout = new QVBoxLayout(m_pane);
    m_paneLayout->setContentsMargins(0, 0, 0, 0);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    // The two sizes add up to the window's starting width of 1000.
    splitter->setSizes({240, 760});
    setCentralWidget(splitter);
    // Calling statusBar() creates the bar now, so status parts have somewhere to go.
    statusBar();
    resize(1000, 700);

    // A plain item, not a ShellNode. Selecting it shows no view and it has no context menu.
    m_myComputer = new QTreeWidgetItem(m_tree, {QStringLiteral("Computer")});
    m_myComputer->setIcon(0, style()->standardIcon(QStyle::SP_ComputerIcon));
    setWindowTitle(m_myComputer->text(0));

    // The first expand lists the node's children. Every expand and collapse switches between the
    // open and closed icon.
    connect(m_tree, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
        if (ShellNode* n = asNode(item); n && !n->filled)
            FillNode(n);
        UpdateNodeIcon(item);
    });
    connect(m_tree, &QTreeWidget::itemCollapsed, this, &ShellBrowserWindow::UpdateNodeIcon);
    connect(m_tree, &QTreeWidget::currentItemChanged, this, &ShellBrowserWindow::CurrentChanged);
    connect(m_tree, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        if (QTreeWidgetItem* node = m_tree->itemAt(pos))
            ShowContextMenu(node, m_tree->viewport()->mapToGlobal(pos));
    });
    // Arrowing through the tree should not build a view at every step.
    m_switchTimer.setSingleShot(true);
    // Each change restarts the timer, so only the item that is current 150 ms after the last move
    // gets a view.
    m_switchTimer.setInterval(150);
    connect(&m_switchTimer, &QTimer::timeout, this, &ShellBrowserWindow::ShowCurrent);
}

ShellBrowserWindow::~ShellBrowserWindow() {
    // The view belongs to the extension's code: it goes before the folder objects do.
    delete m_view;
    m_view = nullptr;
    // The tree and its nodes, which point into m_junctions, are deleted here, before the members
    // are destroyed.
    delete m_tree;
    m_tree = nullptr;
}

// A junction whose folder object cannot be created is skipped without a word. The node of each
// junction that loads gets the class id with an empty list, which makes it the root of its
// namespace.
void ShellBrowserWindow::LoadJunctions() {
    for (const JunctionInfo& info : RegisteredJunctions()) {
        auto junction = std::make_unique<ShellJunction>();
        junction->info = info;
        junction->folder = CreateShellFolder(info.libraryPath, info.classId);
        if (!junction->folder)
            continue;
        junction->folder->Initialize(this, info.classId);
        if (!info.iconHandlerLibraryPath.isEmpty())
            junction->icons = CreateExtractIcon(info.iconHandlerLibraryPath, info.iconHandlerClassId);
        auto* node = new ShellNode;
        node->junction = junction.get();
        node->id = ItemIdList{info.classId, {}};
        node->attributes = info.attributes;
        node->setText(0, info.name);
        node->setToolTip(0, info.infoTip);
        node->setChildIndicatorPolicy((info.attributes & AttrHasSubfolder) ? QTreeWidgetItem::ShowIndicator
                                                                           : QTreeWidgetItem::DontShowIndicatorWhenChildless);
        m_myComputer->addChild(node);
        UpdateNodeIcon(node);
        m_junctions.push_back(std::move(junction));
    }
    // Expanding Computer shows the junctions. itemExpanded finds no ShellNode there, so nothing is
    // listed for it.
    m_myComputer->setExpanded(true);
}

Item ShellBrowserWindow::ItemOf(const ShellNode* node) const { return Item{node->id, node->text(0)}; }

const ItemIdList* ShellBrowserWindow::NodeId(const QTreeWidgetItem* node) {
    const ShellNode* n = asNode(node);
    return n ? &n->id : nullptr;
}

// Walks down from the junction's node, one id component per level, matching the prefix among
// children already listed. For {J,[a,b]} it finds J, then the child equal to {J,[a]}, then the one
// equal to {J,[a,b]}. Null as soon as a level is not listed or the item is missing; a root id
// yields the junction node.
QTreeWidgetItem* ShellBrowserWindow::NodeFor(const ItemIdList& id) const {
    QTreeWidgetItem* found = nullptr;
    for (int i = 0; i < m_myComputer->childCount() && !found; ++i)
        if (const ShellNode* n = asNode(m_myComputer->child(i)); n && n->id.junction == id.junction)
            found = m_myComputer->child(i);
    for (qsizetype depth = 1; found && depth <= id.ids.size(); ++depth) {
        const ItemIdList prefix{id.junction, id.ids.mid(0, depth)};
        QTreeWidgetItem* next = nullptr;
        for (int i = 0; i < found->childCount() && !next; ++i)
            if (const ShellNode* n = asNode(found->child(i)); n && n->id == prefix)
                next = found->child(i);
        found = next;
    }
    return found;
}

// Attributes and tooltip are asked of the folder for each new node only; existing nodes keep
// theirs when re-listed.
ShellNode* ShellBrowserWindow::MakeNode(ShellJunction* junction, const ItemIdList& id, const ItemData& data) {
    auto* node = new ShellNode;
    node->junction = junction;
    node->id = id;
    node->setText(0, data.name);
    node->iconIndex = data.iconIndex;
    node->openIconIndex = data.openIconIndex;
    const Item item{id, data.name};
    node->attributes = junction->folder->GetAttributesOf(item);
    node->setToolTip(0, junction->folder->GetInfoTip(item));
    node->setChildIndicatorPolicy((node->attributes & AttrHasSubfolder) ? QTreeWidgetItem::ShowIndicator
                                                                       : QTreeWidgetItem::DontShowIndicatorWhenChildless);
    return node;
}

// A junction root takes its icon from the icon handler, else the standard folder icon; an item
// takes it from its folder by index.
void ShellBrowserWindow::UpdateNodeIcon(QTreeWidgetItem* item) {
    ShellNode* n = asNode(item);
    if (!n)
        return;
    const bool open = item->isExpanded();
    if (n->id.isRoot())
        n->setIcon(0, n->junction->icons ? n->junction->icons->GetIcon(open, false)
                                         : style()->standardIcon(QStyle::SP_DirIcon));
    else
        n->setIcon(0, n->junction->folder->GetIcon(open ? n->openIconIndex : n->iconIndex, false));
}

// Merges in order: for each listed item i, the search for its node starts at child i. A node found
// further on is moved to i, and a missing one is created at i. For children [a,b,c] and list
// [b,d]: b moves to 0 giving [b,a,c], d is inserted at 1 giving [b,d,a,c], and then a and c, now
// past the list's end, are removed.
void ShellBrowserWindow::FillNode(QTreeWidgetItem* item) {
    ShellNode* n = asNode(item);
    if (!n)
        return;
    const QList<ItemData> list = n->junction->folder->EnumObjects(ItemOf(n));
    n->filled = true;
    const SwitchBlock block(m_blockSwitch);
    // Merge in place: children that are still there keep their nodes (and with them the
    // current item and what is expanded below them).
    for (qsizetype i = 0; i < list.size(); ++i) {
        const ItemData& data = list[i];
        const ItemIdList id = n->id.child(data.payload);
        int at = -1;
        for (int j = int(i); j < n->childCount() && at < 0; ++j)
            if (asNode(n->child(j))->id == id)
                at = j;
        ShellNode* child = nullptr;
        if (at < 0) {
            child = MakeNode(n->junction, id, data);
            n->insertChild(int(i), child);
        } else {
            child = asNode(n->child(at));
            if (at != int(i)) {
                n->takeChild(at);
                n->insertChild(int(i), child);
            }
            child->setText(0, data.name);
            child->iconIndex = data.iconIndex;
            child->openIconIndex = data.openIconIndex;
        }
        UpdateNodeIcon(child);
    }
    while (n->childCount() > list.size())
        RemoveNode(asNode(n->child(int(list.size()))));
    // Once listed, an empty folder loses its expander.
    n->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

// If the current item is this node or lies below it, the parent is made current first, so the tree
// does not pick a new current item itself while the node is deleted.
void ShellBrowserWindow::RemoveNode(ShellNode* node) {
    if (!node)
        return;
    const SwitchBlock block(m_blockSwitch);
    QTreeWidgetItem* parent = node->parent();
    if (QTreeWidgetItem* current = m_tree->currentItem(); current && parent) {
        for (QTreeWidgetItem* up = current; up; up = up->parent())
            if (up == node) {
                m_tree->setCurrentItem(parent);
                break;
            }
    }
    delete node;
}

// A collapsed node is only marked as unlisted, so the next expand lists it afresh. An expanded
// node is listed now, and so are its children, depth first.
void ShellBrowserWindow::Refill(ShellNode* node) {
    if (!node || !node->filled)
        return;  // never listed: it is listed when it is expanded
    if (!node->isExpanded()) {
        node->filled = false;  // listed again at the next expand; the expander stays
        return;
    }
    FillNode(node);
    for (int i = 0; i < node->childCount(); ++i)
        Refill(asNode(node->child(i)));
}

// Only the first notice of a batch queues a call, so notices raised in a row are handled together
// once control returns to the event loop.
void ShellBrowserWindow::ChangeNotify(ChangeEvent event, const ItemIdList& item) {
    m_notices.append({event, item});
    if (m_noticesQueued)
        return;
    m_noticesQueued = true;
    QMetaObject::invokeMethod(this, &ShellBrowserWindow::ProcessNotices, Qt::QueuedConnection);
}

void ShellBrowserWindow::ProcessNotices() {
    m_noticesQueued = false;
    if (m_notices.isEmpty())
        return;
    // The list is emptied before processing, so notices raised while it runs start a new batch.
    const QList<std::pair<ChangeEvent, ItemIdList>> notices = std::exchange(m_notices, {});
    {
        const SwitchBlock block(m_blockSwitch);
        // The current folder and the expanded nodes are recorded before any node is moved or
        // removed.
        std::optional<ItemIdList> wanted;
        if (const ShellNode* current = asNode(m_tree->currentItem()))
            wanted = current->id;
        QList<ItemIdList> expanded;
        collectExpanded(m_myComputer, expanded);
        for (const auto& [event, id] : notices) {
            ShellNode* node = asNode(NodeFor(id));
            if (!node)
                continue;
            if (event == ChangeEvent::RmDir) {
                if (id.isRoot())
                    continue;  // a junction is removed by unregistering it, not by a notice
                // The folder shown goes away: its former parent is shown instead.
                if (wanted && wanted->isWithin(id))
                    wanted = id.parent();
                RemoveNode(node);
            } else {
                Refill(node);
            }
        }
        // Nodes that were moved lost their expansion; what is still there opens again.
        for (const ItemIdList& id : std::as_const(expanded))
            if (QTreeWidgetItem* node = NodeFor(id); node && !node->isExpanded())
                node->setExpanded(true);
        RestoreCurrent(wanted);
    }
    // Outside the block, the view is rebuilt right away, but only if the current item is no longer
    // the folder shown.
    const ShellNode* current = asNode(m_tree->currentItem());
    if (!current || !m_shownId || current->id != *m_shownId)
        ShowCurrent();
}

// Tries three ways in turn. First the exact path. Then, from the deepest component up, a listed
// node with that payload, following the rest of the path below it and listing nodes on the way.
// Last, the deepest prefix of the path still in the tree, down to the junction itself.
void ShellBrowserWindow::RestoreCurrent(const std::optional<ItemIdList>& wanted) {
    if (!wanted)
        return;
    QTreeWidgetItem* node = NodeFor(*wanted);
    // A folder moved elsewhere keeps its payload: find the deepest folder of the path that is
    // listed somewhere and follow the rest of the path below it.
    for (qsizetype i = wanted->ids.size() - 1; !node && i >= 0; --i) {
        ShellNode* found = findByPayload(m_myComputer, wanted->junction, wanted->ids[i]);
        for (qsizetype j = i + 1; found && j < wanted->ids.size(); ++j) {
            if (!found->filled)
                FillNode(found);
            ShellNode* next = asNode(NodeFor(found->id.child(wanted->ids[j])));
            if (!next)
                break;
            found = next;
        }
        // A follow that breaks off still yields the deepest node it reached.
        node = found;
    }
    for (qsizetype depth = wanted->ids.size() - 1; !node && depth >= 0; --depth)
        node = NodeFor(ItemIdList{wanted->junction, wanted->ids.mid(0, depth)});
    if (node && node != m_tree->currentItem()) {
        m_tree->setCurrentItem(node);
        m_tree->scrollToItem(node);
    }
}

void ShellBrowserWindow::CurrentChanged() {
    if (m_blockSwitch == 0)
        m_switchTimer.start();
}

void ShellBrowserWindow::ShowCurrent() {
    m_switchTimer.stop();
    ShowNode(m_tree->currentItem());
}

// Nothing happens when the folder asked for is already shown in a view. The Computer item closes
// the view and leaves the pane empty. m_shownId is set even when the extension returns no view, so
// a later request for the same folder tries again.
void ShellBrowserWindow::ShowNode(QTreeWidgetItem* item) {
    const ShellNode* n = asNode(item);
    if (n && m_view && m_shownId && *m_shownId == n->id)
        return;
    CloseView();
    setWindowTitle(item ? item->text(0) : QString());
    if (!n)
        return;
    m_shownId = n->id;
    m_view = n->junction->folder->CreateViewWindow(ItemOf(n), this, m_pane);
    if (m_view) {
        m_paneLayout->addWidget(m_view);
        m_view->show();
    }
}

void ShellBrowserWindow::CloseView() {
    // Clearing the status parts and m_shownId comes first, so they are reset even when there is no
    // view.
    SetStatusParts({});
    m_shownId.reset();
    if (!m_view)
        return;
    m_paneLayout->removeWidget(m_view);
    m_view->hide();
    // deleteLater leaves the deletion to the event loop, so a view closed from inside one of its
    // own calls is not deleted under it.
    m_view->deleteLater();
    m_view = nullptr;
}

// Fails when the path names no class id or no loaded junction matches its last one. Each name is
// matched exactly first, then ignoring case.
bool ShellBrowserWindow::OpenShellPath(const QStringList& arguments) {
    const ShellPath path = ParseShellPath(arguments);
    if (path.classIds.isEmpty())
        return false;
    QTreeWidgetItem* node = nullptr;
    for (int i = 0; i < m_myComputer->childCount() && !node; ++i)
        if (asNode(m_myComputer->child(i))->id.junction == path.classIds.last())
            node = m_myComputer->child(i);
    if (!node)
        return false;
    for (const QString& name : path.names) {
        node->setExpanded(true);  // lists the children the first time
        QTreeWidgetItem* match = nullptr;
        for (int i = 0; i < node->childCount() && !match; ++i)
            if (node->child(i)->text(0) == name)
                match = node->child(i);
        for (int i = 0; i < node->childCount() && !match; ++i)
            if (CaseMap::sameIgnoringCase(node->child(i)->text(0), name))
                match = node->child(i);
        if (!match)
            break;  // an unknown name opens the deepest folder found
        node = match;
    }
    {
        const SwitchBlock block(m_blockSwitch);
        // The current item is moved under a block, so no timed switch follows; ShowNode shows the
        // folder at once.
        m_tree->setCurrentItem(node);
    }
    m_tree->scrollToItem(node);
    ShowNode(node);
    return true;
}

QWidget* ShellBrowserWindow::OwnerWindow() const { return const_cast<ShellBrowserWindow*>(this); }

// Replaces every part. Each part is a box of fixed width with an optional 16×16 icon and a
// plain-text label, and SetStatusText's index counts in this order.
void ShellBrowserWindow::SetStatusParts(const QList<StatusPart>& parts) {
    for (QWidget* w : std::as_const(m_statusParts)) {
        statusBar()->removeWidget(w);
        delete w;
    }
    m_statusParts.clear();
    m_statusTexts.clear();
    for (const StatusPart& part : parts) {
        auto* box = new QWidget;
        auto* layout = new QHBoxLayout(box);
        layout->setContentsMargins(2, 0, 2, 0);
        if (!part.icon.isNull()) {
            auto* image = new QLabel(box);
            image->setPixmap(part.icon.pixmap(16, 16));
            layout->addWidget(image);
        }
        auto* text = new QLabel(part.text, box);
        text->setTextFormat(Qt::PlainText);
        layout->addWidget(text, 1);
        box->setFixedWidth(part.width);
        statusBar()->addWidget(box);
        m_statusParts.append(box);
        m_statusTexts.append(text);
    }
}

// An index out of range is ignored.
void ShellBrowserWindow::SetStatusText(int part, const QString& text) {
    if (part >= 0 && part < m_statusTexts.size())
        m_statusTexts[part]->setText(text);
}

QList<QLabel*> ShellBrowserWindow::StatusLabels() const { return m_statusTexts; }

QMenu* ShellBrowserWindow::ContextMenuFor(QTreeWidgetItem* item) {
    ShellNode* n = asNode(item);
    // The extension supplies the menu; for Computer there is none.
    return n ? n->junction->folder->GetContextMenu(ItemOf(n), this) : nullptr;
}

void ShellBrowserWindow::ShowContextMenu(QTreeWidgetItem* item, const QPoint& globalPos) {
    if (QMenu* menu = ContextMenuFor(item))
        menu->exec(globalPos);
}

bool ShellBrowserWindow::DeleteNode(QTreeWidgetItem* item) {
    ShellNode* n = asNode(item);
    if (!n)
        return false;
    // Only an extension can delete its items; it does so itself and raises its notices.
    return n->junction->folder->ConfirmDelete({ItemOf(n)}, this);
}

// Delete in the tree is always consumed, even when nothing can be deleted.
bool ShellBrowserWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_tree && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        DeleteNode(m_tree->currentItem());
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

}  // namespace Shell
