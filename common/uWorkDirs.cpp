#include "uWorkDirs.h"

#include "core/Clock.h"
#include "settings/Registry.h"
#include "uRegUtils.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUuid>

#include <algorithm>
#include <mutex>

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

// Time-ordered (a version 7 UUID: milliseconds, then a counter, then 62 random bits), so that the
// GUIDs a program makes one after another sort in that order: the rows keyed by them are added at
// the end of their index instead of on a random page of it, which a large store has to read first.
QString NewGuidString() {
    static std::mutex mutex;
    static quint64 lastMs = 0;
    static quint32 counter = 0;
    quint64 ms = quint64(std::max<qint64>(0, Clock::msecsSinceEpoch()));
    quint32 count = 0;
    {
        const std::lock_guard lock(mutex);
        if (ms > lastMs) {
            lastMs = ms;
            counter = 0;
        } else if (++counter > 0xfff) {  // the same millisecond (or a clock set back): still later
            ++lastMs;
            counter = 0;
        }
        ms = lastMs;
        count = counter;
    }
    QRandomGenerator* random = QRandomGenerator::system();
    const quint64 low = (random->generate64() & 0x3fffffffffffffffULL) | 0x8000000000000000ULL;  // variant 10
    const QUuid uuid(quint32(ms >> 16), quint16(ms & 0xffff), quint16(0x7000 | count), uchar(low >> 56),
                     uchar(low >> 48), uchar(low >> 40), uchar(low >> 32), uchar(low >> 24), uchar(low >> 16),
                     uchar(low >> 8), uchar(low));
    return uuid.toString(QUuid::WithBraces).toUpper();
}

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
