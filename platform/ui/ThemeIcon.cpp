#include "ThemeIcon.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QToolButton>

namespace {

// Common themes that draw the freedesktop names in colour, tried in this order when the
// desktop names no theme of its own.
const char* const kInstalledThemes[] = {"Adwaita", "breeze", "oxygen", "Tango"};

QString BundledPath(const QString& name) { return QStringLiteral(":/nuvix-icons/") + name + QStringLiteral(".svg"); }

bool IsThemeInstalled(const QStringList& searchPaths, const QString& theme) {
    for (const QString& dir : searchPaths)
        if (QFileInfo::exists(dir + QLatin1Char('/') + theme + QStringLiteral("/index.theme")))
            return true;
    return false;
}

// Without a desktop session Qt looks for themes in its resources only and names "hicolor" (or
// nothing) as the theme, which draws no action pictures: the usual places are added and a
// common installed theme is chosen. A theme the desktop chose is kept.
void PrepareThemeLookup() {
    static bool prepared = false;
    if (prepared)
        return;
    prepared = true;

    QStringList paths = QIcon::themeSearchPaths();
    QStringList wanted = {QDir::homePath() + QStringLiteral("/.icons")};
    for (const QString& dir :
         QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"), QStandardPaths::LocateDirectory))
        wanted << QDir::cleanPath(dir);
    wanted << QStringLiteral("/usr/share/icons");
    bool added = false;
    for (const QString& dir : wanted) {
        if (!paths.contains(dir) && QFileInfo(dir).isDir()) {
            paths << dir;
            added = true;
        }
    }
    if (added)
        QIcon::setThemeSearchPaths(paths);

    QString common;
    for (const char* theme : kInstalledThemes) {
        if (IsThemeInstalled(paths, QLatin1String(theme))) {
            common = QLatin1String(theme);
            break;
        }
    }
    if (common.isEmpty())
        return;
    const QString current = QIcon::themeName();
    if (current.isEmpty() || current == QLatin1String("hicolor"))
        QIcon::setThemeName(common);
    const QString fallback = QIcon::fallbackThemeName();
    if (fallback.isEmpty() || fallback == QLatin1String("hicolor"))
        QIcon::setFallbackThemeName(common);
}

}  // namespace

namespace ThemeIcon {

QIcon named(const QString& name) { return named(name, QIcon()); }

QIcon named(const QString& name, const QIcon& fallback) {
    PrepareThemeLookup();
    if (!name.isEmpty() && QIcon::hasThemeIcon(name))
        return QIcon::fromTheme(name);
    if (isBundled(name))
        return QIcon(BundledPath(name));
    return fallback;
}

QIcon named(const QString& name, QStyle::StandardPixmap fallback) {
    return named(name, QApplication::style()->standardIcon(fallback));
}

bool isBundled(const QString& name) { return !name.isEmpty() && QFileInfo::exists(BundledPath(name)); }

void setPicture(QToolButton* button, const QString& name, const QString& hint, Qt::ToolButtonStyle style) {
    button->setIcon(named(name));
    button->setToolTip(hint);
    button->setAccessibleName(hint);
    button->setToolButtonStyle(style);
}

}  // namespace ThemeIcon
