// A POP3 session against a server that cuts, trickles, stalls or never ends a message (fast, or
// at a steady rate past the size it listed, or of a size it never gave) or a listing, or offers
// no login the account may use: each download fails with its own kind (never as a message), the
// connection goes, and the session carries on with the other messages on a new one.
#include "MailNetTest.h"
#include "Pop3Session.h"

#include <QElapsedTimer>
#include <QFile>

namespace {

class Pop3FaultTest : public MailNetTest {
protected:
    MailServerSettings faulty(int port, int stallSeconds = 2) const {
        MailServerSettings s;
        s.host = servers().host;
        s.port = port;
        s.user = uniqueTestName(QStringLiteral("faults"));
        s.password = QStringLiteral("any");
        s.stallSeconds = stallSeconds;
        s.maxMessageBytes = 1 << 20;
        return s;
    }
};

TEST_F(Pop3FaultTest, AMessageCountsOnlyWhenItsEndLineArrived) {
    struct Case {
        const char* what;
        int port;
        int stallSeconds;
        ProtocolError::Kind kind;
    };
    const Case cases[] = {
        {"closed halfway", servers().pop3Cut, 5, ProtocolError::TransferCut},
        {"sent slowly, then closed", servers().pop3Slow, 5, ProtocolError::TransferCut},
        {"stalled", servers().pop3Stall, 2, ProtocolError::Stalled},
        {"without end", servers().pop3Endless, 5, ProtocolError::TooLarge},
        // Faster than the slow-server rule, but on and on past the size the server listed.
        {"without end at a steady rate", servers().pop3Drip, 5, ProtocolError::TooLarge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const MailServerSettings settings = faulty(c.port, c.stallSeconds);
        {
            Pop3Session session(settings);
            ASSERT_GE(session.messages().size(), 3);
            EXPECT_TRUE(session.retrieve("ok-1").contains("Subject: first whole"));
            EXPECT_TRUE(session.remove("ok-1"));
            QElapsedTimer timer;
            timer.start();
            EXPECT_EQ(raisedKind([&] { session.retrieve("faulty"); }), c.kind);
            EXPECT_LT(timer.elapsed(), 20000);
            // The session goes on, on a new connection, where the lost delete is issued again.
            EXPECT_TRUE(session.retrieve("ok-2").contains("Subject: second whole"));
            EXPECT_EQ(session.reconnects(), 1);
        }
        Pop3Session again(settings);
        QStringList left;
        for (const Pop3Message& m : again.messages())
            left << m.uidl;
        EXPECT_FALSE(left.contains("ok-1")) << "deleted once the session ended";
        EXPECT_TRUE(left.contains("faulty"));
    }
}

// An answer whose size the server never gave (a message listed at 0 or without LIST, a listing)
// has no end to measure against; sent without end at a steady rate, it is still given up within
// the time its limit takes at the rate for such answers, in words that name what it was. The
// session goes on with the other messages, and the message stays on the server.
TEST_F(Pop3FaultTest, AnAnswerOfUnknownSizeEndsInTime) {
    const struct {
        const char* what;
        int port;
        bool listing;
        qint64 bytesPerSecond;  // the rate for answers of unknown size
        ProtocolError::Kind kind;
        const char* says;
    } cases[] = {
        {"a message listed at size 0", servers().pop3ZeroSize, false, 32 << 20, ProtocolError::Stalled,
         "whose size the server did not give, was still coming after 3 seconds, so it was given up."},
        {"a message of a server that lists no sizes", servers().pop3NoList, false, 32 << 20, ProtocolError::Stalled,
         "whose size the server did not give, was still coming after 3 seconds, so it was given up."},
        {"the list of messages", servers().pop3DripUidl, true, 32 << 20, ProtocolError::Stalled,
         "was still sending the list of its messages after 4 seconds, so it was given up."},
        {"the list of sizes", servers().pop3DripList, true, 32 << 20, ProtocolError::Stalled,
         "was still sending the sizes of its messages after 4 seconds, so it was given up."},
        // Fast, but longer than any list of messages: named as the list, with the list's limit.
        {"a list of messages without end at full speed", servers().pop3FloodUidl, true,
         MailServerSettings::DefaultUnsizedBytesPerSecond, ProtocolError::TooLarge,
         "sent the list of its messages longer than 64.0 MB, the limit for such a list, so it was given up."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MailServerSettings settings = faulty(c.port, 2);
        settings.unsizedBytesPerSecond = c.bytesPerSecond;
        const QString server = QStringLiteral("%1:%2").arg(servers().host).arg(c.port);
        Pop3Session session(settings);
        QElapsedTimer timer;
        timer.start();
        try {
            if (c.listing) {
                session.messages();
            } else {
                ASSERT_EQ(session.messages().size(), 3);
                session.retrieve("faulty");
            }
            ADD_FAILURE() << "an answer without end taken whole";
        } catch (const ProtocolError& e) {
            EXPECT_EQ(e.kind(), c.kind);
            EXPECT_TRUE(e.text().contains(server)) << e.text().toStdString();
            EXPECT_TRUE(e.text().endsWith(QLatin1String(c.says))) << e.text().toStdString();
        }
        EXPECT_LT(timer.elapsed(), 20000);
        if (!c.listing) {
            EXPECT_TRUE(session.retrieve("ok-2").contains("Subject: second whole"));
            Pop3Session again(settings);
            QStringList left;
            for (const Pop3Message& m : again.messages())
                left << m.uidl;
            EXPECT_TRUE(left.contains("faulty")) << "still on the server";
        }
    }
}

// A download asked for ahead that is cut, stalls or has no end fails as itself, never as the
// message read before it; the session goes on with the next one on a new connection.
TEST_F(Pop3FaultTest, ADownloadAskedForAheadFailsAsItself) {
    const struct {
        const char* what;
        int port;
        ProtocolError::Kind kind;
    } cases[] = {
        {"closed halfway", servers().pop3Cut, ProtocolError::TransferCut},
        {"stalled", servers().pop3Stall, ProtocolError::Stalled},
        {"without end", servers().pop3Endless, ProtocolError::TooLarge},
        {"no PIPELINING", servers().pop3NoPipelining, ProtocolError::Failed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Pop3Session session(faulty(c.port, 2));
        ASSERT_GE(session.messages().size(), 3);
        EXPECT_TRUE(session.retrieve("ok-1", "faulty").contains("Subject: first whole"));
        if (c.port == servers().pop3NoPipelining) {
            EXPECT_TRUE(session.retrieve("faulty", "ok-2").contains("Subject: the faulty one"));
        } else {
            EXPECT_EQ(raisedKind([&] { session.retrieve("faulty", "ok-2"); }), c.kind);
        }
        EXPECT_TRUE(session.retrieve("ok-2").contains("Subject: second whole"));
        EXPECT_EQ(session.reconnects(), c.port == servers().pop3NoPipelining ? 0 : 1);
    }
}

TEST_F(Pop3FaultTest, AMessageListedLargerThanTheLimitIsNotFetched) {
    MailServerSettings settings = faulty(servers().pop3Endless);
    Pop3Session session(settings);
    session.messages();
    EXPECT_EQ(raisedKind([&] { session.retrieve("big"); }), ProtocolError::TooLarge);
    EXPECT_EQ(session.reconnects(), 0) << "refused from the listing, without a download";
    EXPECT_TRUE(session.retrieve("ok-1").contains("Subject: first whole"));

    settings.maxMessageBytes = 0;  // no limit
    Pop3Session unlimited(settings);
    EXPECT_GT(unlimited.retrieve("big").size(), 3000000);
}

TEST_F(Pop3FaultTest, AGreetingWithoutEndIsNoValidGreeting) {
    Pop3Session session(faulty(servers().pop3EndlessGreeting));
    try {
        session.testLogin();
        ADD_FAILURE() << "a login without a greeting";
    } catch (const ProtocolError& e) {
        EXPECT_EQ(e.text(), QStringLiteral("The mail server %1:%2 sent no valid greeting.")
                                .arg(servers().host)
                                .arg(servers().pop3EndlessGreeting));
    }
}

TEST_F(Pop3FaultTest, NoLoginTheAccountMayUseIsNoRefusedPassword) {
    Pop3Session session(faulty(servers().pop3PlainOnly));
    EXPECT_EQ(raisedKind([&] { session.testLogin(); }), ProtocolError::NoSecureLogin);
}

// Deletes go out together only to a server that announced it takes commands ahead of their
// answers; either way each is carried out at QUIT, and a message deleted already is not asked for.
TEST_F(Pop3FaultTest, DeletesGoOutTogetherOnlyWhereTheServerTakesThem) {
    auto aheadLines = [&](const QByteArray& mode) {
        QFile log(servers().faultyLog);
        return log.open(QIODevice::ReadOnly) ? int(log.readAll().count(mode + " AHEAD\n")) : 0;
    };
    for (const auto& [port, mode] : {std::pair{servers().pop3Cut, QByteArray("cut")},
                                     std::pair{servers().pop3NoPipelining, QByteArray("nopipe")}}) {
        const MailServerSettings settings = faulty(port);
        const int aheadBefore = aheadLines(mode);
        {
            Pop3Session session(settings);
            QStringList uidls;
            for (const Pop3Message& m : session.messages())
                uidls << m.uidl;
            ASSERT_EQ(uidls.size(), 3) << mode.constData();
            EXPECT_EQ(session.remove(uidls + QStringList{QStringLiteral("never-there")}), 3) << mode.constData();
            EXPECT_EQ(session.remove(uidls), 0) << mode.constData();
            session.quit();
        }
        Pop3Session again(settings);
        EXPECT_TRUE(again.messages().isEmpty()) << mode.constData();
        if (mode == "cut")
            EXPECT_GE(aheadLines(mode) - aheadBefore, 2) << "three deletes in one go";
        else
            EXPECT_EQ(aheadLines(mode) - aheadBefore, 0) << "nothing sent ahead without PIPELINING";
    }
}

}  // namespace
