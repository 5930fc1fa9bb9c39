#include "uSingleInstance.h"

#include "files/XdgDirs.h"

#include <QDir>
#include <QFile>

#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A holder writes its name into the lock file right after making it; a file still without a
// name after this long was left by a holder killed in between.
constexpr time_t NamelessLockSeconds = 5;

// Removes a lock file that names no holder when nobody holds it and it is old enough. A live
// holder keeps its file flock()ed from the moment it made it, so the file is taken the same way
// here and checked again under it: still the file at that path, still nameless, still old.
bool removeNamelessLock(const QLockFile& lock, const QString& path) {
    qint64 pid = 0;
    QString host, app;
    if (lock.getLockInfo(&pid, &host, &app))
        return false;  // a named holder: alive or not is the lock's own rule
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat held {};
    struct stat named {};
    const bool stale = ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 &&
                       ::stat(name.constData(), &named) == 0 && held.st_dev == named.st_dev &&
                       held.st_ino == named.st_ino && std::llabs(::time(nullptr) - held.st_mtime) >= NamelessLockSeconds &&
                       !lock.getLockInfo(&pid, &host, &app);
    const bool removed = stale && ::unlink(name.constData()) == 0;
    ::close(fd);
    return removed;
}

// The user's own Nuvix directory, made when missing and kept private.
QString privateDataDir() {
    const QString dir = XdgDirs::dataHome() + QStringLiteral("/nuvix");
    const QByteArray name = QFile::encodeName(dir);
    QDir().mkpath(XdgDirs::dataHome());
    ::mkdir(name.constData(), 0700);
    struct stat st {};
    if (::lstat(name.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
        (st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        ::chmod(name.constData(), st.st_mode & 0755);
    return XdgDirs::isPrivateDir(dir) ? dir : QString();
}

// A file at the lock's place that is not the user's own (or no plain file) was put there by
// someone else: it names no holder of ours, and the directory being the user's, it can go.
void removeForeignLock(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(name.constData(), &st) == 0 && (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid()))
        ::unlink(name.constData());
}

}  // namespace

QString TSingleInstance::LockPath(const QString& mutexName) {
    QString dir = XdgDirs::runtimeDir();
    if (dir.isEmpty())
        dir = privateDataDir();
    return dir.isEmpty() ? QString() : dir + QLatin1Char('/') + mutexName + QStringLiteral(".lock");
}

TSingleInstance::TSingleInstance(const QString& mutexName) {
    const QString path = LockPath(mutexName);
    if (path.isEmpty())
        return;  // nowhere private to keep it: the program goes on
    removeForeignLock(path);
    m_lock = std::make_unique<QLockFile>(path);
    // Staleness by age alone would let a second instance in beside a live one.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0))
        return;
    if (m_lock->error() == QLockFile::LockFailedError && removeNamelessLock(*m_lock, path) && m_lock->tryLock(0))
        return;
    m_first = m_lock->error() != QLockFile::LockFailedError;
}
