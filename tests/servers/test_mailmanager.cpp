// The mail manager over the real servers: the tests answer true/false, a session's UIDL list,
// fetches and deletes agree and take effect at its end, and an e-mail object goes out whole.
#include "MailComponent.h"
#include "MailManager.h"
#include "MailNet.h"
#include "MailNetTest.h"

#include <QSet>

// Pairs the shared server settings with the mail manager's own properties.
class MailManagerTest : public MailNetTest {
protected:
    void SetUp() override {
        // The base SetUp runs first so NUVIX_CA_FILE is set before the mail libraries are
        // initialised.
        MailNetTest::SetUp();
        MailComponentInit();
        MailNetInit();
    }
    // Copies the POP3 settings onto the manager's public properties, because the manager is
    // configured field by field.
    void usePop(MailManager& m, const Pop3Mailbox& box, Pop3Mode mode) const {
        const MailServerSettings s = pop3Settings(box, mode);
        m.MailHost = s.host;
        m.MailPort = s.port;
        m.PopUsername = s.user;
        m.PopPassword = s.password;
        m.PopSsl = s.ssl;
        m.ImplicitTlsPort = s.implicitTlsPort;
    }
};

TEST_F(MailManagerTest, VerifyAnswersTrueOrFalse) {
    Pop3Mailbox box;
    MailManager m;
    usePop(m, box, Pop3Mode::StartTls);
    EXPECT_TRUE(m.VerifyPopConnection());
    EXPECT_TRUE(m.VerifyPopLogin());
    m.PopPassword = "wrong";
    // A wrong password breaks only the login check; the connection check still succeeds because
    // the server answers.
    EXPECT_TRUE(m.VerifyPopConnection());  // the server is there
    EXPECT_FALSE(m.VerifyPopLogin());
    EXPECT_FALSE(m.LastErrorText().isEmpty());
    // With no listener on the port, even the connection check answers false.
    m.MailPort = closedPort();
    EXPECT_FALSE(m.VerifyPopConnection());

    const MailServerSettings smtp = smtpSettings(SmtpMode::StartTls, true);
    m.SmtpHost = smtp.host;
    m.SmtpPort = smtp.port;
    m.SmtpSsl = smtp.ssl;
    m.SmtpAuthenticate = true;
    m.SmtpUsername = smtp.user;
    m.SmtpPassword = smtp.password;
    EXPECT_TRUE(m.VerifySmtpConnection());
    EXPECT_TRUE(m.VerifySmtpLogin());
    m.SmtpPassword = "wrong";
    EXPECT_TRUE(m.VerifySmtpConnection());
    EXPECT_FALSE(m.VerifySmtpLogin());
}

TEST_F(MailManagerTest, FetchDeleteAndProgressInOneSession) {
    Pop3Mailbox box;
    box.drop(testMessage("one", "uid-1"));
    box.drop(testMessage("two", "uid-2", 400));
    MailManager m;
    usePop(m, box, Pop3Mode::Implicit);
    int last = -1;
    // Each progress callback overwrites last, so the check at 503 sees only the final value
    // reported.
    m.OnReadPercentDone = [&](int p) { last = p; };
    const QStringList uidls = m.GetUidls();
    EXPECT_EQ(QSet<QString>(uidls.begin(), uidls.end()), (QSet<QString>{"uid-1", "uid-2"}));
    const auto mail = m.FetchByUidl("uid-2");
    EXPECT_EQ(mail->subject(), "two");
    EXPECT_EQ(mail->uidl(), "uid-2");
    EXPECT_EQ(last, 100);
    EXPECT_TRUE(m.DeleteEmail(*mail));
    // POP3 carries out deletes only when the session ends, so both messages are still in the
    // Maildir.
    EXPECT_EQ(box.count(), 2);  // not before the session ends
    m.CloseSession();
    EXPECT_EQ(box.count(), 1);
}

TEST_F(MailManagerTest, SendsAnEmailObjectToEveryRecipient) {
    // A unique sender keeps deliveries from other tests and runs out of smtpDeliveriesFrom.
    const QString sender = uniqueTestName("mgr") + "@example.org";
    auto mail = NewEmail();
    mail->setFrom("Sender <" + sender + ">");
    mail->addTo("To", "to@example.org");
    mail->addBcc("Hidden", "hidden@example.org");
    mail->setSubject("sent by the manager");
    mail->setPlainTextBody("body\n");
    MailManager m;
    const MailServerSettings smtp = smtpSettings(SmtpMode::Plain, false);
    m.SmtpHost = smtp.host;
    m.SmtpPort = smtp.port;
    int last = -1;
    m.OnSendPercentDone = [&](int p) { last = p; };
    m.SendEmail(*mail);
    const QList<SmtpDelivery> got = smtpDeliveriesFrom(sender);
    ASSERT_EQ(got.size(), 1);
    // Two envelope recipients means the Bcc address was delivered to, yet the check below shows it
    // is absent from the message text.
    EXPECT_EQ(got[0].recipients.size(), 2);
    EXPECT_FALSE(got[0].data.contains("hidden@example.org"));
    EXPECT_EQ(last, 100);
}
