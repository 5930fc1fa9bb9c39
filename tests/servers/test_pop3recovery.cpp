// A message taken away by another client answers with an error, and the session goes on with
// the numbers of its connection. When the server drops the connection (no QUIT: the deletes are
// lost), the session opens a new one, where the messages are numbered anew: it must never use a
// number from the old connection, and still delete exactly what it was asked.
#include "MailNetTest.h"
#include "Pop3Session.h"

class Pop3RecoveryTest : public MailNetTest {};

TEST_F(Pop3RecoveryTest, AMessageTakenAwayMeanwhileIsNotOnServer) {
    Pop3Mailbox box;
    const QByteArray a = testMessage("a", "ra"), b = testMessage("b", "rb"), c = testMessage("c", "rc");
    for (const QByteArray& m : {a, b, c})
        box.drop(m);
    const MailServerSettings settings = pop3Settings(box, Pop3Mode::Plain);

    Pop3Session session(settings);
    ASSERT_EQ(session.messages().size(), 3);
    EXPECT_TRUE(session.remove("ra"));
    {
        // Another client takes "rb" away meanwhile.
        Pop3Session other(settings);
        EXPECT_TRUE(other.remove("rb"));
    }
    // RETR of the expunged message gets -ERR; the session and its numbers go on.
    EXPECT_EQ(raisedKind([&] { session.retrieve("rb"); }), ProtocolError::NotOnServer);
    EXPECT_EQ(session.retrieve("rc"), c);
    EXPECT_FALSE(session.remove("rb"));
    EXPECT_FALSE(session.remove("ra")) << "already deleted in this session";
    EXPECT_TRUE(session.remove("rc"));
    EXPECT_EQ(session.reconnects(), 0);
    session.quit();
    EXPECT_EQ(box.count(), 0);
    (void)b;
}

TEST_F(Pop3RecoveryTest, DeletesOfADroppedConnectionAreIssuedAgain) {
    Pop3Mailbox box;
    const QByteArray a = testMessage("a", "da"), b = testMessage("b", "db");
    box.drop(a);
    box.drop(b);
    {
        Pop3Session session(pop3Settings(box, Pop3Mode::StartTls));
        ASSERT_EQ(session.messages().size(), 2);
        EXPECT_TRUE(session.remove("da"));
        box.kick();  // the server drops the connection: the delete above is lost there
        // Its good-bye is never read as the answer to the next command.
        EXPECT_EQ(session.retrieve("db"), b);
        EXPECT_EQ(session.reconnects(), 1);
        const QList<Pop3Message> left = session.messages();
        ASSERT_EQ(left.size(), 1);
        EXPECT_EQ(left[0].uidl, "db");
    }
    EXPECT_EQ(box.count(), 1) << "the lost delete was issued again on the new connection";
}

TEST_F(Pop3RecoveryTest, ADeleteOnANewConnectionChecksTheNumberFirst) {
    Pop3Mailbox box;
    for (const char* u : {"na", "nb", "nc"})
        box.drop(testMessage(u, u));
    const MailServerSettings settings = pop3Settings(box, Pop3Mode::Implicit);
    {
        Pop3Session session(settings);
        ASSERT_EQ(session.messages().size(), 3);
        {
            Pop3Session other(settings);  // "na" goes: "nc" becomes number 2, "nb" number 1
            EXPECT_TRUE(other.remove("na"));
        }
        box.kick();
        // "nb" was number 2, which now names "nc": the delete must find "nb" by its UIDL.
        EXPECT_TRUE(session.remove("nb"));
        EXPECT_EQ(session.reconnects(), 1);
    }
    Pop3Session after(settings);
    const QList<Pop3Message> left = after.messages();
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left[0].uidl, "nc");
}
