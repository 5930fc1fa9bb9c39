#include "uSingleInstance.h"

#include <QDir>
#include <QFileInfo>

QString TSingleInstance::LockPath(const QString& mutexName) {
    QString dir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (dir.isEmpty() || !QFileInfo(dir).isDir())
        dir = QDir::tempPath();
    return dir + QLatin1Char('/') + mutexName + QStringLiteral(".lock");
}

TSingleInstance::TSingleInstance(const QString& mutexName) : m_lock(std::make_unique<QLockFile>(LockPath(mutexName))) {
    // Staleness by age alone would let a second instance in beside a live one.
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(0))
        m_first = m_lock->error() != QLockFile::LockFailedError;
}
