#include "TempRoot.h"
#include "files/AtomicFile.h"
#include "files/DirWatcher.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// Serves the event loop until the watcher has reported `n` changes (however slow the machine),
// then a while longer, so that a second report of the same write (the create pause is 30 ms)
// shows in the count.
int changesAfterWaitingFor(QSignalSpy& spy, int n) {
    (void)QTest::qWaitFor([&] { return spy.count() >= n; }, 10000);
    QTest::qWait(200);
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
    EXPECT_EQ(changesAfterWaitingFor(spy, 1), 1);
    AtomicFile::write(w.filePath(), "SEND");  // replaced by rename
    EXPECT_EQ(changesAfterWaitingFor(spy, 2), 2);
    // An outside tool writing in place.
    QProcess::execute("/bin/sh", {"-c", "printf READ > '" + w.filePath() + "'"});
    EXPECT_EQ(changesAfterWaitingFor(spy, 3), 3);
    // Create-then-write by an outside tool.
    QFile::remove(w.filePath());
    QProcess::execute("/bin/sh", {"-c", "printf SEND > '" + w.filePath() + "'"});
    EXPECT_EQ(changesAfterWaitingFor(spy, 4), 4);
    // Other names in the directory are ignored: the events come in order, so by the time the
    // next write to the watched name is reported, a report for the other name would have come.
    AtomicFile::write(dir + "/other.txt", "x");
    AtomicFile::write(w.filePath(), "READ");
    EXPECT_EQ(changesAfterWaitingFor(spy, 5), 5);
}

TEST(DirWatcher, MissingDirectoryIsInactive) {
    DirWatcher w("/nonexistent/nuvix", "nuvix.not");
    EXPECT_FALSE(w.isActive());
}
