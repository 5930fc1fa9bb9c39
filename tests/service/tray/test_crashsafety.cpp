// Killed in the middle of a cycle and started again: every server message ends up stored exactly
// once (or is still on the server), and every outbox message is in the outbox or the sent folder.
#include "TempRoot.h"
#include "ReceiveDeleter.h"
#include "TestServers.h"

#include <QProcess>
#include <QUuid>
#include <gtest/gtest.h>

namespace {

class CrashSafety : public ::testing::Test {
protected:
    void SetUp() override {
        m_hadCa = qEnvironmentVariableIsSet("NUVIX_CA_FILE");
        m_savedCa = qgetenv("NUVIX_CA_FILE");
        qputenv("NUVIX_CA_FILE", TestServers::get().caFile.toUtf8());
    }
    void TearDown() override {
        qunsetenv("NUVIX_KILL_AT");
        if (m_hadCa)
            qputenv("NUVIX_CA_FILE", m_savedCa);
        else
            qunsetenv("NUVIX_CA_FILE");
    }
    // Runs one cycle in its own process; false when it was killed.
    bool RunCycle(const QString& killAt, const QStringList& passwords) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (killAt.isEmpty())
            env.remove(QStringLiteral("NUVIX_KILL_AT"));
        else
            env.insert(QStringLiteral("NUVIX_KILL_AT"), killAt);
        p.setProcessEnvironment(env);
        p.start(root.binDir() + QStringLiteral("/tray_cycle_once"), passwords);
        EXPECT_TRUE(p.waitForFinished(120000));
        if (p.exitStatus() == QProcess::CrashExit)
            return false;
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return true;
    }
    // An active account of the box in `store`, deleting on the server; the cycle's password argument.
    static QStringList AddAccount(TempRoot& store, const Pop3Mailbox& box) {
        const QString email = box.user() + QStringLiteral("@example.org");
        store.exec(QStringLiteral("insert into POP3_Account (email, Active, pop3, UserName, Pop3Port, Pop3SSL) "
                                  "values (?, 1, ?, ?, ?, 1)"),
                   {email, TestServers::get().host, box.user(), TestServers::get().pop3});
        return {QStringLiteral("pop3/%1=%2").arg(email, box.password())};
    }
    int Folder(int type) {
        return root.scalar(QStringLiteral("select ID from Folder where FOLDER_TYPE=? order by ID"), {type}).toInt();
    }
    int StoredCopies(const QString& subject) {
        return root.scalar(QStringLiteral("select count(*) from Mail where Subject=?"), {subject}).toInt();
    }

    TempRoot root;

private:
    bool m_hadCa = false;
    QByteArray m_savedCa;
};

TEST_F(CrashSafety, ReceivingKilledAnywhereLosesNothingAndStoresNothingTwice) {
    // Messages download ahead of the ones being stored: "queued" and "taken" are the two ends of
    // that hand-over, "deleted" comes from the downloading side once a message committed. What
    // has arrived is stored in one transaction: "in-transaction" follows each message's rows,
    // "stored" each message after the commit, so the later counts fall inside a group.
    const char* points[] = {"downloaded:2", "queued:1",  "queued:3",  "taken:2",          "taken:3",
                            "in-transaction:1", "in-transaction:2", "in-transaction:3", "stored:1",
                            "stored:2",     "stored:3",  "deleted:1", "deleted:3",        "before-quit"};
    for (const char* point : points) {
        TempRoot run;  // a fresh store and mailbox for each point
        Pop3Mailbox box;
        QStringList subjects;
        for (int i = 0; i < 3; ++i) {
            subjects << QStringLiteral("crash %1 %2").arg(i).arg(QUuid::createUuid().toString());
            box.drop("From: b@example.org\r\nTo: me@example.org\r\nSubject: " + subjects.last().toUtf8() +
                     "\r\n\r\nBody.\r\n");
        }
        const QStringList passwords = AddAccount(run, box);

        EXPECT_FALSE(RunCycle(QString::fromLatin1(point), passwords)) << point << ": not killed";
        int storedOrOnServer = box.count();
        for (const QString& subject : subjects) {
            const int copies = run.scalar(QStringLiteral("select count(*) from Mail where Subject=?"), {subject}).toInt();
            EXPECT_LE(copies, 1) << point;
            storedOrOnServer += copies;
        }
        EXPECT_GE(storedOrOnServer, 3) << point << ": a message was lost";

        EXPECT_TRUE(RunCycle({}, passwords)) << point;
        for (const QString& subject : subjects)
            EXPECT_EQ(run.scalar(QStringLiteral("select count(*) from Mail where Subject=?"), {subject}).toInt(), 1)
                << point << " " << subject.toStdString();
        // The account keeps no copies: what the killed cycle stored but never deleted went too.
        EXPECT_EQ(box.count(), 0) << point;
    }
}

