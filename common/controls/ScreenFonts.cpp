#include "ScreenFonts.h"

#include <QFontDatabase>
#include <algorithm>

QStringList ScreenFontNames() {
    static const QStringList generic = {QStringLiteral("Serif"), QStringLiteral("Sans Serif"), QStringLiteral("Monospace")};
    QStringList names;
    for (const QString& family : QFontDatabase::families())
        if (!generic.contains(family, Qt::CaseInsensitive) && !QFontDatabase::isPrivateFamily(family))
            names << family;
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return names;
}

int IndexOfFontName(const QStringList& names, const QString& name) {
    for (int i = 0; i < names.size(); ++i)
        if (names[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}
