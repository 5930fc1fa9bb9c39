/*
 * Draws a menu with a strip down its left edge, filled with a gradient and a caption that reads
 * bottom to top. The strip is painted over the ordinary menu after QMenu has drawn its items.
 */
#include "uSideBarMenu.h"

#include <QLinearGradient>
#include <QPainter>

namespace {
constexpr int kBarWidth = 22;
}

TSideBarMenu::TSideBarMenu(const QString& sideBarCaption, QWidget* parent) : QMenu(parent), m_caption(sideBarCaption) {
    // The left margin is as wide as the strip, so the items start clear of the area that
    // paintEvent fills.
    setContentsMargins(kBarWidth, 0, 0, 0);
}

void TSideBarMenu::paintEvent(QPaintEvent* event) {
    QMenu::paintEvent(event);
    QPainter p(this);
    const QRect bar(0, 0, kBarWidth, height());
    QLinearGradient gradient(bar.bottomLeft(), bar.topLeft());
    gradient.setColorAt(0, QColor(0, 64, 128));  // the colour value 8404992
    gradient.setColorAt(1, Qt::white);
    p.fillRect(bar, gradient);
    QFont font(QStringLiteral("Verdana"));
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    // Moving the origin to the bottom left and turning by -90 degrees makes x run upwards and y
    // run across the strip. The text rect is therefore the menu's height long, less 4 at each end,
    // and the strip's width tall.
    p.translate(0, height());
    p.rotate(-90);
    p.drawText(QRect(4, 0, height() - 8, kBarWidth), Qt::AlignLeft | Qt::AlignVCenter, m_caption);
}