// A long download deletes on a second session (on its own thread): killed while that session has
// given some deletes, or after some of its rounds took effect, nothing is lost or stored twice.
TEST_F(CrashSafety, ALongDownloadKilledWhileItsSecondSessionDeletesLosesNothing) {
    const int count = TReceiveDeleter::MinMessages;
    for (const char* point : {"deleted:1", "deleted:150"}) {
        TempRoot run;
        Pop3Mailbox box;
        for (int i = 0; i < count; ++i)
            box.drop("From: b@example.org\r\nTo: me@example.org\r\nSubject: long " + QByteArray::number(i) +
                     "\r\n\r\nBody.\r\n");
        const QStringList passwords = AddAccount(run, box);
        EXPECT_FALSE(RunCycle(QString::fromLatin1(point), passwords)) << point << ": not killed";
        const int stored = run.scalar(QStringLiteral("select count(*) from Mail")).toInt();
        EXPECT_EQ(run.scalar(QStringLiteral("select count(distinct Subject) from Mail")).toInt(), stored) << point;
        EXPECT_GE(stored + box.count(), count) << point << ": a message was lost";

        EXPECT_TRUE(RunCycle({}, passwords)) << point;
        EXPECT_EQ(run.scalar(QStringLiteral("select count(*) from Mail")).toInt(), count) << point;
        EXPECT_EQ(run.scalar(QStringLiteral("select count(distinct Subject) from Mail")).toInt(), count) << point;
        EXPECT_EQ(box.count(), 0) << point;
    }
}

// Two cycles at once on one store (two sessions of one user, or two machines sharing the store)
// both list the same new messages; each message is still stored once.
TEST_F(CrashSafety, TwoCyclesAtOnceStoreEachMessageOnce) {
    const TestServers& s = TestServers::get();
    Pop3Mailbox box;
    const int count = 40;
    for (int i = 0; i < count; ++i)
        box.drop("From: b@example.org\r\nTo: me@example.org\r\nSubject: twice? " + QByteArray::number(i) +
                 "\r\n\r\nBody.\r\n");
    const QString email = box.user() + QStringLiteral("@example.org");
    root.exec(QStringLiteral("insert into POP3_Account (email, Active, pop3, UserName, Pop3Port, Pop3SSL, "
                             "LeaveCopyOnServer) values (?, 1, ?, ?, ?, 1, 1)"),
              {email, s.host, box.user(), s.pop3});
    const QStringList passwords{QStringLiteral("pop3/%1=%2").arg(email, box.password())};
    QProcess first, second;
    for (QProcess* p : {&first, &second}) {
        p->setProcessEnvironment(QProcessEnvironment::systemEnvironment());
        p->start(root.binDir() + QStringLiteral("/tray_cycle_once"), passwords);
    }
    for (QProcess* p : {&first, &second}) {
        EXPECT_TRUE(p->waitForFinished(120000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
    }
    EXPECT_EQ(root.scalar(QStringLiteral("select count(*) from Mail")).toInt(), count);
    EXPECT_EQ(root.scalar(QStringLiteral("select count(distinct Subject) from Mail")).toInt(), count);
    EXPECT_EQ(root.scalar(QStringLiteral("select count(*) from UID")).toInt(), count);
}

TEST_F(CrashSafety, SendingKilledLeavesEachMessageInTheOutboxOrTheSentFolder) {
    const TestServers& s = TestServers::get();
    const qint64 smtpId = root.exec(
        QStringLiteral("insert into SMTP_Account (smtp, UserName, EMail, SmtpPort, SecurePassword, SmtpSSL, "
                       "\"Default\") values (?, ?, 'me@example.org', ?, 1, 1, 1)"),
        {s.host, s.smtpUser, s.smtpStartTls});
    const QString sender = uniqueTestName(QStringLiteral("crashsend")) + QStringLiteral("@example.org");
    for (int i = 0; i < 2; ++i)
        root.exec(QStringLiteral("insert into Mail (UID, Subject, Mail, ID_Folder) values (?, ?, ?, ?)"),
                  {QUuid::createUuid().toString(), QStringLiteral("out %1").arg(i),
                   QByteArray("From: " + sender.toUtf8() + "\r\nTo: ann@example.org\r\nSubject: out\r\n\r\nHi.\r\n"),
                   Folder(2)});
    const QStringList passwords{QStringLiteral("smtp/%1=%2").arg(smtpId).arg(s.smtpPassword)};
    auto inOutboxOrSent = [&] {
        return root.scalar(QStringLiteral("select count(*) from Mail where ID_Folder in (?, ?)"), {Folder(2), Folder(5)})
            .toInt();
    };

    EXPECT_FALSE(RunCycle(QStringLiteral("sent-before-move:2"), passwords));
    EXPECT_EQ(inOutboxOrSent(), 2);
    EXPECT_EQ(root.scalar(QStringLiteral("select count(*) from Mail where ID_Folder=?"), {Folder(5)}).toInt(), 1);
    EXPECT_TRUE(RunCycle({}, passwords));
    EXPECT_EQ(root.scalar(QStringLiteral("select count(*) from Mail where ID_Folder=?"), {Folder(5)}).toInt(), 2);
    // The message accepted just before the kill went out again: sent twice, never lost.
    EXPECT_EQ(smtpDeliveriesFrom(sender).size(), 3);
}

}  // namespace
