#pragma once
// The message's priority and return-receipt request as the editor window shows them: the
// "Priority" drop-down and the Message menu's "Set Priority" items move their check marks
// together and set the window's priority (1 high, 3 normal, 5 low); the Message menu's "Request
// return receipt" and the toolbar's check box mirror each other, also after a message is loaded.
#include <QObject>

class QAction;
class QActionGroup;
class QCheckBox;
class QMenu;
class QToolButton;

class TPriorityReceipt : public QObject {
    Q_OBJECT
public:
    struct Controls {
        QToolButton* priorityButton;  // gets the "Priority" drop-down
        QAction* menuLow;
        QAction* menuNormal;
        QAction* menuHigh;
        QAction* receiptItem;
        QCheckBox* receiptBox;
    };
    // `mailPriority` is the window's field, set by the priority items.
    TPriorityReceipt(QWidget* window, int* mailPriority, const Controls& controls);

    QMenu* PopupMenuMailPriority() const { return m_popup; }
    QAction* PopupMenuItemLow = nullptr;
    QAction* PopupMenuItemNormal = nullptr;
    QAction* PopupMenuItemHighPrio = nullptr;

    // Moves every check mark to the items of this priority (1, 3 or 5), as after loading a message.
    void ShowPriority(int priority);

public slots:
    void PopupMenuItemHighClick(QAction* item);
    void MenuItemRequestReadReceiptClick(bool checked);
    void ReturnReceiptCheckBoxClick(bool checked);

private:
    int* m_priority;
    Controls m_controls;
    QMenu* m_popup;
};
