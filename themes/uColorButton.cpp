/*
 * A tool button whose icon is a swatch of its current colour. Clicking it opens a menu at once,
 * listing the sixteen colours of the table and "&Other...", which runs a colour dialog. A menu
 * entry or an accepted dialog goes through ChooseColor, which sets the colour and emits
 * ColorChanged; SetColor only repaints the icon, so a colour set by code never emits.
 */
#include "uColorButton.h"

#include <QColorDialog>
#include <QMenu>
#include <QPainter>

namespace {

const QRgb StandardColors[] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0x808080,
                               0xC0C0C0, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

// A 16x16 fill with a gray outline drawn from 0 to 15, the last pixel inside the pixmap, so a
// swatch stays visible against a background of the same colour.
QIcon Swatch(const QColor& color) {
    QPixmap pixmap(16, 16);
    pixmap.fill(color);
    QPainter painter(&pixmap);
    painter.setPen(Qt::gray);
    painter.drawRect(0, 0, 15, 15);
    return QIcon(pixmap);
}

}  // namespace

TColorButton::TColorButton(QWidget* parent) : QToolButton(parent) {
    setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(this);
    for (const QRgb rgb : StandardColors) {
        const QColor color(rgb);
        // The lambda captures its own colour by value, so each entry chooses its own table value.
        menu->addAction(Swatch(color), color.name().toUpper(), this, [this, color] { ChooseColor(color); });
    }
    menu->addSeparator();
    menu->addAction(tr("&Other..."), this, &TColorButton::OtherColor);
    setMenu(menu);
    // Shows the default colour from the start without reporting a change.
    SetColor(m_color);
}

void TColorButton::SetColor(const QColor& color) {
    m_color = color;
    setIcon(Swatch(color));
}

void TColorButton::ChooseColor(const QColor& color) {
    SetColor(color);
    emit ColorChanged(color);
}

void TColorButton::OtherColor() {
    QColorDialog dialog(m_color, this);
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    // A cancelled dialog or an invalid selection changes nothing and reports nothing.
    if (dialog.exec() == QDialog::Accepted && dialog.selectedColor().isValid())
        ChooseColor(dialog.selectedColor());
}
