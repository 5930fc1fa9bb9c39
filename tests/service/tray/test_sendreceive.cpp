// The real cycle against the test servers (dovecot and the SMTP server): the outbox goes out and
// reaches the sent folder only once accepted, two accounts are received and filed, UIDLs are
// recorded, deletes follow LeaveCopyOnServer, and one account's trouble leaves the others alone.
#include "CycleTest.h"
#include "ReceiveFetcher.h"
#include "store/PackedText.h"
#include "store/PreparedSearchText.h"
#include "store/ReceivedMailStore.h"
#include "store/uFilterUser.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <atomic>

namespace {

TEST_F(SendReceiveCycle, SendsTheOutboxAndReceivesEveryAccountOnce) {
    Pop3Mailbox deleting, keeping;
    deleting.drop(Message(QStringLiteral("one")));
    deleting.drop(Message(QStringLiteral("two")));
    keeping.drop(Message(QStringLiteral("three")));
    AddPop3(deleting, false);
    AddPop3(keeping, true);
    AddSmtp();
    const QString sender = uniqueTestName(QStringLiteral("cycle")) + QStringLiteral("@example.org");
    AddOutboxMessage(sender);

    QSignalSpy newMail(&cycle, &ISendReceiveCycle::NewMail);
    QSignalSpy downloaded(&cycle, &ISendReceiveCycle::Downloaded);
    QSignalSpy problems(&cycle, &ISendReceiveCycle::Problem);
    EXPECT_TRUE(RunCycle());
    EXPECT_EQ(problems.size(), 0) << (problems.isEmpty() ? "" : problems.at(0).at(0).toString().toStdString());

    const QList<SmtpDelivery> sent = smtpDeliveriesFrom(sender);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_TRUE(sent[0].recipients.contains(QStringLiteral("hidden@example.org")));
    EXPECT_FALSE(sent[0].data.contains("hidden@example.org"));
    EXPECT_TRUE(sent[0].data.contains("notes.txt"));  // the attachment was put back
    EXPECT_EQ(CountIn(2), 0);
    EXPECT_EQ(CountIn(5), 1);

    EXPECT_EQ(CountIn(1), 3);
    EXPECT_EQ(root.scalar(QStringLiteral("select count(*) from UID")).toInt(), 3);
    EXPECT_EQ(deleting.count(), 0);
    EXPECT_EQ(keeping.count(), 1);
    ASSERT_EQ(newMail.size(), 2);
    EXPECT_EQ(newMail.at(0).at(0).toString(), deleting.user());
    EXPECT_EQ(newMail.at(0).at(1).toInt(), 2);
    EXPECT_EQ(downloaded.size(), 3);

    // The next cycle finds nothing new, and sends nothing twice.
    newMail.clear();
    EXPECT_FALSE(RunCycle());
    EXPECT_EQ(newMail.size(), 0);
    EXPECT_EQ(CountIn(1), 3);
    EXPECT_EQ(keeping.count(), 1);
    EXPECT_EQ(smtpDeliveriesFrom(sender).size(), 1);
    // The SMTP password moved into the keyring on first use.
    EXPECT_EQ(root.scalar(QStringLiteral("select PassWord from SMTP_Account")).toString(), QString());
}

// An SMTP server that takes a message and never confirms it (silent, or with a reply that never
// ends) costs the send step one wait, not one a message: the others wait for the next cycle. The
// user reads what happened in plain words: the message may arrive twice and stays in the outbox.
TEST_F(SendReceiveCycle, AMessageTheServerNeverConfirmsStaysAndTheOthersWait) {
    SetReceiveSetting("StallSeconds", 2);
    AddSmtp();
    for (const char* answer : {"never", "endless"}) {
        SCOPED_TRACE(answer);
        root.exec(QStringLiteral("delete from Mail"));
        const QString sender = uniqueTestName(QStringLiteral("unconfirmed")) + QStringLiteral("@example.org");
        AddOutboxMessage(sender, "X-Test-Answer: " + QByteArray(answer) + "\r\n");
        AddOutboxMessage(sender);
        AddOutboxMessage(sender);

        QSignalSpy problems(&cycle, &ISendReceiveCycle::Problem);
        QElapsedTimer timer;
        timer.start();
        RunCycle(CycleKind::SendOnly);
        EXPECT_LT(timer.elapsed(), 15000) << "one wait for the send step";
        ASSERT_EQ(problems.size(), 1);
        EXPECT_EQ(problems.at(0).at(0).toString(),
                  QStringLiteral("Messages that could not be sent stay in the outbox:\n\"Report\": The mail server "
                                 "%1:%2 took the message but did not confirm it, so it may arrive twice.\nThe 2 "
                                 "messages after it wait for the next time.")
                      .arg(TestServers::get().host)
                      .arg(TestServers::get().smtpStartTls));
        EXPECT_EQ(smtpDeliveriesFrom(sender).size(), 1) << "the others were not sent";
        EXPECT_EQ(CountIn(2), 3);
        EXPECT_EQ(CountIn(5), 0);
    }
}

TEST_F(SendReceiveCycle, OneAccountsTroubleLeavesTheOthersReceived) {
    Pop3Mailbox refused, fine, locked;
    refused.drop(Message(QStringLiteral("a")));
    fine.drop(Message(QStringLiteral("b")));
    locked.drop(Message(QStringLiteral("c")));
    AddPop3(refused, false, QStringLiteral("wrong password"));
    AddPop3(fine, false);
    AddPop3(locked, false);
    keyring->remove(QStringLiteral("pop3/") + locked.user() + QStringLiteral("@example.org"));

    QSignalSpy problems(&cycle, &ISendReceiveCycle::Problem);
    EXPECT_TRUE(RunCycle());
    EXPECT_EQ(CountIn(1), 1);
    EXPECT_EQ(fine.count(), 0);
    EXPECT_EQ(refused.count(), 1);  // a refused login is skipped quietly, as ever
    EXPECT_EQ(locked.count(), 1);   // no password at all: refused by the server too
    EXPECT_EQ(problems.size(), 0);
}

TEST_F(SendReceiveCycle, UnreachableKeyringIsReportedAndNothingConnects) {
    Pop3Mailbox box;
    box.drop(Message(QStringLiteral("x")));
    AddPop3(box, false);
    AddSmtp();
    const QString sender = uniqueTestName(QStringLiteral("nokeyring")) + QStringLiteral("@example.org");
    AddOutboxMessage(sender);
    keyring->setReachable(false);

    QSignalSpy problems(&cycle, &ISendReceiveCycle::Problem);
    EXPECT_FALSE(RunCycle());
    ASSERT_EQ(problems.size(), 2);  // the send once, the account once
    EXPECT_TRUE(problems.at(0).at(0).toString().contains(QStringLiteral("keyring")));
    EXPECT_TRUE(problems.at(1).at(0).toString().startsWith(box.user()));
    EXPECT_EQ(box.count(), 1);
    EXPECT_TRUE(box.loginLines().isEmpty());
    EXPECT_EQ(smtpDeliveriesFrom(sender).size(), 0);
    EXPECT_EQ(CountIn(2), 1);  // still in the outbox
    EXPECT_FALSE(root.scalar(QStringLiteral("select PassWord from SMTP_Account")).toString().isEmpty());
}

TEST_F(SendReceiveCycle, DroppedConnectionLosesNothingAndDeletesOnlyWhatWasStored) {
    Pop3Mailbox box;
    QStringList subjects;
    for (int i = 0; i < 4; ++i) {
        subjects << QStringLiteral("drop %1").arg(i);
        box.drop(Message(subjects.last()) + QByteArray(200000, 'x') + "\r\n");
    }
    AddPop3(box, false);
    // Progress comes from the downloading thread, which runs ahead of the storing one.
    std::atomic_bool kicked = false;
    int transfer = 0;
    int last = 100;
    QObject::connect(&cycle, &ISendReceiveCycle::ReadProgress, [&](const QString&, int percent) {
        if (percent < last)  // a new download began
            ++transfer;
        last = percent;
        if (transfer == 2 && percent > 0 && !kicked) {  // during the second download, or as it ends
            kicked = true;
            box.kick();
        }
    });
    RunCycle();
    EXPECT_TRUE(kicked);
    auto copies = [&](const QString& subject) {
        return root.scalar(QStringLiteral("select count(*) from Mail where Subject=?"), {subject}).toInt();
    };
    int storedOrOnServer = box.count();
    for (const QString& subject : subjects) {
        EXPECT_LE(copies(subject), 1);
        storedOrOnServer += copies(subject);
    }
    EXPECT_GE(storedOrOnServer, 4);
    RunCycle();
    for (const QString& subject : subjects)
        EXPECT_EQ(copies(subject), 1) << subject.toStdString();
}

// More mail than the hand-over between downloading and storing holds at once (it is bounded in
// bytes): the downloads wait for room, the deletes go out meanwhile, and every message arrives.
TEST_F(SendReceiveCycle, MoreMailThanTheHandOverHoldsAllArrives) {
    Pop3Mailbox box;
    const QByteArray body = (QByteArray(76, 'z') + "\r\n").repeated(12000);  // about 940 KB a message
    // As many messages as the hand-over holds (none is longer than "bulk 99"), and some more.
    const qint64 largest = Message(QStringLiteral("bulk 99")).size() + body.size();
    const int holds = int(TSendReceiveCycle::QueuedBytes / largest);
    const int count = holds + 8;
    for (int i = 0; i < count; ++i)
        box.drop(Message(QStringLiteral("bulk %1").arg(i)) + body);
    AddPop3(box, false);
    // Storing slower than downloading: once a message is stored, the next waits until the
    // downloads are as far ahead as the hand-over lets them go. It fills, and the deletes come
    // back while the downloads wait for room.
    std::atomic_int downloads = 0;
    QObject::connect(&cycle, &ISendReceiveCycle::ReadProgress, [&](const QString&, int percent) {
        if (percent == 100)
            ++downloads;
    });
    std::atomic_int notAhead = 0;
    QObject::connect(&cycle, &ISendReceiveCycle::Downloaded, [&](const QString&, int number, int) {
        if (!QTest::qWaitFor([&] { return downloads >= std::min(count, number + holds); }, 60000))
            ++notAhead;
    });
    QSignalSpy problems(&cycle, &ISendReceiveCycle::Problem);
    EXPECT_TRUE(RunCycle());
    EXPECT_EQ(notAhead, 0);
    EXPECT_EQ(problems.size(), 0);
    EXPECT_EQ(root.scalar(QStringLiteral("select count(distinct Subject) from Mail")).toInt(), count);
    EXPECT_EQ(root.scalar(QStringLiteral("select count(*) from UID")).toInt(), count);
    EXPECT_EQ(box.count(), 0);
}

// The downloading side ends the session every few deletes so the server carries them out while
// storing goes on, and opens a new one for the next download: every message comes once, in
// order, and all are gone from the server at the end.
TEST_F(SendReceiveCycle, DeletesAreCarriedOutInStepsWhileStoringGoesOn) {
    Pop3Mailbox box;
    const int count = 8;
    for (int i = 0; i < count; ++i)
        box.drop(Message(QStringLiteral("step %1").arg(i)));
    Pop3Session pop(SessionSettings(box));
    QHash<QString, qint64> sizes;
    const QStringList uidls = ListedUidls(pop, sizes);
    ASSERT_EQ(uidls.size(), count);
    TReceiveQueue queue(1);  // a message queued fills it: the storing side always has one to go
    {
        TReceiveFetcher fetcher(pop, queue, uidls, sizes, 3);
        fetcher.Start();
        int next = 0;
        while (std::optional<TReceivedMail> mail = queue.Take()) {
            EXPECT_EQ(mail->number, next++);
            EXPECT_TRUE(mail->record.get().subject.startsWith(QLatin1String("step ")));
            queue.Committed(mail->uidl);
            // Storing the next one waits until the downloading side has done what it can: the
            // deletes come back one at a time, each while the next message is queued.
            EXPECT_TRUE(QTest::qWaitFor([&] { return queue.DownloadsWait(); }, 30000));
        }
        EXPECT_EQ(next, count);
        queue.Stop();
        fetcher.Join();
        EXPECT_FALSE(queue.Error());
    }
    // Ended each time 3 deletes went out while a message was queued (after the 3rd and the 6th),
    // so a later delete or download needed a new session.
    EXPECT_EQ(pop.reconnects(), 2);
    pop.quit();
    EXPECT_EQ(box.count(), 0);
}

// Messages download ahead of the ones being stored; when storing fails midway, only what
// committed is deleted on the server, however far the downloads had gone.
TEST_F(SendReceiveCycle, AStoreThatFailsMidwayDeletesOnlyWhatCommitted) {
    Pop3Mailbox box;
    QStringList subjects;
    const QByteArray line = QByteArray(76, 'm') + "\r\n";
    for (int i = 0; i < 6; ++i) {
        subjects << QStringLiteral("midway %1").arg(i);
        // The first message fills a group of its own, so it commits before the others are stored.
        box.drop(Message(subjects.last()) +
                 (i == 0 ? line.repeated(int(TSendReceiveCycle::GroupBytes / line.size()) + 1) : QByteArray()));
    }
    AddPop3(box, false);
    const int inbox = FolderOfType(1);
    const QMetaObject::Connection hideInbox =
        QObject::connect(&cycle, &ISendReceiveCycle::Downloaded, [&](const QString&, int number, int) {
            if (number == 1)  // the store loses its inbox after the first message
                root.exec(QStringLiteral("update Folder set FOLDER_TYPE=99 where ID=?"), {inbox});
        });
    QSignalSpy problems(&cycle, &ISendReceiveCycle::Problem);
    RunCycle();
    ASSERT_EQ(problems.size(), 1);
    EXPECT_TRUE(problems.at(0).at(0).toString().contains(QLatin1String("no inbox")));
    EXPECT_EQ(root.scalar(QStringLiteral("select count(*) from Mail")).toInt(), 1);
    EXPECT_EQ(root.scalar(QStringLiteral("select count(*) from UID")).toInt(), 1);
    EXPECT_EQ(box.count(), 5) << "the stored message deleted, the others kept";

    QObject::disconnect(hideInbox);
    root.exec(QStringLiteral("update Folder set FOLDER_TYPE=1 where ID=?"), {inbox});
    RunCycle();
    for (const QString& subject : subjects)
        EXPECT_EQ(root.scalar(QStringLiteral("select count(*) from Mail where Subject=?"), {subject}).toInt(), 1)
            << subject.toStdString();
    EXPECT_EQ(box.count(), 0);
}

// A group as large as the cycle stores in one transaction, its texts as long as the group's bound
// allows: the rules with body conditions read the search copies the group has just packed from
// memory, unpacking none of them, and still find what they look for.
TEST(ReceivedGroup, ItsBodyRulesReadTheCopiesItPackedWithoutUnpackingThem) {
    TempRoot env;
    const qint64 rare =
        env.exec(QStringLiteral("insert into Folder (ID_PARENT, NAME, FOLDER_TYPE) values (1, 'Rare', 9)"));
    env.exec(QStringLiteral("insert into MessageRule (Active, ExecuteOrder, Subject, Body, Action, Folder, Color) "
                            "values (1, 1, '', 'invoice', ?, 0, 255), (1, 2, '', ?, ?, ?, 0)"),
             {TMailFilter::ActionColor, QStringLiteral("zephyrine\r\nurgent reply needed"), TMailFilter::ActionCopy, rare});
    TMailFilterList rules;
    rules.LoadActiveRules();

    constexpr int count = TSendReceiveCycle::GroupMessages;
    const QString line = QStringLiteral("Some words about the meeting, nothing more. ");
    const QString filler = line.repeated(int(TSendReceiveCycle::GroupBytes / count / line.size()) - 2);
    std::vector<TMailRecord> records(count);
    std::vector<TIncomingRecord> incoming;
    for (int i = 0; i < count; ++i) {
        TMailRecord& r = records[size_t(i)];
        r.subject = QStringLiteral("group message %1").arg(i);
        r.fromAddress = QStringLiteral("ann@example.org");
        r.source = "Subject: " + r.subject.toUtf8() + "\r\n\r\nbody\r\n";
        // Each text its own (the copies are told apart by their packed bytes).
        r.filterMsg = QStringLiteral("Message %1. ").arg(i) + filler +
                      (i % 10 == 0 ? QStringLiteral("invoice 42") : i % 25 == 1 ? QStringLiteral("Zephyrine") : QString());
        r.searchText = PrepareSearchText(r.filterMsg);  // as the cycle's readers do
        incoming.push_back({&r, QStringLiteral("g%1").arg(i)});
    }
    const TReceivedMailStore store;
    const qint64 unpackedBefore = PackedText::UnpackedOnThisThread();
    const std::vector<TStoreResult> results = store.StoreReceivedBatch(incoming, {&rules, 0, TUidlScope::User, "u"});
    EXPECT_EQ(PackedText::UnpackedOnThisThread() - unpackedBefore, 0);
    for (const TStoreResult& r : results)
        EXPECT_TRUE(r.stored && r.ruleError.isEmpty()) << r.ruleError.toStdString();
    EXPECT_EQ(env.scalar(QStringLiteral("select count(*) from Mail where Color=255")).toInt(), count / 10);
    EXPECT_EQ(env.scalar(QStringLiteral("select count(*) from Mail where ID_Folder=?"), {rare}).toInt(), count / 25);
}

}  // namespace
