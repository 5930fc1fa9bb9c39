#pragma once
// Pictures for buttons, tool bars and menus, named by the freedesktop icon names
// (format-text-bold, mail-send, ...): taken from the desktop's icon theme; where the desktop
// names none (no desktop session, a bare window manager, offscreen) from an installed common
// theme; and for a name no installed theme draws, from a small set of our own. A tool bar is
// therefore never left without pictures.
#include <QIcon>
#include <QString>
#include <QStyle>

class QToolButton;

namespace ThemeIcon {

// The picture named `name`; a null icon only for a name neither a theme nor our own set knows.
QIcon named(const QString& name);
// The same, with `fallback` where neither knows the name.
QIcon named(const QString& name, const QIcon& fallback);
QIcon named(const QString& name, QStyle::StandardPixmap fallback);

// True when our own set draws `name` (the last resort of `named`).
bool isBundled(const QString& name);

// Gives a tool button its picture and `hint` as its tool tip and accessible name; with the
// default style the button shows the picture alone.
void setPicture(QToolButton* button, const QString& name, const QString& hint,
                Qt::ToolButtonStyle style = Qt::ToolButtonIconOnly);

}  // namespace ThemeIcon
