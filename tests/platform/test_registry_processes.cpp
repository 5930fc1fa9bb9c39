/*
 * Runs the registry_writer helper from the temporary root's bin directory as separate processes,
 * then reads the registry from this process to check the outcome. Two writers run at once, and
 * afterwards keys a0..a59 and b0..b59 under \Software\Shared must each hold its own index. Four
 * processes race to "take" a FirstRun value of 1, and exactly one of them may print "took".
 */
#include "TempRoot.h"
#include "settings/Registry.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace {
QString writer(const TempRoot& env) { return env.binDir() + "/registry_writer"; }
}

TEST(RegistryProcesses, TwoWritersLoseNothing) {
    TempRoot env(false);
    QProcess a, b;
    a.start(writer(env), {"a", "60"});
    b.start(writer(env), {"b", "60"});
    ASSERT_TRUE(a.waitForFinished(60000));
    ASSERT_TRUE(b.waitForFinished(60000));
    ASSERT_EQ(a.exitCode(), 0);
    ASSERT_EQ(b.exitCode(), 0);
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\Software\\Shared", false));
    for (int i = 0; i < 60; ++i) {
        EXPECT_EQ(reg.ReadInteger(QString("a%1").arg(i)), i);
        EXPECT_EQ(reg.ReadInteger(QString("b%1").arg(i)), i);
    }
}

TEST(RegistryProcesses, OneShotFlagTakenByOneProcessOnly) {
    TempRoot env(false);
    TRegistry reg;
    reg.OpenKey("\\Software\\Morvane\\Nuvix", true);
    reg.WriteInteger("FirstRun", 1);
    std::vector<std::unique_ptr<QProcess>> procs;
    for (int i = 0; i < 4; ++i) {
        procs.push_back(std::make_unique<QProcess>());
        procs.back()->start(writer(env), {"take"});
    }
    int took = 0;
    for (auto& p : procs) {
        ASSERT_TRUE(p->waitForFinished(60000));
        // A process counts only if its trimmed output is exactly "took"; the comparison adds 0 or
        // 1.
        took += p->readAllStandardOutput().trimmed() == "took";
    }
    EXPECT_EQ(took, 1);
}
