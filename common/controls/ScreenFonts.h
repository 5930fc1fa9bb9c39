#pragma once
// The font names the font boxes of the editing tool bars offer: the screen's font families by the
// names the editing surface knows them by, without the generic names Qt adds (Serif, Sans Serif,
// Monospace), each once, sorted ignoring case.
#include <QStringList>

QStringList ScreenFontNames();
// The same for a list of Qt's family names: Qt names a family that two foundries provide
// "<family> [<foundry>]", which the surface does not understand; it is offered as "<family>".
QStringList FontFamilyNames(const QStringList& qtFamilies);
// The index of `name` in `names`, compared ignoring case; -1 when it is not there.
int IndexOfFontName(const QStringList& names, const QString& name);
