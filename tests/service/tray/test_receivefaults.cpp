// Receiving from servers that misbehave, and messages built to hurt: a message counts only when
// its end line arrived; one that could not be downloaded whole stays on the server, is reported
// once per account and cycle and is fetched again next time; a login the account may not use is
// reported every cycle; a store another program keeps locked fails one account, not the cycle; a
// message no parser may read whole is still stored, byte for byte.
#include "CycleTest.h"
#include "store/MailStore.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace {

QString Text(const QSignalSpy& spy, int i) { return spy.at(i).at(0).toString(); }

TEST_F(SendReceiveCycle, AMessageNotDownloadedWholeStaysOnTheServer) {
    SetReceiveSetting("MaxMessageSizeMB", 1);
    SetReceiveSetting("StallSeconds", 3);
    SetReceiveSetting("UnsizedKBPerSecond", 1024);
    const TestServers& s = TestServers::get();
    struct Case {
        const char* what;
        int port;
        const char* says;
        QStringList left;   // on the server after the first cycle
        bool wholeNextTime;  // the server sends it right the second time
    };
    const Case cases[] = {
        {"closed halfway", s.pop3Cut, "in the middle of a message", {"faulty"}, true},
        {"sent slowly, then closed", s.pop3Slow, "in the middle of a message", {"faulty"}, true},
        {"stalled", s.pop3Stall, "stopped sending", {"faulty"}, true},
        {"without end, and one listed too large", s.pop3Endless, "the limit for one message", {"faulty", "big"}, false},
        {"without end at a steady rate", s.pop3Drip, "the server announced for it", {"faulty"}, false},
        {"listed at size 0, without end at a steady rate", s.pop3ZeroSize, "whose size the server did not give",
         {"faulty"}, false},
        {"listed without a size, without end at a steady rate", s.pop3NoList, "whose size the server did not give",
         {"faulty"}, false},
    };
    auto stored = [&](const char* subject) {
        return root.scalar(QStringLiteral("select count(*) from Mail where Subject=?"), {QString::fromLatin1(subject)}).toInt();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        root.exec(QStringLiteral("delete from POP3_Account"));
        root.exec(QStringLiteral("delete from Mail"));
        const QString user = AddFaultyPop3(c.port);
        QSignalSpy problems(&cycle, &ISendReceiveCycle::Problem);
        QSignalSpy newMail(&cycle, &ISendReceiveCycle::NewMail);

        EXPECT_TRUE(RunCycle());
        ASSERT_EQ(problems.size(), 1) << "once for the account";
        EXPECT_TRUE(Text(problems, 0).startsWith(user)) << Text(problems, 0).toStdString();
        EXPECT_TRUE(Text(problems, 0).contains(QLatin1String(c.says))) << Text(problems, 0).toStdString();
        ASSERT_EQ(newMail.size(), 1);
        EXPECT_EQ(newMail.at(0).at(1).toInt(), 2);
        EXPECT_EQ(stored("first whole"), 1);
        EXPECT_EQ(stored("second whole"), 1);
        EXPECT_EQ(stored("the faulty one"), 0) << "not stored";
        EXPECT_EQ(root.scalar(QStringLiteral("select count(*) from UID where UserName=? and UIDL='faulty'"), {user}).toInt(), 0)
            << "not recorded";
        EXPECT_EQ(LeftOnFaultyServer(c.port, user), c.left) << "not deleted";

        problems.clear();
        RunCycle();
        if (c.wholeNextTime) {
            EXPECT_EQ(problems.size(), 0);
            EXPECT_EQ(stored("the faulty one"), 1);
            EXPECT_TRUE(root.scalar(QStringLiteral("select FilterMsg from Mail where Subject='the faulty one'"))
                            .toString()
                            .contains(QLatin1String("Line 119 of the message faulty")));
            EXPECT_EQ(LeftOnFaultyServer(c.port, user), QStringList());
        } else {
            EXPECT_EQ(problems.size(), 1);
            EXPECT_EQ(LeftOnFaultyServer(c.port, user), c.left);
        }
    }
}

// A server whose list of messages never ends fails its account in words that say so, within the
// time set; its messages stay there, and the next account is received.
TEST_F(SendReceiveCycle, AListingWithoutEndFailsItsAccountInTime) {
    SetReceiveSetting("StallSeconds", 2);
    SetReceiveSetting("UnsizedKBPerSecond", 32 * 1024);
    const TestServers& s = TestServers::get();
    for (const auto& [port, list] : {std::pair{s.pop3DripUidl, "the list of its messages"},
                                     std::pair{s.pop3DripList, "the sizes of its messages"}}) {
        SCOPED_TRACE(list);
        root.exec(QStringLiteral("delete from POP3_Account"));
        root.exec(QStringLiteral("delete from Mail"));
        const QString user = AddFaultyPop3(port);
        Pop3Mailbox next;
        next.drop(Message(QStringLiteral("after the endless list")));
        AddPop3(next, false);
        QSignalSpy problems(&cycle, &ISendReceiveCycle::Problem);
        QElapsedTimer timer;
        timer.start();
        EXPECT_TRUE(RunCycle());
        EXPECT_LT(timer.elapsed(), 30000);
        ASSERT_EQ(problems.size(), 1);
        EXPECT_TRUE(Text(problems, 0).startsWith(user + QStringLiteral("@faulty.test: The mail server ")))
            << Text(problems, 0).toStdString();
        EXPECT_TRUE(Text(problems, 0).endsWith(QStringLiteral("was still sending %1 after 4 seconds, so it was given up.")
                                                   .arg(QLatin1String(list))))
            << Text(problems, 0).toStdString();
        EXPECT_EQ(next.count(), 0);
        EXPECT_EQ(root.scalar(QStringLiteral("select count(*) from Mail where Subject='after the endless list'")).toInt(), 1);
    }
}

