// An SMTP session against the real aiosmtpd server: the envelope, the bytes as sent, login only
// when asked, progress, refusals reported as failures, a server that never confirms, a busy session.
#include "MailNetTest.h"
#include "SmtpSession.h"

#include <QElapsedTimer>
#include <QSet>

namespace {
class SmtpSessionModes : public MailNetTest, public ::testing::WithParamInterface<SmtpMode> {};

QByteArray messageWithCc(const QString& subject) {
    // What the mail component hands over: To and Cc in the header, Bcc only in the envelope.
    return "From: " + subject.toUtf8() + "@example.org\r\nTo: to@example.org\r\nCc: cc@example.org\r\nSubject: " +
           subject.toUtf8() + "\r\n\r\nHello.\r\n.Dotted line\r\n..two dots\r\n";
}
}  // namespace

TEST_P(SmtpSessionModes, SendReachesToCcAndBccWithTheBytesAsSent) {
    const QString from = uniqueTestName("sender") + "@example.org";
    const QByteArray bytes = messageWithCc("copies");
    SmtpSession session(smtpSettings(GetParam(), true));
    session.send(from, {"to@example.org", "cc@example.org", "bcc@example.org", "TO@example.org"}, bytes);

    const QList<SmtpDelivery> got = smtpDeliveriesFrom(from);
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(QSet<QString>(got[0].recipients.begin(), got[0].recipients.end()),
              (QSet<QString>{"to@example.org", "cc@example.org", "bcc@example.org"}))
        << "every recipient once";
    EXPECT_EQ(got[0].data, bytes);
    EXPECT_FALSE(got[0].data.contains("bcc@example.org"));
    EXPECT_EQ(got[0].authUser, servers().smtpUser);
    EXPECT_EQ(got[0].tls, GetParam() != SmtpMode::Plain);
}

INSTANTIATE_TEST_SUITE_P(Tls, SmtpSessionModes,
                         ::testing::Values(SmtpMode::Plain, SmtpMode::StartTls, SmtpMode::Implicit),
                         [](const auto& info) { return std::string(modeName(info.param)); });

class SmtpSessionTest : public MailNetTest {};

TEST_F(SmtpSessionTest, LogsInOnlyWhenAskedAndSendsSeveralMessagesOnOneSession) {
    const QString from = uniqueTestName("anon") + "@example.org";
    SmtpSession session(smtpSettings(SmtpMode::StartTls, false));
    session.send(from, {"x@example.org"}, messageWithCc("one"));
    session.send(from, {"y@example.org"}, messageWithCc("two"));
    const QList<SmtpDelivery> got = smtpDeliveriesFrom(from);
    ASSERT_EQ(got.size(), 2);
    for (const SmtpDelivery& d : got)
        EXPECT_TRUE(d.authUser.isEmpty());
}

TEST_F(SmtpSessionTest, ProgressRisesToHundred) {
    const QString from = uniqueTestName("progress") + "@example.org";
    QByteArray big = messageWithCc("big");
    for (int i = 0; i < 40000; ++i)
        big += "Some more text to make the message large enough for several progress steps.\r\n";
    SmtpSession session(smtpSettings(SmtpMode::Plain, false));
    QList<int> seen;
    session.setProgressHandler([&](int p) { seen.append(p); });
    session.send(from, {"to@example.org"}, big);
    ASSERT_GE(seen.size(), 2);
    EXPECT_EQ(seen.last(), 100);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    ASSERT_EQ(smtpDeliveriesFrom(from).size(), 1);
    EXPECT_EQ(smtpDeliveriesFrom(from)[0].data, big);
}

TEST_F(SmtpSessionTest, ARefusalIsAFailedSend) {
    struct Case {
        const char* what;
        QStringList recipients;
        QByteArray message;
        const char* refusal;  // what the server said, as the error quotes it
    };
    const QList<Case> cases = {
        {"one refused recipient among good ones", {"to@example.org", "nobody@reject.test"}, messageWithCc("r1"),
         "550 5.1.1 No such user here"},
        {"message refused at the end of DATA", {"to@example.org"}, "X-Test-Reject: yes\r\nSubject: no\r\n\r\nNo.\r\n",
         "554 5.6.0 Message refused"},
    };
    for (const Case& c : cases) {
        const QString from = uniqueTestName("refused") + "@example.org";
        SmtpSession session(smtpSettings(SmtpMode::Plain, false));
        try {
            session.send(from, c.recipients, c.message);
            ADD_FAILURE() << c.what << ": taken";
        } catch (const ProtocolError& e) {
            EXPECT_EQ(e.kind(), ProtocolError::ServerRefused) << c.what;
            // The refusal itself, not the good-bye that followed it.
            EXPECT_EQ(e.text(), QStringLiteral("The mail server %1:%2 answered: %3")
                                    .arg(servers().host)
                                    .arg(servers().smtp)
                                    .arg(QLatin1String(c.refusal)));
        }
        EXPECT_TRUE(smtpDeliveriesFrom(from).isEmpty()) << c.what;
        // The session goes on with the next message of the outbox.
        const QString next = uniqueTestName("next") + "@example.org";
        session.send(next, {"to@example.org"}, messageWithCc("next"));
        EXPECT_EQ(smtpDeliveriesFrom(next).size(), 1) << c.what;
    }
}

