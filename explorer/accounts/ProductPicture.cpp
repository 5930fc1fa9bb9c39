/*
 * Draws the product picture, `size` pixels square, on a transparent pixmap: a rounded blue tile, a
 * white rectangle and a V-shaped fold line across the rectangle's top. Every measure is a fraction
 * of `size`, so the picture scales.
 */
#include "ProductPicture.h"

#include <QPainter>
#include <QPainterPath>

QPixmap ProductPicture(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    // A blue tile with a white envelope on it.
    QLinearGradient tile(0, 0, 0, s);
    tile.setColorAt(0, QColor(40, 110, 200));
    tile.setColorAt(1, QColor(16, 56, 130));
    p.setPen(Qt::NoPen);
    p.setBrush(tile);
    p.drawRoundedRect(QRectF(s * 0.04, s * 0.04, s * 0.92, s * 0.92), s * 0.16, s * 0.16);
    const QRectF letter(s * 0.2, s * 0.3, s * 0.6, s * 0.4);
    p.setBrush(Qt::white);
    p.drawRect(letter);
    // At least one pixel wide, so at size 16 the width is 1 instead of 0.48.
    QPen fold(QColor(16, 56, 130), qMax(1.0, s * 0.03));
    fold.setJoinStyle(Qt::RoundJoin);
    p.setPen(fold);
    p.setBrush(Qt::NoBrush);
    QPainterPath flap;
    flap.moveTo(letter.topLeft());
    flap.lineTo(letter.center().x(), letter.top() + letter.height() * 0.55);
    flap.lineTo(letter.topRight());
    p.drawPath(flap);
    return pixmap;
}
