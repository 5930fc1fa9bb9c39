// A POP3 session against the real dovecot server: listing, downloads, deletes that take effect
// at the session's end, progress, a busy session, cancel.
#include "MailNetTest.h"
#include "Pop3Session.h"

#include <QSet>
#include <future>

namespace {
QSet<QString> uidlsOf(const QList<Pop3Message>& list) {
    QSet<QString> out;
    for (const Pop3Message& m : list)
        out.insert(m.uidl);
    return out;
}

class Pop3SessionModes : public MailNetTest, public ::testing::WithParamInterface<Pop3Mode> {};
}  // namespace

// List, fetch every message, delete one, and list again in a new session; the session runs on
// a worker thread as the receiving cycle does.
TEST_P(Pop3SessionModes, ListFetchDeleteThenListAgain) {
    Pop3Mailbox box;
    const QByteArray a = testMessage("first", "uidl-a"), b = testMessage("second", "uidl-b"),
                     c = testMessage("third", "uidl-c", 50);
    for (const QByteArray& m : {a, b, c})
        box.drop(m);
    const MailServerSettings settings = pop3Settings(box, GetParam());

    auto firstSession = std::async(std::launch::async, [&] {
        Pop3Session session(settings);
        const QList<Pop3Message> list = session.messages();
        QHash<QString, QByteArray> fetched;
        for (const Pop3Message& m : list) {
            EXPECT_GT(m.number, 0);
            EXPECT_EQ(m.size, (m.uidl == "uidl-c" ? c : m.uidl == "uidl-b" ? b : a).size());
            fetched.insert(m.uidl, session.retrieve(m.uidl));
        }
        EXPECT_TRUE(session.remove("uidl-b"));
        return std::make_pair(list, fetched);
    });
    const auto [list, fetched] = firstSession.get();
    EXPECT_EQ(uidlsOf(list), (QSet<QString>{"uidl-a", "uidl-b", "uidl-c"}));
    EXPECT_EQ(fetched.value("uidl-a"), a);
    EXPECT_EQ(fetched.value("uidl-b"), b);
    EXPECT_EQ(fetched.value("uidl-c"), c);
    EXPECT_EQ(box.count(), 2);

    Pop3Session again(settings);
    EXPECT_EQ(uidlsOf(again.messages()), (QSet<QString>{"uidl-a", "uidl-c"}));
    EXPECT_EQ(again.retrieve("uidl-c"), c);
}

INSTANTIATE_TEST_SUITE_P(Tls, Pop3SessionModes,
                         ::testing::Values(Pop3Mode::Plain, Pop3Mode::StartTls, Pop3Mode::Implicit),
                         [](const auto& info) { return std::string(modeName(info.param)); });

class Pop3SessionTest : public MailNetTest {};

TEST_F(Pop3SessionTest, DeletesTakeEffectOnlyWhenTheSessionEnds) {
    Pop3Mailbox box;
    box.drop(testMessage("one", "u1"));
    box.drop(testMessage("two", "u2"));
    {
        Pop3Session session(pop3Settings(box, Pop3Mode::StartTls));
        session.messages();
        EXPECT_TRUE(session.remove("u1"));
        EXPECT_FALSE(session.remove("u1")) << "a message already deleted is no longer there";
        EXPECT_EQ(raisedKind([&] { session.retrieve("u1"); }), ProtocolError::NotOnServer);
        EXPECT_EQ(box.count(), 2) << "nothing is deleted before QUIT";
    }
    EXPECT_EQ(box.count(), 1);
}

// The next download is asked for while one is read; a delete or the session's end reads its
// answer first, and asking for another message instead drops it.
TEST_F(Pop3SessionTest, DownloadsAskedForAheadInterleaveWithOtherCommands) {
    Pop3Mailbox box;
    const QByteArray a = testMessage("a", "ua"), b = testMessage("b", "ub"), c = testMessage("c", "uc", 300),
                     d = testMessage("d", "ud");
    for (const QByteArray& m : {a, b, c, d})
        box.drop(m);
    {
        Pop3Session session(pop3Settings(box, Pop3Mode::Plain));
        ASSERT_EQ(session.messages().size(), 4);
        EXPECT_EQ(session.retrieve("ua", "ub"), a);
        EXPECT_EQ(session.remove(QStringList{"ua"}), 1);
        EXPECT_EQ(session.retrieve("ub", "uc"), b);
        EXPECT_EQ(session.retrieve("ud"), d);
        EXPECT_EQ(session.retrieve("uc", "ud"), c);
        EXPECT_EQ(session.retrieve("ub", "never-there"), b) << "asked for again";
        EXPECT_EQ(session.retrieve("ub", "ud"), b);
        EXPECT_EQ(session.reconnects(), 0);
        session.quit();
    }
    EXPECT_EQ(box.count(), 3);
    Pop3Session again(pop3Settings(box, Pop3Mode::Plain));
    EXPECT_EQ(again.retrieve("ud", "ub"), d);
    EXPECT_EQ(again.retrieve("ub"), b);
}

