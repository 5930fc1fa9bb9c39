/*
 * Resolves the freedesktop base directories from the environment, falling back to the standard
 * defaults. A value that is not an absolute path counts as unset. The runtime directory is also
 * checked on disk and is kept only if it passes isPrivateDir.
 */
#include "XdgDirs.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

namespace XdgDirs {

namespace {

// An empty string or a relative path such as "cfg" yields `fallback`.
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
    // Example: XDG_DATA_DIRS=":rel:/opt/share" gives ["/opt/share"], while "rel" alone gives the
    // fallback split at colons.
    return out.isEmpty() ? fallback.split(QLatin1Char(':')) : out;
}

}  // namespace

QString configHome() { return absoluteOr("XDG_CONFIG_HOME", QDir::homePath() + QStringLiteral("/.config")); }
QString dataHome() { return absoluteOr("XDG_DATA_HOME", QDir::homePath() + QStringLiteral("/.local/share")); }
QStringList configDirs() { return absoluteListOr("XDG_CONFIG_DIRS", QStringLiteral("/etc/xdg")); }
QStringList dataDirs() { return absoluteListOr("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share")); }

QString runtimeDir() {
    const QString dir = absoluteOr("XDG_RUNTIME_DIR", QString());
    // An unset or relative value gives an empty fallback, so an empty string means there is no
    // usable runtime directory.
    return !dir.isEmpty() && isPrivateDir(dir) ? dir : QString();
}

bool isPrivateDir(const QString& dir) {
    struct stat st {};
    // lstat does not follow a final symbolic link, so a link to a private directory fails S_ISDIR.
    // Group or world write permission, or another owner than the effective user, also rejects the
    // directory.
    return !dir.isEmpty() && ::lstat(QFile::encodeName(dir).constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
           st.st_uid == ::geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

}  // namespace XdgDirs
