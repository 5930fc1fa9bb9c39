/*
 * Draws the mail list's cells on top of QStyledItemDelegate. initStyleOption adds the message
 * colour and read state, and paint draws a centred image for the priority, attachment and HTML
 * columns. Both read TMailListModel through the index's model and TagRole.
 */
#include "MailListDelegate.h"

#include "MailListModel.h"

#include <QApplication>
#include <QPainter>

namespace {
bool IsIconColumn(const QModelIndex& index) {
    const int tag = index.data(TMailListModel::TagRole).toInt();
    return tag == tagPriority || tag == tagAttachment || tag == tagHtml;
}
}  // namespace

void TMailListDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    if (!m_messageStyle)
        return;
    const auto* model = qobject_cast<const TMailListModel*>(index.model());
    if (!model || index.row() >= model->rowCount())
        return;
    // The colour has red in the low byte, so 0x0000FF gives red 255. Zero means no colour, and a
    // selected row keeps the palette's highlight text.
    const quint32 bgr = model->ColorOf(index.row());
    if (bgr != 0 && !(option->state & QStyle::State_Selected)) {
        const QColor color(int(bgr & 0xFF), int(bgr >> 8 & 0xFF), int(bgr >> 16 & 0xFF));
        option->palette.setColor(QPalette::Text, color);
    }
    option->font.setBold(!model->IsRead(index.row()));
}

void TMailListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    if (!IsIconColumn(index)) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QIcon icon = opt.icon;
    opt.icon = QIcon();
    // The background and selection are drawn without icon or text, so the style does not put the
    // image at its usual left edge.
    opt.features &= ~QStyleOptionViewItem::HasDecoration;
    opt.text.clear();
    QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
    if (icon.isNull())
        return;
    const QSize size = opt.decorationSize;
    // Centres the decoration size in the cell: a 60-pixel cell and a 16-pixel image put the image
    // 22 pixels in.
    const QRect target(opt.rect.x() + (opt.rect.width() - size.width()) / 2,
                       opt.rect.y() + (opt.rect.height() - size.height()) / 2, size.width(), size.height());
    icon.paint(painter, target, Qt::AlignCenter,
               (opt.state & QStyle::State_Selected) ? QIcon::Selected : QIcon::Normal);
}
