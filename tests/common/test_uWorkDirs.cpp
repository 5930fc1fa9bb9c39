#include "TempRoot.h"
#include "settings/Registry.h"
#include "core/Clock.h"
#include "uWorkDirs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {
void setWorkDir(const QString& v) {
    TRegistry reg;
    reg.OpenKey("\\Software\\Morvane\\Nuvix", true);
    reg.WriteString("WorkDir", v);
}
void touch(const QString& path) { QFile f(path); f.open(QIODevice::WriteOnly); f.write("x"); }
}  // namespace

TEST(WorkDirs, GuidNamesArePrivateDirectories) {
    TempRoot env;
    const QString guid = NewGuidString();
    EXPECT_TRUE(QRegularExpression("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$").match(guid).hasMatch()) << guid.toStdString();
    const QString dir = CreateWorkSubdirectory();
    ASSERT_TRUE(dir.startsWith(env.workDir())) << dir.toStdString();
    EXPECT_EQ(dir.size(), env.workDir().size() + 39);  // GUID + "/"
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(dir).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// Rows keyed by GUIDs are added where the last one went: the GUIDs sort in the order they were
// made, also many within one millisecond and when the clock stands still or goes back.
TEST(WorkDirs, GuidsSortInTheOrderTheyWereMade) {
    struct FixedClock : IClock {
        QDateTime at;
        QDateTime now() const override { return at; }
    };
    const auto clock = std::make_shared<FixedClock>();
    clock->at = QDateTime::currentDateTimeUtc().addDays(1);
    Clock::install(clock);
    const QRegularExpression form("^\\{[0-9A-F]{8}-[0-9A-F]{4}-7[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}\\}$");
    QString previous;
    QSet<QString> tails;
    for (int i = 0; i < 10000; ++i) {  // more than fit one millisecond's counter
        if (i == 6000)
            clock->at = clock->at.addSecs(-3600);
        const QString guid = NewGuidString();
        ASSERT_TRUE(form.match(guid).hasMatch()) << guid.toStdString();
        ASSERT_LT(previous, guid) << i;
        previous = guid;
        tails.insert(guid.right(13));
    }
    Clock::install(nullptr);
    EXPECT_EQ(tails.size(), 10000);  // the random part differs every time
    EXPECT_LT(previous, NewGuidString());  // the real clock, a day earlier: still later
}

TEST(WorkDirs, MissingWorkDirDiffersBetweenTheTwoVariants) {
    TempRoot env;
    setWorkDir("");
    EXPECT_EQ(CreateWorkSubdirectory(), QString());
    EXPECT_EQ(uMailUtils::CreateWorkSubdirectory(), QString());
    const QString missing = env.dir() + "/new/work/";
    setWorkDir(missing);
    EXPECT_EQ(CreateWorkSubdirectory(), QString());
    const QString made = uMailUtils::CreateWorkSubdirectory();
    EXPECT_TRUE(made.startsWith(missing));
    EXPECT_TRUE(QFileInfo(made).isDir());
}

TEST(WorkDirs, DeleteTreeNeverFollowsLinks) {
    TempRoot env;
    const QString outside = env.dir() + "/outside";
    QDir().mkpath(outside);
    touch(outside + "/precious");
    const QString dir = CreateWorkSubdirectory();
    QDir().mkpath(dir + "a/b/c");
    touch(dir + "a/b/c/file");
    touch(dir + "top");
    QFile::link(outside, dir + "a/link");
    QFile::link(outside + "/precious", dir + "filelink");

    DeleteDirectoryTree(dir, false);
    EXPECT_TRUE(QFileInfo(dir).isDir());
    EXPECT_TRUE(QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden).isEmpty());
    EXPECT_TRUE(QFile::exists(outside + "/precious"));
    DeleteDirectoryTree(dir, true);
    EXPECT_FALSE(QFileInfo::exists(dir));

    // A link named as the tree itself is not followed either; empty and relative paths do nothing.
    QFile::link(outside, env.dir() + "/linkdir");
    DeleteDirectoryTree(env.dir() + "/linkdir", true);
    DeleteDirectoryTree("", true);
    DeleteDirectoryTree("outside", true);
    EXPECT_TRUE(QFile::exists(outside + "/precious"));
}
