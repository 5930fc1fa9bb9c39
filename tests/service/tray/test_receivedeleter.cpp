// A long download's deletes go out on a second POP3 session while the downloads go on; a server
// that takes one session at a time gets them on the downloading session, and is remembered.
#include "CycleTest.h"
#include "ReceiveDeleter.h"
#include "ReceiveFetcher.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// The server's login lines for the box once there are at least `least` (its log is written apart
// from its answers), or after five seconds.
QStringList LoginsOnceThereAre(const Pop3Mailbox& box, int least) {
    QStringList logins;
    (void)QTest::qWaitFor([&] { return (logins = box.loginLines()).size() >= least; }, 5000);
    return logins;
}

// The deletes of committed messages take effect while later messages still download, and the
// downloading session is never ended for them.
TEST_F(SendReceiveCycle, DeletesGoOutOnASecondSessionWhileDownloadsGoOn) {
    Pop3Mailbox box;
    const int count = 8;
    for (int i = 0; i < count; ++i)
        box.drop(Message(QStringLiteral("second %1").arg(i)));
    Pop3Session pop(SessionSettings(box));
    QHash<QString, qint64> sizes;
    const QStringList uidls = ListedUidls(pop, sizes);
    ASSERT_EQ(uidls.size(), count);
    TReceiveQueue queue(1);  // one message at a time: the downloads wait for the storing side
    TReceiveDeleter deleter(SessionSettings(box), 2);
    {
        TReceiveFetcher fetcher(pop, queue, uidls, sizes, 3, &deleter);
        fetcher.Start();
        int next = 0;
        while (std::optional<TReceivedMail> mail = queue.Take()) {
            EXPECT_EQ(mail->number, next++);
            EXPECT_TRUE(mail->record.get().subject.startsWith(QLatin1String("second ")));
            queue.Committed(mail->uidl);
            if (next == 4) {  // two rounds' worth committed: gone from the server before the rest came
                EXPECT_TRUE(QTest::qWaitFor([&] { return box.count() <= count - 2; }, 30000)) << box.count();
            }
        }
        EXPECT_EQ(next, count);
        queue.Stop();
        fetcher.Join();
        EXPECT_FALSE(queue.Error());
    }
    EXPECT_FALSE(deleter.Refusing());
    EXPECT_EQ(pop.reconnects(), 0) << "the downloading session was ended mid-way";
    EXPECT_EQ(box.count(), 0) << "every delete carried out before the downloading session ended";
    pop.quit();
    EXPECT_GE(LoginsOnceThereAre(box, 3).size(), 3);  // the downloading session and at least two rounds
}

// A long cycle: every message stored once and deleted, through the second session.
TEST_F(SendReceiveCycle, ALongDownloadIsStoredOnceAndDeletedThroughASecondSession) {
    Pop3Mailbox box;
    const int count = TReceiveDeleter::MinMessages;
    for (int i = 0; i < count; ++i)
        box.drop(Message(QStringLiteral("long %1").arg(i)));
    AddPop3(box, false);
    QSignalSpy problems(&cycle, &ISendReceiveCycle::Problem);
    EXPECT_TRUE(RunCycle());
    EXPECT_EQ(problems.size(), 0);
    EXPECT_EQ(root.scalar(QStringLiteral("select count(distinct Subject) from Mail")).toInt(), count);
    EXPECT_EQ(root.scalar(QStringLiteral("select count(*) from Mail")).toInt(), count);
    EXPECT_EQ(box.count(), 0);
    EXPECT_GE(LoginsOnceThereAre(box, 2).size(), 2);
}

// The server refuses the second session (after waiting for the first to end): the deletes go out
// on the downloading session, nothing is reported, and the next cycle asks for no second session.
TEST_F(SendReceiveCycle, AServerThatTakesOneSessionGetsTheDeletesOnTheDownloadingOne) {
    Pop3Mailbox box(Pop3Mailbox::Sessions::OneSession);
    const int count = TReceiveDeleter::MinMessages;
    auto deliver = [&](const QString& name) {
        for (int i = 0; i < count; ++i)
            box.drop(Message(QStringLiteral("%1 %2").arg(name).arg(i)));
    };
    AddPop3(box, false);
    QSignalSpy problems(&cycle, &ISendReceiveCycle::Problem);
    for (const QString& name : {QStringLiteral("first"), QStringLiteral("second")}) {
        deliver(name);
        EXPECT_TRUE(RunCycle()) << name.toStdString();
        EXPECT_EQ(problems.size(), 0) << name.toStdString();
        EXPECT_EQ(root.scalar(QStringLiteral("select count(distinct Subject) from Mail where Subject like ?"),
                              {name + QStringLiteral(" %")})
                      .toInt(),
                  count);
        EXPECT_EQ(box.count(), 0) << name.toStdString();
    }
    EXPECT_EQ(root.scalar(QStringLiteral("select count(*) from Mail")).toInt(), 2 * count);
    // The first cycle's two logins (the second refused), the second cycle's one.
    EXPECT_EQ(LoginsOnceThereAre(box, 3).size(), 3);
}

}  // namespace
