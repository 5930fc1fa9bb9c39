// Received mail through the real cycle: real-world messages delivered to the test POP3 server
// are stored byte for byte as the server holds them, but for the attachments taken out of them.
#include "CycleTest.h"
#include "EmailObject.h"
#include "QtPrinters.h"
#include "ReceivedMessages.h"

#include <QHash>
#include <QSqlQuery>
#include <algorithm>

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

using Files = QList<std::pair<QString, QByteArray>>;

// The attachments of a message that hold anything, by name.
Files attachmentsIn(const QByteArray& message) {
    const std::unique_ptr<EmailObject> e = EmailObject::fromBytes(message);
    Files files;
    for (int i = 0; i < e->numAttachments(); ++i)
        if (!e->attachmentData(i).isEmpty())
            files.append({e->attachmentFileName(i), e->attachmentData(i)});
    std::sort(files.begin(), files.end());
    return files;
}

struct Stored {
    QByteArray source;
    Files rows;  // its attachment rows
};

TEST_F(SendReceiveCycle, EachMessageIsStoredAsTheServerHeldIt) {
    Pop3Mailbox box;
    const QStringList names = receivedFixtureNames();
    ASSERT_GE(names.size(), 10);
    for (const QString& name : names)
        box.drop(onTheWire(receivedFixtureBytes(name)));
    AddPop3(box, true);  // a copy stays, so what the server holds can be read back
    EXPECT_TRUE(RunCycle());
    ASSERT_EQ(CountIn(1), names.size());

    QHash<QString, Stored> stored;  // by subject
    QSqlQuery q(root.db());
    ASSERT_TRUE(q.exec(QStringLiteral("select m.Subject, m.Mail, a.FileName, a.Data from Mail m "
                                      "left join Attachements a on a.UID = m.UID")));
    while (q.next()) {
        Stored& s = stored[q.value(0).toString()];
        s.source = q.value(1).toByteArray();
        if (!q.value(2).isNull())
            s.rows.append({q.value(2).toString(), q.value(3).toByteArray()});
    }
    ASSERT_EQ(stored.size(), names.size()) << "the fixtures' subjects differ";

    Pop3Session session(SessionSettings(box));
    int compared = 0;
    for (const Pop3Message& m : session.messages()) {
        const QByteArray held = session.retrieve(m.uidl);
        const QString subject = EmailObject::fromBytes(held)->subject();
        SCOPED_TRACE(subject.toStdString());
        ASSERT_TRUE(stored.contains(subject));
        const Stored& kept = stored[subject];
        if (kept.rows.isEmpty()) {
            EXPECT_EQ(kept.source, held);
        } else {
            EXPECT_LT(kept.source.size(), held.size());
            EXPECT_TRUE(linesKeptInOrder(kept.source, held)) << kept.source.toStdString();
        }
        // Each attachment is stored once: as a row, cut out of the message, or left in it.
        Files once = kept.rows + attachmentsIn(kept.source);
        std::sort(once.begin(), once.end());
        EXPECT_EQ(once, attachmentsIn(held));
        ++compared;
    }
    EXPECT_EQ(compared, names.size());
}

}  // namespace
