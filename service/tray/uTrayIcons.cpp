/*
 * Draws each tray state at run time as an envelope with a mark in its lower right corner. draw
 * paints on a 32-unit grid scaled to the requested pixel size. Icon gathers five sizes of one
 * state into a single QIcon, so the tray can pick the size it needs.
 */
#include "uTrayIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace TrayIcons {

namespace {

// An envelope, with the mark of the state in its lower right corner.
QPixmap draw(int index, int size) {
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Example: at size 16 the scale is 0.5, so the 26 by 18 envelope becomes 13 by 9 pixels.
    p.scale(size / 32.0, size / 32.0);
    const bool paused = index == Paused;
    p.setPen(QPen(paused ? QColor(110, 110, 110) : QColor(0, 64, 128), 2));
    p.setBrush(paused ? QColor(225, 225, 225) : QColor(255, 255, 255));
    p.drawRect(QRectF(2, 7, 26, 18));
    // The flap runs from both top corners down to a point in the middle.
    p.drawPolyline(QPolygonF{{2, 7}, {15, 18}, {28, 7}});

    p.setPen(Qt::NoPen);
    switch (index) {
    case Receiving:
    case Sending: {
        p.setBrush(index == Receiving ? QColor(0, 150, 60) : QColor(0, 100, 210));
        QPainterPath arrow;
        if (index == Receiving)  // down into the box
            arrow.addPolygon(QPolygonF{{21, 17}, {27, 17}, {27, 24}, {31, 24}, {24, 31}, {17, 24}, {21, 24}});
        else  // up and away
            arrow.addPolygon(QPolygonF{{21, 31}, {27, 31}, {27, 24}, {31, 24}, {24, 17}, {17, 24}, {21, 24}});
        p.drawPath(arrow);
        break;
    }
    case Paused:
        p.setBrush(QColor(200, 120, 0));
        p.drawRect(QRectF(19, 18, 4, 13));
        p.drawRect(QRectF(26, 18, 4, 13));
        break;
    case NewMail:
        p.setBrush(QColor(220, 30, 30));
        p.drawEllipse(QRectF(18, 17, 14, 14));
        break;
    default:
        break;
    }
    return pm;
}

}  // namespace

QIcon Icon(int index) {
    // An index such as -1 or 5 falls back to Idle.
    if (index < 0 || index >= Count)
        index = Idle;
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48})
        icon.addPixmap(draw(index, size));
    return icon;
}

}  // namespace TrayIcons
