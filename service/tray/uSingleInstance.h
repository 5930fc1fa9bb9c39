#pragma once
// One tray program per session: a lock file named after the program's mutex, held for the whole
// process, in a directory only the user can write: $XDG_RUNTIME_DIR, else the Nuvix directory of
// the user's data ($XDG_DATA_HOME/nuvix), never a shared temporary directory, where another user
// could keep the program from starting. A lock file the user does not own is no lock of theirs.
// The lock records the holder's PID, so a holder that was killed does not keep the next start
// out; nor does one killed between making the file and writing its PID (an old file naming
// nobody that nobody holds).
#include <QLockFile>
#include <QString>
#include <memory>

class TSingleInstance {
public:
    explicit TSingleInstance(const QString& mutexName);
    // False when another live process holds the lock. When the lock cannot be made at all (no
    // private directory for it) this is true: the program goes on.
    bool IsFirst() const { return m_first; }
    // Empty when there is no private directory for it.
    static QString LockPath(const QString& mutexName);

private:
    std::unique_ptr<QLockFile> m_lock;
    bool m_first = true;
};

// The tray program's mutex name.
inline const QString TrayMutexName = QStringLiteral("NuvixSrvMutex");
