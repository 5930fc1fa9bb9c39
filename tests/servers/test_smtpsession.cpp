// An SMTP session against the real aiosmtpd server: the envelope, the bytes as sent, login only
// when asked, progress, refusals reported as failures, a busy session.
#include "MailNetTest.h"
#include "SmtpSession.h"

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
    };
    const QList<Case> cases = {
        {"one refused recipient among good ones", {"to@example.org", "nobody@reject.test"}, messageWithCc("r1")},
        {"message refused at the end of DATA", {"to@example.org"}, "X-Test-Reject: yes\r\nSubject: no\r\n\r\nNo.\r\n"},
    };
    for (const Case& c : cases) {
        const QString from = uniqueTestName("refused") + "@example.org";
        SmtpSession session(smtpSettings(SmtpMode::Plain, false));
        EXPECT_EQ(raisedKind([&] { session.send(from, c.recipients, c.message); }), ProtocolError::ServerRefused)
            << c.what;
        EXPECT_TRUE(smtpDeliveriesFrom(from).isEmpty()) << c.what;
        // The session goes on with the next message of the outbox.
        const QString next = uniqueTestName("next") + "@example.org";
        session.send(next, {"to@example.org"}, messageWithCc("next"));
        EXPECT_EQ(smtpDeliveriesFrom(next).size(), 1) << c.what;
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
