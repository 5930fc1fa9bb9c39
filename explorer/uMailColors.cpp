/*
 * Draws a colour entry's icon: a transparent 16-pixel square holding a gray-framed swatch of that
 * colour.
 */
#include "uMailColors.h"

#include <QPainter>
#include <QPixmap>

QIcon ColorBitmap(quint32 value) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(Qt::gray);
    painter.setBrush(ToQColor(value));
    painter.drawRect(2, 2, 11, 11);
    return QIcon(pixmap);
}
