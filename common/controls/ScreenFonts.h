#pragma once
// The font names the font boxes of the editing tool bars offer: the screen's font families,
// without the generic names Qt adds (Serif, Sans Serif, Monospace), sorted ignoring case.
#include <QStringList>

QStringList ScreenFontNames();
// The index of `name` in `names`, compared ignoring case; -1 when it is not there.
int IndexOfFontName(const QStringList& names, const QString& name);
