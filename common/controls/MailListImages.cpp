/*
 * Makes the mail list's image list, indexed by the img constants. It uses a themed icon where one
 * is named, a small painted glyph otherwise, and the style's arrows for the sort marks.
 */
#include "MailListImages.h"

#include "MailNodeData.h"
#include "ui/ThemeIcon.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

namespace {

// A small glyph in the theme's colour, for the marks no icon theme names the same everywhere.
QIcon Glyph(const QString& text, const QColor& color) {
    // A 16-pixel transparent square with the text drawn centred in a bold 13-pixel application
    // font.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    QFont font = QApplication::font();
    font.setBold(true);
    font.setPixelSize(13);
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(pixmap.rect(), Qt::AlignCenter, text);
    return QIcon(pixmap);
}

QIcon Themed(const char* name, const QIcon& fallback) { return ThemeIcon::named(QString::fromLatin1(name), fallback); }

}  // namespace

QList<QIcon> MailListImages() {
    QStyle* style = QApplication::style();
    // The list is sized to imgLowPriority plus one; any slot not set below stays a null icon.
    QList<QIcon> images(imgLowPriority + 1);
    images[imgHtml] = Themed("text-html", Glyph(QStringLiteral("<>"), QColor(0x30, 0x60, 0xA0)));
    images[imgAttachment] = Themed("mail-attachment", Glyph(QStringLiteral("@"), Qt::darkGray));
    images[imgHighPriority] = Glyph(QStringLiteral("!"), Qt::red);
    images[imgSortDescending] = style->standardIcon(QStyle::SP_ArrowDown);
    images[imgSortAscending] = style->standardIcon(QStyle::SP_ArrowUp);
    images[imgLowPriority] = Glyph(QStringLiteral("\u2193"), Qt::blue);
    return images;
}
