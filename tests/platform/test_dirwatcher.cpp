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
// then until `witness`, a second watcher of the same directory, reports a file made there by a
// link: that report comes after the same create pause (30 ms), started later, so a second report
// of the same write would show in the count by then.
int changesAfterWaitingFor(QSignalSpy& spy, int n, DirWatcher& witness) {
    (void)QTest::qWaitFor([&] { return spy.count() >= n; }, 10000);
    QSignalSpy seen(&witness, &DirWatcher::changed);
    QFile::remove(witness.filePath());
    AtomicFile::write(witness.filePath(), "witness");  // a new name: linked in, no write event
    EXPECT_TRUE(seen.wait(10000));
    return int(spy.count());
}
}  // namespace

TEST(DirWatcher, SeesEachKindOfWriteOnce) {
    TempRoot env(false);
    const QString dir = env.dir();
    DirWatcher w(dir, "nuvix.not");
    ASSERT_TRUE(w.isActive());
    QSignalSpy spy(&w, &DirWatcher::changed);
    DirWatcher witness(dir, "witness.not");

    AtomicFile::write(w.filePath(), "first");  // created by rename-less link
    EXPECT_EQ(changesAfterWaitingFor(spy, 1, witness), 1);
    AtomicFile::write(w.filePath(), "SEND");  // replaced by rename
    EXPECT_EQ(changesAfterWaitingFor(spy, 2, witness), 2);
    // An outside tool writing in place.
    QProcess::execute("/bin/sh", {"-c", "printf READ > '" + w.filePath() + "'"});
    EXPECT_EQ(changesAfterWaitingFor(spy, 3, witness), 3);
    // Create-then-write by an outside tool.
    QFile::remove(w.filePath());
    QProcess::execute("/bin/sh", {"-c", "printf SEND > '" + w.filePath() + "'"});
    EXPECT_EQ(changesAfterWaitingFor(spy, 4, witness), 4);
    // Other names in the directory are ignored: the events come in order, so by the time the
    // next write to the watched name is reported, a report for the other name would have come.
    AtomicFile::write(dir + "/other.txt", "x");
    AtomicFile::write(w.filePath(), "READ");
    EXPECT_EQ(changesAfterWaitingFor(spy, 5, witness), 5);
}

TEST(DirWatcher, MissingDirectoryIsInactive) {
    DirWatcher w("/nonexistent/nuvix", "nuvix.not");
    EXPECT_FALSE(w.isActive());
}
