#include "TempRoot.h"
#include "files/AtomicFile.h"
#include "files/DirWatcher.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// Waits a little beyond the create delay and returns how many changes were seen.
int settle(QSignalSpy& spy) {
    QTest::qWait(150);
    return int(spy.count());
}
}  // namespace

TEST(DirWatcher, SeesEachKindOfWriteOnce) {
    TempRoot env(false);
    const QString dir = env.dir();
    DirWatcher w(dir, "nuvix.not");
    ASSERT_TRUE(w.isActive());
    QSignalSpy spy(&w, &DirWatcher::changed);

    AtomicFile::write(w.filePath(), "first");  // created by rename-less link
    EXPECT_EQ(settle(spy), 1);
    AtomicFile::write(w.filePath(), "SEND");  // replaced by rename
    EXPECT_EQ(settle(spy), 2);
    // An outside tool writing in place.
    QProcess::execute("/bin/sh", {"-c", "printf READ > '" + w.filePath() + "'"});
    EXPECT_EQ(settle(spy), 3);
    // Create-then-write by an outside tool.
    QFile::remove(w.filePath());
    QProcess::execute("/bin/sh", {"-c", "printf SEND > '" + w.filePath() + "'"});
    EXPECT_EQ(settle(spy), 4);
    // Other names in the directory are ignored.
    AtomicFile::write(dir + "/other.txt", "x");
    EXPECT_EQ(settle(spy), 4);
}

TEST(DirWatcher, MissingDirectoryIsInactive) {
    DirWatcher w("/nonexistent/nuvix", "nuvix.not");
    EXPECT_FALSE(w.isActive());
}