// A server that took the whole message and then never confirms it (silent, or with a reply whose
// lines never end) is given up within the stall time, and the error says what happened: it may
// deliver the message all the same. Neither libcurl's words nor a positive reply are shown.
TEST_F(SmtpSessionTest, AMessageTakenButNeverConfirmedSaysSoInTime) {
    for (const char* answer : {"never", "endless"}) {
        SCOPED_TRACE(answer);
        const QString from = uniqueTestName("unconfirmed") + "@example.org";
        MailServerSettings settings = smtpSettings(SmtpMode::Plain, false);
        settings.stallSeconds = 2;
        SmtpSession session(settings);
        QElapsedTimer timer;
        timer.start();
        try {
            session.send(from, {"to@example.org"},
                         "X-Test-Answer: " + QByteArray(answer) + "\r\nSubject: unconfirmed\r\n\r\nHello.\r\n");
            ADD_FAILURE() << "taken for sent";
        } catch (const ProtocolError& e) {
            EXPECT_EQ(e.kind(), ProtocolError::NotConfirmed);
            EXPECT_EQ(e.text(), QStringLiteral("The mail server %1:%2 took the message but did not confirm it, so it "
                                               "may arrive twice.")
                                    .arg(servers().host)
                                    .arg(servers().smtp));
        }
        EXPECT_LT(timer.elapsed(), 15000);
        EXPECT_EQ(smtpDeliveriesFrom(from).size(), 1) << "the server has it";
    }
}

TEST_F(SmtpSessionTest, AddressesThatCouldInjectCommandsAreRefusedBeforeSending) {
    const QString from = uniqueTestName("inject") + "@example.org";
    SmtpSession session(smtpSettings(SmtpMode::Plain, false));
    for (const QString& bad : {QString("a@example.org>\r\nRCPT TO:<evil@example.org"), QString("two words@example.org"),
                               QString(""), QString("no-at-sign")}) {
        EXPECT_EQ(raisedKind([&] { session.send(from, {bad}, messageWithCc("x")); }), ProtocolError::BadSettings)
            << bad.toStdString();
    }
    EXPECT_EQ(raisedKind([&] { session.send(from, {}, messageWithCc("x")); }), ProtocolError::BadSettings);
    EXPECT_TRUE(smtpDeliveriesFrom(from).isEmpty());
    session.send(from, {"fine@example.org"}, messageWithCc("after"));
    EXPECT_EQ(smtpDeliveriesFrom(from).size(), 1);
}

TEST_F(SmtpSessionTest, BusySessionRefusesASecondTransferAndCancelStopsTheSend) {
    const QString from = uniqueTestName("busy") + "@example.org";
    QByteArray big = messageWithCc("busy");
    for (int i = 0; i < 40000; ++i)
        big += "Filler text for a transfer that takes a few progress steps to go out.\r\n";
    SmtpSession session(smtpSettings(SmtpMode::Plain, false));
    QList<ProtocolError::Kind> refused;
    session.setProgressHandler([&](int percent) {
        if (percent < 100 && refused.isEmpty()) {
            refused.append(raisedKind([&] { session.send(from, {"x@example.org"}, "Subject: 2\r\n\r\n"); }));
            refused.append(raisedKind([&] { session.testLogin(); }));
            session.cancel();
        }
    });
    EXPECT_EQ(raisedKind([&] { session.send(from, {"to@example.org"}, big); }), ProtocolError::Cancelled);
    EXPECT_EQ(refused, (QList<ProtocolError::Kind>{ProtocolError::Busy, ProtocolError::Busy}));
    EXPECT_TRUE(smtpDeliveriesFrom(from).isEmpty());
}
