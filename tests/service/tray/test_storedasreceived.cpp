// Received mail through the real cycle: real-world messages delivered to the test POP3 server
// are stored byte for byte as the server holds them, but for the attachments taken out of them.
#include "CycleTest.h"
#include "EmailObject.h"
#include "ReceivedMessages.h"

#include <QHash>
#include <QSqlQuery>

namespace {

// As a message travels: every line ends with CR LF.
QByteArray onTheWire(QByteArray bytes) {
    QByteArray out;
    out.reserve(bytes.size() + bytes.size() / 32);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r'))
            out += '\r';
        out += bytes[i];
    }
    return out;
}

bool takesAttachmentsOut(const QByteArray& message) {
    const std::unique_ptr<EmailObject> e = EmailObject::fromBytes(message);
    for (int i = 0; i < e->numAttachments(); ++i)
        if (!e->attachmentData(i).isEmpty())
            return true;
    return false;
}

TEST_F(SendReceiveCycle, EachMessageIsStoredAsTheServerHeldIt) {
    Pop3Mailbox box;
    const QStringList names = receivedFixtureNames();
    ASSERT_GE(names.size(), 10);
    for (const QString& name : names)
        box.drop(onTheWire(receivedFixtureBytes(name)));
    AddPop3(box, true);  // a copy stays, so what the server holds can be read back
    EXPECT_TRUE(RunCycle());
    ASSERT_EQ(CountIn(1), names.size());

    QHash<QString, QByteArray> stored;  // by subject
    QSqlQuery q(root.db());
    ASSERT_TRUE(q.exec(QStringLiteral("select Subject, Mail from Mail")));
    while (q.next())
        stored.insert(q.value(0).toString(), q.value(1).toByteArray());
    ASSERT_EQ(stored.size(), names.size()) << "the fixtures' subjects differ";

    Pop3Session session(SessionSettings(box));
    int compared = 0;
    for (const Pop3Message& m : session.messages()) {
        const QByteArray held = session.retrieve(m.uidl);
        const QString subject = EmailObject::fromBytes(held)->subject();
        SCOPED_TRACE(subject.toStdString());
        ASSERT_TRUE(stored.contains(subject));
        const QByteArray& kept = stored[subject];
        if (takesAttachmentsOut(held)) {
            EXPECT_LT(kept.size(), held.size());
            EXPECT_TRUE(linesKeptInOrder(kept, held)) << kept.toStdString();
        } else {
            EXPECT_EQ(kept, held);
        }
        ++compared;
    }
    EXPECT_EQ(compared, names.size());
}

}  // namespace
