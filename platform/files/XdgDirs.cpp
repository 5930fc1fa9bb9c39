#include "XdgDirs.h"

#include <QDir>
#include <QFileInfo>

namespace XdgDirs {

namespace {

QString absoluteOr(const char* name, const QString& fallback) {
    const QString v = qEnvironmentVariable(name);
    return !v.isEmpty() && QDir::isAbsolutePath(v) ? v : fallback;
}

// Relative entries are ignored; a list with none left is unset.
QStringList absoluteListOr(const char* name, const QString& fallback) {
    QStringList out;
    for (const QString& d : qEnvironmentVariable(name).split(QLatin1Char(':'), Qt::SkipEmptyParts))
        if (QDir::isAbsolutePath(d))
            out << d;
    return out.isEmpty() ? fallback.split(QLatin1Char(':')) : out;
}

}  // namespace

QString configHome() { return absoluteOr("XDG_CONFIG_HOME", QDir::homePath() + QStringLiteral("/.config")); }
QString dataHome() { return absoluteOr("XDG_DATA_HOME", QDir::homePath() + QStringLiteral("/.local/share")); }
QStringList configDirs() { return absoluteListOr("XDG_CONFIG_DIRS", QStringLiteral("/etc/xdg")); }
QStringList dataDirs() { return absoluteListOr("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share")); }

QString runtimeDir() {
    const QString dir = absoluteOr("XDG_RUNTIME_DIR", QString());
    return !dir.isEmpty() && QFileInfo(dir).isDir() ? dir : QDir::tempPath();
}

}  // namespace XdgDirs
