// The e-mail object and the sessions together: a message built by the mail component goes out
// over SMTP with its Bcc only in the envelope, and comes back over POP3 as it was written.
#include "MailComponent.h"
#include "MailNet.h"
#include "MailNetTest.h"
#include "Pop3Session.h"
#include "SmtpSession.h"

#include <QSet>

class MailRoundTripTest : public MailNetTest {
protected:
    // The base SetUp runs before the component and network libraries are initialised, so the test
    // CA is already in place.
    void SetUp() override {
        MailNetTest::SetUp();
        MailComponentInit();
        MailNetInit();
    }
};

TEST_F(MailRoundTripTest, BccGoesOnlyIntoTheEnvelope) {
    // The unique sender makes smtpDeliveriesFrom return only this test's message.
    const QString sender = uniqueTestName("bcc") + "@example.org";
    auto mail = NewEmail();
    // The quoted display name with a comma, the non-ASCII names and the subject exercise header
    // quoting and encoding on the way out and back.
    mail->setFrom("\"Sender, Test\" <" + sender + ">");
    mail->addTo("Smith, John", "john@example.org");
    mail->addCc("Zoë Ünal", "zoe@example.org");
    mail->addBcc("Hidden Reader", "hidden@example.org");
    mail->setSubject("Grüße, with copies");
    // The line ".a line with a dot" has to come through SMTP dot-stuffing unchanged, which the
    // byte comparison at 569 checks.
    mail->setPlainTextBody("Hello,\n.a line with a dot\nBye.\n");
    const OutgoingMail out = mail->forSending();

    SmtpSession session(smtpSettings(SmtpMode::StartTls, true));
    // Recipients come from forSending, not from the headers, which is how the Bcc reaches the
    // envelope only.
    session.send(out.from, out.recipients, out.bytes);

    const QList<SmtpDelivery> got = smtpDeliveriesFrom(sender);
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(QSet<QString>(got[0].recipients.begin(), got[0].recipients.end()),
              (QSet<QString>{"john@example.org", "zoe@example.org", "hidden@example.org"}));
    // The server stored exactly the bytes that were sent.
    EXPECT_EQ(got[0].data, out.bytes);
    EXPECT_FALSE(got[0].data.contains("hidden@example.org"));
    const auto copy = EmailObject::fromBytes(got[0].data);
    EXPECT_EQ(copy->numBcc(), 0);
    EXPECT_EQ(copy->numTo(), 1);
    EXPECT_EQ(copy->ccAddr(0), "zoe@example.org");
    EXPECT_EQ(copy->subject(), "Grüße, with copies");
    EXPECT_EQ(mail->numBcc(), 1) << "the object itself keeps its Bcc for the sent folder";
}

TEST_F(MailRoundTripTest, AFetchedMessageReadsAsItWasWritten) {
    auto mail = NewEmail();
    mail->setFrom("Tester <tester@example.org>");
    mail->addTo("Alice", "alice@example.org");
    mail->setSubject("Über den Fluss");
    mail->setPlainTextBody("Ein Text.\n");
    mail->addDataAttachment("notes.txt", "some notes\n");
    // The X-UIDL header becomes the UIDL dovecot serves, which is why the message can be retrieved
    // below by "roundtrip-1".
    mail->addHeader("X-UIDL", "roundtrip-1");
    Pop3Mailbox box;
    // toMime output goes straight into the Maildir, with no SMTP step in between.
    box.drop(mail->toMime());

    Pop3Session session(pop3Settings(box, Pop3Mode::Implicit));
    const auto fetched = EmailObject::fromBytes(session.retrieve("roundtrip-1"));
    EXPECT_EQ(fetched->subject(), "Über den Fluss");
    EXPECT_EQ(fetched->uidl(), "roundtrip-1");
    ASSERT_EQ(fetched->numAttachments(), 1);
    EXPECT_EQ(fetched->attachmentData(0), "some notes\n");
}