// Another program keeps the store locked (a second session of the user, another machine on a
// shared store): storing waits as long as set, then the account is reported in plain words and
// its messages stay on the server; the next account is received, and the next cycle stores all.
TEST_F(SendReceiveCycle, ABusyStoreFailsOneAccountInPlainWordsAndLosesNothing) {
    SetReceiveSetting("StoreWaitSeconds", 1);
    Pop3Mailbox locked, free;
    locked.drop(Message(QStringLiteral("while locked 1")));
    locked.drop(Message(QStringLiteral("while locked 2")));
    free.drop(Message(QStringLiteral("once free")));
    AddPop3(locked, false);
    AddPop3(free, false);
    auto stored = [&](const QString& subject) {
        return root.scalar(QStringLiteral("select count(*) from Mail where Subject=?"), {subject}).toInt();
    };

    const QString holderName = QStringLiteral("lock holder");
    {
        QSqlDatabase holder = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), holderName);
        holder.setDatabaseName(MailStore::databaseFile(root.storeDir()));
        ASSERT_TRUE(holder.open());
        ASSERT_TRUE(QSqlQuery(holder).exec(QStringLiteral("BEGIN IMMEDIATE")));
        // The lock goes once the first account was given up.
        QSignalSpy problems(&cycle, &ISendReceiveCycle::Problem);
        const QMetaObject::Connection release = QObject::connect(&cycle, &ISendReceiveCycle::Problem, [&] {
            QSqlQuery(QSqlDatabase::database(holderName, false)).exec(QStringLiteral("ROLLBACK"));
        });
        EXPECT_TRUE(RunCycle());
        QObject::disconnect(release);
        ASSERT_EQ(problems.size(), 1);
        const QString text = Text(problems, 0);
        EXPECT_TRUE(text.startsWith(locked.user() + QStringLiteral("@example.org: Another program kept the mail store busy")))
            << text.toStdString();
        EXPECT_FALSE(text.contains(QLatin1String("database is locked"))) << text.toStdString();
        EXPECT_EQ(locked.count(), 2) << "left on the server";
        EXPECT_EQ(stored(QStringLiteral("while locked 1")), 0);
        EXPECT_EQ(free.count(), 0);
        EXPECT_EQ(stored(QStringLiteral("once free")), 1);
        holder.close();
    }
    QSqlDatabase::removeDatabase(holderName);

    QSignalSpy problems(&cycle, &ISendReceiveCycle::Problem);
    EXPECT_TRUE(RunCycle());
    EXPECT_EQ(problems.size(), 0);
    EXPECT_EQ(stored(QStringLiteral("while locked 1")), 1);
    EXPECT_EQ(stored(QStringLiteral("while locked 2")), 1);
    EXPECT_EQ(locked.count(), 0);
}

TEST_F(SendReceiveCycle, ALoginTheAccountMayNotUseIsReportedEveryCycle) {
    const QString user = AddFaultyPop3(TestServers::get().pop3PlainOnly);
    for (int round = 0; round < 2; ++round) {
        QSignalSpy problems(&cycle, &ISendReceiveCycle::Problem);
        EXPECT_FALSE(RunCycle());
        ASSERT_EQ(problems.size(), 1) << "round " << round;
        EXPECT_TRUE(Text(problems, 0).startsWith(user));
        EXPECT_TRUE(Text(problems, 0).contains(QLatin1String("Turn on SSL"))) << Text(problems, 0).toStdString();
    }
    QFile log(TestServers::get().faultyLog);
    EXPECT_FALSE(log.open(QIODevice::ReadOnly) && log.readAll().contains("plainonly PASS"))
        << "the password never crossed the unencrypted connection";
}

TEST_F(SendReceiveCycle, AMessageBuiltToCrashTheParserIsStoredAndTheCycleGoesOn) {
    Pop3Mailbox box;
    QByteArray nested = "From: a@example.org\r\nTo:";
    for (int i = 0; i < 100000; ++i)
        nested += " g:";
    nested += " x@example.org\r\nSubject: nested groups\r\n\r\nBody.\r\n";
    box.drop(Message(QStringLiteral("before")));
    box.drop(nested);
    box.drop(Message(QStringLiteral("after")));
    AddPop3(box, false);

    QSignalSpy problems(&cycle, &ISendReceiveCycle::Problem);
    EXPECT_TRUE(RunCycle());
    EXPECT_EQ(problems.size(), 0);
    EXPECT_EQ(CountIn(1), 3);
    EXPECT_EQ(root.scalar(QStringLiteral("select Mail from Mail where Subject='nested groups'")).toByteArray(), nested)
        << "stored as it came";
    EXPECT_EQ(box.count(), 0);
    EXPECT_FALSE(RunCycle());
}

}  // namespace
