#include "uSingleInstance.h"

#include "files/XdgDirs.h"

QString TSingleInstance::LockPath(const QString& mutexName) {
    return XdgDirs::runtimeDir() + QLatin1Char('/') + mutexName + QStringLiteral(".lock");
}

TSingleInstance::TSingleInstance(const QString& mutexName) : m_lock(std::make_unique<QLockFile>(LockPath(mutexName))) {
    // Staleness by age alone would let a second instance in beside a live one.
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(0))
        m_first = m_lock->error() != QLockFile::LockFailedError;
}
