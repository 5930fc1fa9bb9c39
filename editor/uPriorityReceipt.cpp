/*
 * Builds the "Priority" drop-down and ties it to the Message menu's three priority items and to
 * the two receipt controls. Both action groups feed one slot, which writes the clicked item's tag
 * (1, 3 or 5) through the stored pointer into the window's priority field. ShowPriority then sets
 * all six check marks from that value, so the two menus always agree. The receipt item and the
 * check box pass the user's clicks to each other, and the item's toggled signal also reaches the
 * box.
 */
#include "uPriorityReceipt.h"

#include <QActionGroup>
#include <QCheckBox>
#include <QMenu>
#include <QToolButton>

namespace {
// The tag in data() is the priority value; an exclusive action group keeps one item checked at a
// time.
QAction* priorityItem(QMenu* menu, const char* name, const QString& text, int tag, QActionGroup* group) {
    QAction* item = menu->addAction(text);
    item->setObjectName(QString::fromLatin1(name));
    item->setData(tag);
    item->setCheckable(true);
    group->addAction(item);
    return item;
}
}  // namespace

TPriorityReceipt::TPriorityReceipt(QWidget* window, int* mailPriority, const Controls& controls)
    : QObject(window), m_priority(mailPriority), m_controls(controls) {
    m_popup = new QMenu(window);
    m_popup->setObjectName(QStringLiteral("PopupMenuMailPriority"));
    auto* popupGroup = new QActionGroup(m_popup);
    PopupMenuItemLow = priorityItem(m_popup, "PopupMenuItemLow", QStringLiteral("Low"), 5, popupGroup);
    PopupMenuItemNormal = priorityItem(m_popup, "PopupMenuItemNormal", QStringLiteral("Normal"), 3, popupGroup);
    PopupMenuItemHighPrio = priorityItem(m_popup, "PopupMenuItemHighPrio", QStringLiteral("High"), 1, popupGroup);
    connect(popupGroup, &QActionGroup::triggered, this, &TPriorityReceipt::PopupMenuItemHighClick);
    if (controls.priorityButton) {
        controls.priorityButton->setMenu(m_popup);
        controls.priorityButton->setPopupMode(QToolButton::InstantPopup);
    }

    // The Message menu's items act as the drop-down's do.
    auto* menuGroup = new QActionGroup(window);
    // Same tags as the drop-down's items, so either menu's click gives the same value.
    const std::pair<QAction*, int> menuItems[] = {{controls.menuLow, 5}, {controls.menuNormal, 3}, {controls.menuHigh, 1}};
    for (const auto& [item, tag] : menuItems) {
        item->setCheckable(true);
        item->setData(tag);
        menuGroup->addAction(item);
    }
    connect(menuGroup, &QActionGroup::triggered, this, &TPriorityReceipt::PopupMenuItemHighClick);

    // Only the user's own clicks are mirrored (triggered, clicked), so the two never echo each
    // other; a receipt flag set by loading a message reaches the box through toggled.
    connect(controls.receiptItem, &QAction::triggered, this, &TPriorityReceipt::MenuItemRequestReadReceiptClick);
    connect(controls.receiptItem, &QAction::toggled, controls.receiptBox, &QCheckBox::setChecked);
    connect(controls.receiptBox, &QCheckBox::clicked, this, &TPriorityReceipt::ReturnReceiptCheckBoxClick);
    // toggled reports only later changes, so the box starts from the item's current state here.
    controls.receiptBox->setChecked(controls.receiptItem->isChecked());
    // Check marks start from the window's current priority; for example 3 checks "Normal" in both
    // menus. A value other than 1, 3 or 5 leaves all of them unchecked.
    ShowPriority(*m_priority);
}

void TPriorityReceipt::ShowPriority(int priority) {
    for (QAction* item : {m_controls.menuHigh, m_controls.menuNormal, m_controls.menuLow, PopupMenuItemLow,
                          PopupMenuItemNormal, PopupMenuItemHighPrio})
        item->setChecked(item->data().toInt() == priority);
}

// Serves every priority item of both menus, not just "High": the value comes from the clicked
// item's data, so "Low" stores 5.
void TPriorityReceipt::PopupMenuItemHighClick(QAction* item) {
    *m_priority = item->data().toInt();
    ShowPriority(*m_priority);
}

// setChecked emits no clicked signal, so the box does not call back into the item.
void TPriorityReceipt::MenuItemRequestReadReceiptClick(bool checked) { m_controls.receiptBox->setChecked(checked); }

// The item's toggled signal then sets the box again to the same state, which changes nothing.
void TPriorityReceipt::ReturnReceiptCheckBoxClick(bool checked) { m_controls.receiptItem->setChecked(checked); }
