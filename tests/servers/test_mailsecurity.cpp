// Logins and TLS against the real servers: certificates are verified, an account that asks for
// TLS never goes without it, and no password crosses an unencrypted connection in the clear.
#include "MailNetTest.h"
#include "Pop3Session.h"
#include "SmtpSession.h"


// Reuses the shared setup; each test changes settings or the CA to provoke one outcome.
class MailSecurityTest : public MailNetTest {};

TEST_F(MailSecurityTest, RefusedConnectionsRaiseTheirKind) {
    Pop3Mailbox box;
    box.drop(testMessage("secret", "s1"));
    struct Case {
        const char* what;
        std::function<void(MailServerSettings&)> change;
        bool otherCa;
        ProtocolError::Kind kind;
    };
    // Each case changes the StartTls settings in one way, optionally trusts the unrelated CA, and
    // names the ProtocolError kind that messages() must raise.
    const QList<Case> cases = {
        {"wrong password, plain", [](MailServerSettings& s) { s.password += "x"; s.ssl = false; s.port = TestServers::get().pop3; s.implicitTlsPort = false; }, false, ProtocolError::LoginRefused},
        {"wrong password, STARTTLS", [](MailServerSettings& s) { s.password = "wrong"; }, false, ProtocolError::LoginRefused},
        {"certificate from another CA, STARTTLS", [](MailServerSettings&) {}, true, ProtocolError::CertificateRefused},
        {"certificate from another CA, implicit TLS",
         [](MailServerSettings& s) { s.port = TestServers::get().pop3s; s.implicitTlsPort = true; }, true,
         ProtocolError::CertificateRefused},
        {"certificate for another host name",
         [](MailServerSettings& s) { s.host = "localhost"; s.port = TestServers::get().pop3s; s.implicitTlsPort = true; },
         false, ProtocolError::CertificateRefused},
        {"TLS required, server offers no STARTTLS",
         [](MailServerSettings& s) { s.host = TestServers::get().hostNoTls; s.port = TestServers::get().pop3NoTls; }, false,
         ProtocolError::TlsNotOffered},
        {"nothing listening", [](MailServerSettings& s) { s.port = closedPort(); }, false, ProtocolError::Unreachable},
    };
    for (const Case& c : cases) {
        // Every case starts from fresh StartTls settings, so no change carries over into the next
        // case.
        MailServerSettings s = pop3Settings(box, Pop3Mode::StartTls);
        c.change(s);
        // The CA is set for every case, so a case that trusts the other CA does not leak into the
        // next one.
        useCaFile(c.otherCa ? servers().otherCaFile : servers().caFile);
        Pop3Session session(s);
        EXPECT_EQ(raisedKind([&] { session.messages(); }), c.kind) << c.what;
    }
    // The test CA is restored before checking that the mailbox is untouched and still accepts a
    // correct login.
    useCaFile(servers().caFile);
    // The count is still 1, so none of the refused sessions deleted the message.
    EXPECT_EQ(box.count(), 1);
    Pop3Session good(pop3Settings(box, Pop3Mode::StartTls));
    good.testLogin();
}

TEST_F(MailSecurityTest, SmtpRefusalsRaiseTheirKind) {
    struct Case {
        const char* what;
        SmtpMode mode;
        std::function<void(MailServerSettings&)> change;
        bool otherCa;
        ProtocolError::Kind kind;
    };
    const QList<Case> cases = {
        {"wrong password", SmtpMode::StartTls, [](MailServerSettings& s) { s.password = "wrong"; }, false,
         ProtocolError::LoginRefused},
        {"TLS required, server offers no STARTTLS", SmtpMode::Plain, [](MailServerSettings& s) { s.ssl = true; }, false,
         ProtocolError::TlsNotOffered},
        {"certificate from another CA", SmtpMode::Implicit, [](MailServerSettings&) {}, true,
         ProtocolError::CertificateRefused},
    };
    for (const Case& c : cases) {
        MailServerSettings s = smtpSettings(c.mode, true);
        c.change(s);
        useCaFile(c.otherCa ? servers().otherCaFile : servers().caFile);
        // A fresh sender for each case lets the check at 668 see only what this case might have
        // delivered.
        const QString from = uniqueTestName("refused") + "@example.org";
        SmtpSession session(s);
        EXPECT_EQ(raisedKind([&] { session.testLogin(); }), c.kind) << c.what;
        // send must fail with the same kind as testLogin, and nothing may reach the spool.
        EXPECT_EQ(raisedKind([&] { session.send(from, {"to@example.org"}, "Subject: x\r\n\r\nx\r\n"); }), c.kind) << c.what;
        EXPECT_TRUE(smtpDeliveriesFrom(from).isEmpty()) << c.what;
    }
}

TEST_F(MailSecurityTest, WithoutTlsOnlyChallengeResponseLogsIn) {
    Pop3Mailbox box;
    box.drop(testMessage("cram", "cram-1"));
    Pop3Session pop3(pop3Settings(box, Pop3Mode::Plain));
    pop3.testLogin();
    const QStringList log = box.loginLines();
    ASSERT_FALSE(log.isEmpty());
    // Without TLS, the POP3 login the server logged must be CRAM-MD5, so no clear-text password
    // was sent.
    EXPECT_TRUE(log.first().contains("method=CRAM-MD5")) << log.first().toStdString();

    const QString from = uniqueTestName("cram") + "@example.org";
    SmtpSession smtp(smtpSettings(SmtpMode::Plain, true));
    smtp.send(from, {"to@example.org"}, "Subject: cram\r\n\r\nx\r\n");
    ASSERT_EQ(smtpDeliveriesFrom(from).size(), 1);
    // Over plain SMTP with login, the server recorded CRAM-MD5 as the mechanism and the fixture's
    // user as the authenticated user.
    EXPECT_EQ(smtpDeliveriesFrom(from)[0].mechanism, "CRAM-MD5");
    EXPECT_EQ(smtpDeliveriesFrom(from)[0].authUser, servers().smtpUser);
}

TEST_F(MailSecurityTest, SecurePasswordUsesChallengeResponseOverTlsToo) {
    Pop3Mailbox box;
    MailServerSettings s = pop3Settings(box, Pop3Mode::StartTls);
    // securePassword asks for challenge-response even though STARTTLS already encrypts the
    // connection.
    s.securePassword = true;
    Pop3Session session(s);
    session.testLogin();
    const QStringList log = box.loginLines();
    ASSERT_FALSE(log.isEmpty());
    EXPECT_TRUE(log.first().contains("method=CRAM-MD5")) << log.first().toStdString();
}

TEST_F(MailSecurityTest, ApopIsTheSecondChallengeResponseAttempt) {
    MailServerSettings s;
    s.host = servers().host;
    s.port = servers().pop3Apop;
    s.user = servers().apopUser;
    s.password = servers().apopPassword;
    {
        Pop3Session session(s);  // offers no CRAM-MD5: the second attempt logs in with APOP
        ASSERT_EQ(session.messages().size(), 1);
        // The expected bytes are the exact message the legacy server serves.
        EXPECT_EQ(session.retrieve("legacy-1"), "Subject: from an old server\r\n\r\nHello.\r\n");
    }
    s.password = "wrong";
    Pop3Session refused(s);
    // With the wrong password, APOP also fails and raises LoginRefused.
    EXPECT_EQ(raisedKind([&] { refused.testLogin(); }), ProtocolError::LoginRefused);
}
