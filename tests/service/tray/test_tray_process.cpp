// The courlen process: one per session, and a killed holder does not keep the next start out.
#include "TempRoot.h"
#include "uOpenFolder.h"
#include "uSingleInstance.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>

namespace {

QString courlen(const TempRoot& root) { return root.binDir() + QStringLiteral("/courlen"); }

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
    const auto namesHolder = [&] {
        QFile f(lock);
        const QList<QByteArray> lines = f.open(QIODevice::ReadOnly) ? f.readAll().split('\n') : QList<QByteArray>();
        return lines.size() >= 4 && lines[0] == QByteArray::number(holder.processId());
    };
    QElapsedTimer t;
    t.start();
    while (!namesHolder() && t.elapsed() < 60000)
        QThread::msleep(20);
    ASSERT_TRUE(namesHolder());
    EXPECT_FALSE(TSingleInstance(TrayMutexName).IsFirst());  // the live holder keeps it

    ::kill(pid_t(holder.processId()), SIGKILL);
    ASSERT_TRUE(holder.waitForFinished());
    EXPECT_TRUE(QFile::exists(lock));  // left behind by the killed holder
    EXPECT_TRUE(TSingleInstance(TrayMutexName).IsFirst());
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
