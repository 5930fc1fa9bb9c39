#pragma once
// Paints the mail list's cells: images of the icon columns centred in their cell, and, when the
// owner asks for it, the message style both owners use (the message's colour while the row is not
// selected, bold while the message is unread).
#include <QStyledItemDelegate>

class TMailListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void SetMessageStyle(bool on) { m_messageStyle = on; }
    bool MessageStyle() const { return m_messageStyle; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    bool m_messageStyle = false;
};
