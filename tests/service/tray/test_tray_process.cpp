// The courlen process: one per session, and a killed holder does not keep the next start out.
#include "EnvGuard.h"
#include "TempRoot.h"
#include "files/XdgDirs.h"
#include "uOpenFolder.h"
#include "uSingleInstance.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

QString courlen(const TempRoot& root) { return root.binDir() + QStringLiteral("/courlen"); }

// Gives the file at `path` a modification time `seconds` in the past.
void age(const QString& path, int seconds) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-seconds), QFileDevice::FileModificationTime));
}

// The PID the lock file names; 0 when it names none.
qint64 lockHolder(const QString& path) {
    qint64 pid = 0;
    QString host, app;
    return QLockFile(path).getLockInfo(&pid, &host, &app) ? pid : 0;
}

TEST(TrayProcess, SecondStartEndsAtOnceWithoutAWord) {
    TempRoot root;
    const TSingleInstance first(TrayMutexName);
    ASSERT_TRUE(first.IsFirst());
    QProcess second;
    second.start(courlen(root), {});
    ASSERT_TRUE(second.waitForFinished(60000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(second.readAllStandardOutput(), QByteArray());
    EXPECT_EQ(second.readAllStandardError(), QByteArray());
}

TEST(TrayProcess, KilledHolderIsTakenOverAndALiveOneNever) {
    TempRoot root;
    QProcess holder;
    holder.start(courlen(root), {});
    ASSERT_TRUE(holder.waitForStarted());
    const QString lock = TSingleInstance::LockPath(TrayMutexName);
    // The holder creates the lock file and then writes its name into it; killed in between, it
    // would leave a file that names nobody, which is another case. So wait for the name.
    (void)QTest::qWaitFor([&] { return lockHolder(lock) == holder.processId(); }, 60000);
    ASSERT_EQ(lockHolder(lock), holder.processId());
    EXPECT_FALSE(TSingleInstance(TrayMutexName).IsFirst());  // the live holder keeps it
    // However old its file, a live holder that named itself keeps the lock.
    age(lock, 3600);
    EXPECT_FALSE(TSingleInstance(TrayMutexName).IsFirst());

    ::kill(pid_t(holder.processId()), SIGKILL);
    ASSERT_TRUE(holder.waitForFinished());
    EXPECT_TRUE(QFile::exists(lock));  // left behind by the killed holder
    EXPECT_TRUE(TSingleInstance(TrayMutexName).IsFirst());
}

// A start killed after making the lock file and before writing its PID into it leaves a file that
// names nobody. Once it is a few seconds old and nobody holds it, the next start takes it over;
// while it is young, or still held by the process that made it, it keeps everyone else out.
TEST(TrayProcess, ALockFileNamingNobodyIsTakenOverOnlyWhenOldAndUnheld) {
    TempRoot root;
    const QString lock = TSingleInstance::LockPath(TrayMutexName);
    const struct {
        const char* what;
        QByteArray contents;
        int ageSeconds;
        bool heldByItsMaker;
        bool first;
    } cases[] = {
        {"empty and old", QByteArray(), 60, false, true},
        {"zeros and old", QByteArray(64, '\0'), 60, false, true},
        {"empty, made just now", QByteArray(), 0, false, false},
        {"empty and old, its maker alive", QByteArray(), 60, true, false},
    };
    for (const auto& c : cases) {
        QFile::remove(lock);
        {
            QFile f(lock);
            ASSERT_TRUE(f.open(QIODevice::NewOnly | QIODevice::WriteOnly)) << c.what;
            ASSERT_EQ(f.write(c.contents), c.contents.size());
        }
        age(lock, c.ageSeconds);
        const int maker = ::open(QFile::encodeName(lock).constData(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(maker, 0);
        if (c.heldByItsMaker) {
            ASSERT_EQ(::flock(maker, LOCK_EX | LOCK_NB), 0);
        }
        {
            const TSingleInstance instance(TrayMutexName);
            EXPECT_EQ(instance.IsFirst(), c.first) << c.what;
            EXPECT_EQ(lockHolder(lock), c.first ? QCoreApplication::applicationPid() : 0) << c.what;
            // Never two: once taken over, the new holder keeps it in turn.
            if (c.first) {
                EXPECT_FALSE(TSingleInstance(TrayMutexName).IsFirst()) << c.what;
            }
        }
        ::close(maker);
    }

    // The program itself: started over such a file it runs and names itself in the lock.
    QFile::remove(lock);
    {
        QFile f(lock);
        ASSERT_TRUE(f.open(QIODevice::NewOnly | QIODevice::WriteOnly));
    }
    age(lock, 60);
    QProcess tray;
    tray.start(courlen(root), {});
    ASSERT_TRUE(tray.waitForStarted());
    QElapsedTimer t;
    t.start();
    bool ended = false;
    while (lockHolder(lock) != tray.processId() && !(ended = tray.waitForFinished(20)) && t.elapsed() < 60000) {
    }
    EXPECT_FALSE(ended) << "it took itself for a second start";
    EXPECT_EQ(lockHolder(lock), tray.processId());
    ::kill(pid_t(tray.processId()), SIGKILL);
    tray.waitForFinished();
}

// The lock lives where only the user can write, never in a shared temporary directory; a lock
// file the user does not own (put there naming a live process of the program's name) is ignored.
TEST(TrayProcess, TheLockIsKeptPrivateAndAForeignLockFileIsIgnored) {
    TempRoot root;
    EnvGuard env;
    QTemporaryDir shared, own;
    ASSERT_TRUE(QFile::setPermissions(shared.path(), QFileDevice::Permissions(0x7777)));  // like /tmp
    const QString dataDir = XdgDirs::dataHome() + QStringLiteral("/nuvix");
    const struct {
        const char* what;
        QString runtimeDir;
        QString lockDir;
    } cases[] = {
        {"no runtime directory", QString(), dataDir},
        {"a runtime directory others may write to", shared.path(), dataDir},
        {"a private runtime directory", own.path(), own.path()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.runtimeDir.isNull())
            env.unset("XDG_RUNTIME_DIR");
        else
            env.set("XDG_RUNTIME_DIR", c.runtimeDir);
        const QString lock = TSingleInstance::LockPath(TrayMutexName);
        EXPECT_EQ(QFileInfo(lock).absolutePath(), c.lockDir);
        EXPECT_TRUE(XdgDirs::isPrivateDir(QFileInfo(lock).absolutePath()));
        EXPECT_TRUE(TSingleInstance(TrayMutexName).IsFirst());
    }

    // A file naming a live process of this program's name, as a lock of ours would, but another
    // user's: today's start takes the lock all the same.
    const QString lock = TSingleInstance::LockPath(TrayMutexName);
    QByteArray naming;
    {
        QLockFile live(lock);
        ASSERT_TRUE(live.tryLock(0));
        QFile f(lock);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        naming = f.readAll();
    }
    {
        QFile f(lock);
        ASSERT_TRUE(f.open(QIODevice::NewOnly | QIODevice::WriteOnly));
        ASSERT_EQ(f.write(naming), naming.size());
    }
    EXPECT_EQ(lockHolder(lock), QCoreApplication::applicationPid());
    if (::chown(QFile::encodeName(lock).constData(), 65534, 65534) != 0)
        GTEST_SKIP() << "another user's file cannot be made here (not run as root)";
    const TSingleInstance instance(TrayMutexName);
    EXPECT_TRUE(instance.IsFirst());
    EXPECT_EQ(QFileInfo(lock).ownerId(), ::geteuid());
}

TEST(TrayFolders, ShellPathNamesTheFolderByType) {
    const QString root = QStringLiteral("/e,::{20D04FE0-3AEA-1069-A2D8-08002B30309D}\\::{70E0AFE5-8896-4D41-A7B6-9AADE72F4F8D}");
    const std::pair<int, const char*> cases[] = {{0, ""},          {1, "\\InBox"},   {2, "\\OutBox"},
                                                 {3, "\\Draft"},   {4, "\\Deleted"}, {5, "\\Sent"},
                                                 {7, "\\Address Book"}, {9, ""},     {-1, ""}};
    for (const auto& [type, suffix] : cases)
        EXPECT_EQ(MailFolderShellPath(type), root + QString::fromUtf8(suffix)) << type;
}

}  // namespace
