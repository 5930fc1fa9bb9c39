/*
 * Collects Qt's font families and drops private ones, then cleans the names. Foundry suffixes are
 * removed, generic names are dropped, duplicates are merged ignoring case, and the result is
 * sorted ignoring case.
 */
#include "ScreenFonts.h"

#include <QFontDatabase>
#include <QRegularExpression>
#include <algorithm>

QStringList ScreenFontNames() {
    QStringList families;
    for (const QString& family : QFontDatabase::families())
        if (!QFontDatabase::isPrivateFamily(family))
            families << family;
    return FontFamilyNames(families);
}

QStringList FontFamilyNames(const QStringList& qtFamilies) {
    static const QStringList generic = {QStringLiteral("Serif"), QStringLiteral("Sans Serif"), QStringLiteral("Monospace")};
    static const QRegularExpression foundry(QStringLiteral("\\s*\\[[^\\[\\]]*\\]\\s*$"));
    QStringList names;
    for (const QString& family : qtFamilies) {
        // The pattern removes one trailing bracketed part together with its surrounding spaces:
        // "Foo [Bar]" becomes "Foo".
        const QString name = QString(family).remove(foundry).trimmed();
        // The first spelling of a name is kept; "foo" after "Foo" is skipped because
        // IndexOfFontName ignores case.
        if (!name.isEmpty() && !generic.contains(name, Qt::CaseInsensitive) && IndexOfFontName(names, name) < 0)
            names << name;
    }
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return names;
}

int IndexOfFontName(const QStringList& names, const QString& name) {
    // A linear scan, so each family costs one pass over the names gathered so far.
    for (int i = 0; i < names.size(); ++i)
        if (names[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}
