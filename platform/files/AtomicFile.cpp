/*
 * Writes whole files so readers see either the old contents or the new. write relies on
 * QSaveFile's commit. writeNew fills a hidden temporary file through its own descriptor, flushes
 * it, then moves it into place with renameNoReplace, which refuses an existing target.
 */
#include "AtomicFile.h"

#include "core/NuvixError.h"

#include <QFileInfo>
#include <QFile>
#include <QRandomGenerator>
#include <QSaveFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace AtomicFile {

namespace {

FileError writeError(const QString& path, const QString& reason) {
    return FileError(QStringLiteral("Cannot write file \"%1\". %2").arg(path, reason));
}

// Moves `from` to `to` unless `to` exists. False when it does; -1 errno-style failures raise.
bool renameNoReplace(const QByteArray& from, const QByteArray& to, const QString& path) {
    // RENAME_NOREPLACE makes the existence check and the move one atomic step, closing the gap a
    // separate check would leave.
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno == EEXIST)
        return false;
    // Only EINVAL and ENOSYS, a lacking flag, fall through to the link route.
    if (errno != EINVAL && errno != ENOSYS)
        throw writeError(path, QString::fromLocal8Bit(std::strerror(errno)));
    // File systems without that flag: a hard link never replaces either.
    if (::link(from.constData(), to.constData()) == 0) {
        ::unlink(from.constData());
        return true;
    }
    if (errno == EEXIST)
        return false;
    throw writeError(path, QString::fromLocal8Bit(std::strerror(errno)));
}

}  // namespace

void write(const QString& path, const QByteArray& bytes) {
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        throw FileError(QStringLiteral("Cannot create file \"%1\". %2").arg(path, f.errorString()));
    if (f.write(bytes) != bytes.size() || !f.commit())
        throw writeError(path, f.errorString());
}

bool writeNew(const QString& path, const QByteArray& bytes) {
    const QFileInfo target(path);
    // isSymLink catches a dangling link, for which exists is false, so a name that points nowhere
    // is still refused.
    if (target.exists() || target.isSymLink())
        return false;
    // The temporary file is hidden and lives only until it takes the target's name; it is made
    // with the permissions the user's umask gives new files.
    const QByteArray finalName = QFile::encodeName(target.absoluteFilePath());
    QByteArray tmpName;
    int fd = -1;
    // Up to 100 random names are tried. Only EEXIST moves on to another name; any other error ends
    // the loop and raises below.
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        tmpName = QFile::encodeName(target.absolutePath()) + "/.nuvix-" +
                  QByteArray::number(QRandomGenerator::global()->generate64(), 36);
        fd = ::open(tmpName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        throw FileError(QStringLiteral("Cannot create file \"%1\". %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    bool done = false;
    try {
        for (qsizetype at = 0; at < bytes.size();) {
            const ssize_t n = ::write(fd, bytes.constData() + at, size_t(bytes.size() - at));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                throw writeError(path, QString::fromLocal8Bit(std::strerror(errno)));
            at += n;
        }
        // Flushed before the rename, so the target name never appears over bytes that a crash
        // could still lose.
        if (::fsync(fd) != 0)
            throw writeError(path, QString::fromLocal8Bit(std::strerror(errno)));
        ::close(fd);
        fd = -1;
        done = renameNoReplace(tmpName, finalName, path);
    } catch (...) {
        if (fd >= 0)
            ::close(fd);
        ::unlink(tmpName.constData());
        throw;
    }
    // The target appeared meanwhile; the temporary file goes and false means nothing was written.
    if (!done)
        ::unlink(tmpName.constData());
    return done;
}

}  // namespace AtomicFile
