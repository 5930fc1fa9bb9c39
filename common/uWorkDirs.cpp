#include "uWorkDirs.h"

#include "settings/Registry.h"
#include "uRegUtils.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString workDirSetting() {
    const TRegIniFile ini(NuvixKey);
    return ini.ReadString(QString(), QStringLiteral("WorkDir"), QString());
}

QString makeSubdirectory(QString base) {
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    const QString dir = base + NewGuidString();
    if (::mkdir(QFile::encodeName(dir).constData(), 0700) != 0)
        return QString();
    return dir + QLatin1Char('/');
}

// Deletes the entries of `dir` without following symbolic links: a link is removed as a link.
// Failures are ignored; what cannot be deleted stays.
void deleteEntries(int dirFd) {
    DIR* d = fdopendir(dirFd);
    if (!d) {
        ::close(dirFd);
        return;
    }
    while (dirent* e = readdir(d)) {
        const char* name = e->d_name;
        if (!strcmp(name, ".") || !strcmp(name, ".."))
            continue;
        struct stat st {};
        if (fstatat(dirfd(d), name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISDIR(st.st_mode)) {
            const int child = openat(dirfd(d), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child >= 0) {
                deleteEntries(child);
                unlinkat(dirfd(d), name, AT_REMOVEDIR);
            }
        } else {
            unlinkat(dirfd(d), name, 0);
        }
    }
    closedir(d);
}

}  // namespace

QString NewGuidString() { return QUuid::createUuid().toString(QUuid::WithBraces).toUpper(); }

QString CreateWorkSubdirectory() {
    const QString base = workDirSetting();
    if (base.isEmpty() || !QFileInfo(base).isDir())
        return QString();
    return makeSubdirectory(base);
}

bool IsWorkSubdirectory(const QString& directory) {
    static const QRegularExpression guid(QStringLiteral(
        "^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"));
    const QString base = workDirSetting();
    if (directory.isEmpty() || base.isEmpty() || QDir::isRelativePath(directory))
        return false;
    const QFileInfo dir(QDir::cleanPath(directory));
    if (!guid.match(dir.fileName()).hasMatch() || dir.isSymLink() || !dir.isDir())
        return false;
    const QString parent = QFileInfo(dir.absolutePath()).canonicalFilePath();
    return !parent.isEmpty() && parent == QFileInfo(base).canonicalFilePath();
}

void DeleteDirectoryTree(const QString& directory, bool removeItself) {
    if (directory.isEmpty() || QDir::isRelativePath(directory))
        return;
    const QByteArray path = QFile::encodeName(QDir::cleanPath(directory));
    struct stat st {};
    // The directory itself must be a real directory, not a link to one.
    if (lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return;
    const int fd = open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return;
    deleteEntries(fd);
    if (removeItself)
        rmdir(path.constData());
}

namespace uMailUtils {

QString CreateWorkSubdirectory() {
    const QString base = workDirSetting();
    if (base.isEmpty())
        return QString();
    if (!QFileInfo(base).isDir()) {
        if (!QDir().mkpath(base))
            return QString();
        QFile::setPermissions(base, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    return makeSubdirectory(base);
}

void DeleteDirectoryTree(const QString& directory, bool removeItself) { ::DeleteDirectoryTree(directory, removeItself); }

QString GetEditorPath() {
    const TRegIniFile ini(NuvixKey);
    const QString path = ini.ReadString(QString(), QStringLiteral("Editor"), QString());
    return !path.isEmpty() && QFileInfo(path).isFile() ? path : QString();
}

}  // namespace uMailUtils