TEST_F(Pop3SessionTest, KeepOnServerLeavesEveryMessage) {
    Pop3Mailbox box;
    box.drop(testMessage("kept", "k1"));
    box.drop(testMessage("kept too", "k2"));
    for (int round = 0; round < 2; ++round) {
        Pop3Session session(pop3Settings(box, Pop3Mode::Plain));
        const QList<Pop3Message> list = session.messages();
        ASSERT_EQ(list.size(), 2);
        for (const Pop3Message& m : list)
            EXPECT_FALSE(session.retrieve(m.uidl).isEmpty());
    }
    EXPECT_EQ(box.count(), 2);
}

TEST_F(Pop3SessionTest, UnknownUidlIsNotOnServer) {
    Pop3Mailbox box;
    box.drop(testMessage("only", "only-1"));
    Pop3Session session(pop3Settings(box, Pop3Mode::Plain));
    EXPECT_EQ(raisedKind([&] { session.retrieve("never-there"); }), ProtocolError::NotOnServer);
    EXPECT_FALSE(session.remove("never-there"));
    EXPECT_EQ(session.retrieve("only-1"), testMessage("only", "only-1"));
}

TEST_F(Pop3SessionTest, ProgressRisesToHundred) {
    Pop3Mailbox box;
    box.drop(testMessage("big", "big-1", 20000));  // about 1.5 MB
    Pop3Session session(pop3Settings(box, Pop3Mode::StartTls));
    QList<int> seen;
    session.setProgressHandler([&](int percent) { seen.append(percent); });
    session.messages();
    EXPECT_TRUE(seen.isEmpty()) << "the listing reports no percent";
    session.retrieve("big-1");
    ASSERT_GE(seen.size(), 3);
    EXPECT_EQ(seen.last(), 100);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_LT(seen.first(), 100);
}

TEST_F(Pop3SessionTest, BusySessionRefusesASecondTransfer) {
    Pop3Mailbox box;
    box.drop(testMessage("busy", "busy-1", 5000));
    box.drop(testMessage("other", "busy-2"));
    Pop3Session session(pop3Settings(box, Pop3Mode::Plain));
    session.messages();
    QList<ProtocolError::Kind> refused;
    session.setProgressHandler([&](int percent) {
        if (percent < 100 && refused.isEmpty()) {
            refused.append(raisedKind([&] { session.retrieve("busy-2"); }));
            refused.append(raisedKind([&] { session.remove("busy-2"); }));
            refused.append(raisedKind([&] { session.messages(); }));
        }
    });
    EXPECT_EQ(session.retrieve("busy-1"), testMessage("busy", "busy-1", 5000)) << "the running transfer goes on";
    EXPECT_EQ(refused, (QList<ProtocolError::Kind>{ProtocolError::Busy, ProtocolError::Busy, ProtocolError::Busy}));
    session.setProgressHandler({});
    EXPECT_EQ(session.retrieve("busy-2"), testMessage("other", "busy-2"));
}

TEST_F(Pop3SessionTest, CancelDuringADownloadStopsIt) {
    Pop3Mailbox box;
    box.drop(testMessage("cancelled", "c-1", 20000));
    {
        Pop3Session session(pop3Settings(box, Pop3Mode::Implicit));
        session.messages();
        int calls = 0;
        session.setProgressHandler([&](int) {
            if (++calls == 1)
                session.cancel();
        });
        EXPECT_EQ(raisedKind([&] { session.retrieve("c-1"); }), ProtocolError::Cancelled);
        EXPECT_EQ(raisedKind([&] { session.messages(); }), ProtocolError::Cancelled) << "a cancelled session stays so";
    }
    EXPECT_EQ(box.count(), 1);
    Pop3Session again(pop3Settings(box, Pop3Mode::Implicit));
    EXPECT_EQ(again.retrieve("c-1"), testMessage("cancelled", "c-1", 20000));
}

TEST_F(Pop3SessionTest, AServerWithoutUidlIsAnErrorNeverNumbers) {
    MailServerSettings s;
    s.host = servers().host;
    s.port = servers().pop3NoUidl;
    s.user = "old";
    s.password = "any";
    Pop3Session session(s);
    EXPECT_EQ(raisedKind([&] { session.messages(); }), ProtocolError::NoUidl);
    EXPECT_EQ(raisedKind([&] { session.retrieve("1"); }), ProtocolError::NoUidl);
    EXPECT_EQ(raisedKind([&] { session.remove("1"); }), ProtocolError::NoUidl);
}
