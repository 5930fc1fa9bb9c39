#pragma once
// The folder browser's window: a tree with Computer (the root), the registered namespace junctions and
// their folders (listed when a node is first expanded), and a right pane with the view the
// extension makes for the current folder and the status bar it sets. Change notices from the
// extension are queued and handled after the call that raised them.
#include "ShellInterfaces.h"
#include "ShellRegistration.h"

#include <QMainWindow>
#include <QTimer>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QSplitter;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;

namespace Shell {

class ShellNode;
struct ShellJunction;

class ShellBrowserWindow : public QMainWindow, public IShellHost, public IShellBrowser {
    Q_OBJECT
public:
    explicit ShellBrowserWindow(QWidget* parent = nullptr);
    ~ShellBrowserWindow() override;

    // Reads the registered junctions and loads their libraries.
    void LoadJunctions();
    // Opens the folder a shell path names: each name matches a child exactly, else ignoring case
    // (the first in list order); an unknown name stops at the deepest folder found. False when
    // the path names no registered junction.
    bool OpenShellPath(const QStringList& arguments);

    // IShellHost
    void ChangeNotify(ChangeEvent event, const ItemIdList& item) override;
    QWidget* OwnerWindow() const override;
    // IShellBrowser
    void SetStatusParts(const QList<StatusPart>& parts) override;
    void SetStatusText(int part, const QString& text) override;

    QTreeWidget* Tree() const { return m_tree; }
    QTreeWidgetItem* MyComputerNode() const { return m_myComputer; }
    // The node of an item, when it is listed; nullptr otherwise.
    QTreeWidgetItem* NodeFor(const ItemIdList& id) const;
    static const ItemIdList* NodeId(const QTreeWidgetItem* node);
    // Lists a node's children now (what expanding it does the first time).
    void FillNode(QTreeWidgetItem* node);
    // The context menu the extension gives for a node (nullptr: none); ShowContextMenu runs it.
    QMenu* ContextMenuFor(QTreeWidgetItem* node);
    void ShowContextMenu(QTreeWidgetItem* node, const QPoint& globalPos);
    // What pressing Delete on a node does: the extension is asked; the host deletes nothing itself.
    bool DeleteNode(QTreeWidgetItem* node);
    // The view shown and the item it shows (nullopt when none).
    QWidget* CurrentView() const { return m_view; }
    const std::optional<ItemIdList>& ShownItem() const { return m_shownId; }
    QList<QLabel*> StatusLabels() const;
    // Runs the queued change notices now.
    void ProcessNotices();
    // Shows the view of the current node now (what happens a moment after the selection moves).
    void ShowCurrent();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CurrentChanged();
    void ShowNode(QTreeWidgetItem* node);
    void CloseView();
    void Refill(ShellNode* node);
    void RemoveNode(ShellNode* node);
    void RestoreCurrent(const std::optional<ItemIdList>& wanted);
    ShellNode* MakeNode(ShellJunction* junction, const ItemIdList& id, const ItemData& data);
    void UpdateNodeIcon(QTreeWidgetItem* node);
    Item ItemOf(const ShellNode* node) const;

    QTreeWidget* m_tree = nullptr;
    QTreeWidgetItem* m_myComputer = nullptr;
    QWidget* m_pane = nullptr;
    QVBoxLayout* m_paneLayout = nullptr;
    QWidget* m_view = nullptr;
    std::optional<ItemIdList> m_shownId;
    std::vector<std::unique_ptr<ShellJunction>> m_junctions;
    QList<QLabel*> m_statusTexts;
    QList<QWidget*> m_statusParts;
    QList<std::pair<ChangeEvent, ItemIdList>> m_notices;
    bool m_noticesQueued = false;
    int m_blockSwitch = 0;  // view switching waits while nodes are re-filled
    QTimer m_switchTimer;
};

}  // namespace Shell
