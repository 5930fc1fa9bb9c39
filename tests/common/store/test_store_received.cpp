// Received mail as the store keeps it: the bytes as they came, but for the attachments taken out
// of them; the columns read from Japanese headers and from senders no parser takes. Messages go
// the receive cycle's way (read as bytes, then stored with the rules) into a real store.
#include "EmailObject.h"
#include "MailComponent.h"
#include "QtPrinters.h"
#include "ReceivedMessages.h"
#include "StoreThroughRules.h"
#include "TempRoot.h"
#include "store/DayNumbers.h"

#include <QSqlQuery>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

bool hasControl(const QString& s) {
    return std::any_of(s.begin(), s.end(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
}

class StoreReceived : public ::testing::Test {
protected:
    void SetUp() override { MailComponentInit(); }
    qint64 store(const QByteArray& bytes) {
        const TStoreResult r = StoreThroughRules(receivedMail, ReadReceivedMail(bytes), rules, QStringLiteral("user"), QString());
        EXPECT_TRUE(r.stored);
        return r.mailId;
    }
    QVariant column(const char* name, qint64 id) {
        return env.scalar(QStringLiteral("select %1 from Mail where ID=?").arg(QLatin1String(name)), {id});
    }
    // The message's attachment rows: (file name, bytes), in row order.
    QList<std::pair<QString, QByteArray>> rows(qint64 id) {
        QList<std::pair<QString, QByteArray>> out;
        QSqlQuery q(env.db());
        q.prepare(QStringLiteral("select FileName, Data from Attachements where UID=? order by ID"));
        q.addBindValue(column("UID", id));
        q.exec();
        while (q.next())
            out.append({q.value(0).toString(), q.value(1).toByteArray()});
        return out;
    }
    TempRoot env;
    TReceivedMailStore receivedMail;
    TMailFilterList rules;
};

TEST_F(StoreReceived, EachMessageIsStoredAsItCameButForTheAttachmentsTakenOut) {
    const QStringList names = receivedFixtureNames();
    ASSERT_GE(names.size(), 10);
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const QByteArray bytes = receivedFixtureBytes(name);
        const std::unique_ptr<EmailObject> before = EmailObject::fromBytes(bytes);
        QList<std::pair<QString, QByteArray>> attached;
        for (int i = before->numAttachments() - 1; i >= 0; --i)
            if (!before->attachmentData(i).isEmpty())
                attached.append({before->attachmentFileName(i), before->attachmentData(i)});

        const qint64 id = store(bytes);
        const QByteArray stored = column("Mail", id).toByteArray();
        EXPECT_FALSE(stored.contains("(null)"));
        const QList<std::pair<QString, QByteArray>> takenOut = rows(id);  // last first, as they are stored
        if (takenOut.isEmpty()) {
            EXPECT_EQ(stored, bytes);
        } else {
            EXPECT_LT(stored.size(), bytes.size());
            EXPECT_TRUE(linesKeptInOrder(stored, bytes)) << stored.toStdString();
        }

        // What a reader sees of the stored message is what the message showed when it came.
        const std::unique_ptr<EmailObject> after = EmailObject::fromBytes(stored);
        EXPECT_EQ(after->subject(), before->subject());
        EXPECT_EQ(after->fromName(), before->fromName());
        EXPECT_EQ(after->fromAddress(), before->fromAddress());
        EXPECT_EQ(after->numTo(), before->numTo());
        EXPECT_EQ(after->plainTextBody(), before->plainTextBody());
        EXPECT_EQ(after->htmlBody(), before->htmlBody());
        // Each attachment is stored once: as a row, cut out of the message, or left in it (where
        // it cannot be cut out exactly) without a row.
        QList<std::pair<QString, QByteArray>> kept = takenOut;
        for (int i = after->numAttachments() - 1; i >= 0; --i)
            if (!after->attachmentData(i).isEmpty())
                kept.append({after->attachmentFileName(i), after->attachmentData(i)});
        std::sort(kept.begin(), kept.end());
        std::sort(attached.begin(), attached.end());
        EXPECT_EQ(kept, attached);
    }
}

// A message whose every part is an attachment has no body: its preamble ("This is a multi-part
// message in MIME format.") is no text to show or search.
TEST_F(StoreReceived, APreambleIsNeverTheBody) {
    for (const char* name : {"preamble-attachments-only.eml", "python-msg_44.eml"}) {
        SCOPED_TRACE(name);
        const qint64 id = store(receivedFixtureBytes(QString::fromLatin1(name)));
        EXPECT_EQ(column("FilterMsg", id).toString(), "");
        const std::unique_ptr<EmailObject> shown = EmailObject::fromBytes(column("Mail", id).toByteArray());
        EXPECT_EQ(shown->hasPlainTextBody(), 0);
        EXPECT_EQ(shown->hasHtmlBody(), 0);
        EXPECT_FALSE(shown->toMht().contains("multi-part message")) << shown->toMht().toStdString();
    }
}

TEST_F(StoreReceived, TheLastPartBeforeAClosingBoundaryWithoutLineBreakKeepsItsBytes) {
    const QByteArray bytes = receivedFixtureBytes(QStringLiteral("closing-boundary-without-line-break.eml"));
    const qint64 id = store(bytes);
    EXPECT_EQ(rows(id), (QList<std::pair<QString, QByteArray>>{{"fourteen.bin", "fourteen bytes"}}));
    const qsizetype part = bytes.indexOf("--b1\r\nContent-Type: application/octet-stream");
    const QByteArray expected = bytes.left(part) + "--b1--";
    EXPECT_EQ(column("Mail", id).toByteArray(), expected);
    EXPECT_EQ(column("FilterMsg", id).toString(), "The file is attached.");
}

// Body lines that follow the header without the blank line between them are the body.
TEST_F(StoreReceived, BodyLinesRightAfterTheHeaderAreKeptAndShown) {
    struct Case {
        const char* name;
        const char* firstLine;
        const char* html;  // the HTML body's text, where the message has one
    } cases[] = {{"header-runs-into-body.eml", "Hello, the first line of the body follows the header at once.", nullptr},
                 {"python-msg_35.eml", "counter to RFC 5322, there's no separating newline here", nullptr},
                 {"part-header-runs-into-text.eml", "The plain text follows its part's header at once.",
                  "The HTML follows its part's header at once."}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 id = store(receivedFixtureBytes(QString::fromLatin1(c.name)));
        const QString shownText = QString::fromLatin1(c.html ? c.html : c.firstLine);
        EXPECT_TRUE(column("FilterMsg", id).toString().contains(QString::fromLatin1(c.firstLine)));
        EXPECT_TRUE(column("FilterMsg", id).toString().contains(shownText));
        const std::unique_ptr<EmailObject> shown = EmailObject::fromBytes(column("Mail", id).toByteArray());
        EXPECT_TRUE(shown->plainTextBody().startsWith(QString::fromLatin1(c.firstLine)));
        EXPECT_EQ(shown->htmlBody().contains(shownText), c.html != nullptr);
        EXPECT_EQ(shown->numAttachments(), 0);
        EXPECT_TRUE(EmailObject::fromBytes(shown->toMht())->htmlBody().contains(shownText));
    }
    const qint64 id = store(receivedFixtureBytes(QStringLiteral("header-runs-into-body.eml")));
    EXPECT_EQ(column("Subject", id).toString(), "no blank line");
    EXPECT_FALSE(column("Date", id).isNull());
}

// A multipart/digest's parts are messages without a header of their own as parts: none can be
// cut out exactly, so each stays in the stored message, where it is still an attachment.
TEST_F(StoreReceived, ADigestsMessagesAreStoredOnce) {
    const QByteArray bytes = receivedFixtureBytes(QStringLiteral("digest.eml"));
    const qint64 id = store(bytes);
    EXPECT_EQ(rows(id), (QList<std::pair<QString, QByteArray>>{}));
    EXPECT_EQ(column("Mail", id).toByteArray(), bytes);
    EXPECT_EQ(column("Attachements", id).toInt(), 2);
    const std::unique_ptr<EmailObject> shown = EmailObject::fromBytes(column("Mail", id).toByteArray());
    ASSERT_EQ(shown->numAttachments(), 2);
    EXPECT_EQ(shown->attachmentFileName(0), QStringLiteral("first.eml"));
    EXPECT_EQ(shown->attachmentFileName(1), QStringLiteral("second.eml"));
    EXPECT_TRUE(EmailObject::fromBytes(shown->attachmentData(1))->plainTextBody().contains(QStringLiteral("The second message.")));
}

// A body that says "text" without a subtype is plain text in the charset it names; one of a
// text subtype no reader knows is plain text too, where the message has no text/plain part.
TEST_F(StoreReceived, TextWithoutOrWithAnUnknownSubtypeIsPlainText) {
    const struct {
        const char* what;
        QByteArray message;
        QString text;
    } cases[] = {
        {"no subtype", receivedFixtureBytes(QStringLiteral("text-without-subtype.eml")),
         QString::fromUtf8("Dzień dobry, the body is plain text.")},
        {"unknown subtype", "From: ann@example.org\r\nSubject: note\r\nContent-Type: text/x-note; charset=utf-8\r\n\r\nA note.\r\n",
         QStringLiteral("A note.")},
        {"text/plain beside it",
         "From: ann@example.org\r\nSubject: two\r\nContent-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\n"
         "Content-Type: text/enriched\r\n\r\n<bold>Rich</bold>\r\n--b\r\nContent-Type: text/plain\r\n\r\nPlain.\r\n--b--\r\n",
         QStringLiteral("Plain.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const qint64 id = store(c.message);
        EXPECT_EQ(column("Attachements", id).toInt(), 0);
        EXPECT_EQ(rows(id), (QList<std::pair<QString, QByteArray>>{}));
        EXPECT_EQ(column("FilterMsg", id).toString().trimmed(), c.text);
        const std::unique_ptr<EmailObject> shown = EmailObject::fromBytes(column("Mail", id).toByteArray());
        EXPECT_EQ(shown->plainTextBody().trimmed(), c.text);
        EXPECT_TRUE(EmailObject::fromBytes(shown->toMht())->htmlBody().contains(c.text));
    }
}

// A date without seconds, and the other forms of RFC 5322's obsolete syntax and of real mailers:
// each keeps its time of day and its zone.
TEST_F(StoreReceived, DatesInOlderAndLooserFormsKeepTheirTime) {
    const qint64 fixture = store(receivedFixtureBytes(QStringLiteral("date-without-seconds.eml")));
    const auto utc = [&](qint64 id) { return DaysToDateTime(column("Date", id).toDouble()).toUTC().toString(Qt::ISODate); };
    EXPECT_EQ(utc(fixture), QStringLiteral("2001-01-01T12:45:00Z"));
    const struct {
        const char* date;
        const char* utc;
    } cases[] = {
        {"Mon , 1 Jan 2001 13 : 45 : 30 +0100", "2001-01-01T12:45:30Z"},
        {"Mon, 1 (a comment) Jan 2001 13:45 +0100 (CET)", "2001-01-01T12:45:00Z"},
        {"Mon, 1 Jan 2001 13.45.30 +0100", "2001-01-01T12:45:30Z"},
        {"1 Jan 101 13:45 +0100", "2001-01-01T12:45:00Z"},
        {"1 Jan 50 13:45 +0000", "1950-01-01T13:45:00Z"},
        {"1 Jan 49 13:45 +0000", "2049-01-01T13:45:00Z"},
        {"1 Jan 2001 13:45 EST", "2001-01-01T18:45:00Z"},
        {"1 Jan 2001 13:45 A", "2001-01-01T13:45:00Z"},
        {"Monday, 1-Jan-01 13:45:30 GMT", "2001-01-01T13:45:30Z"},
        {"1 Jan 2001 13:45 +01:00", "2001-01-01T12:45:00Z"},
        {"1 Jan 2001 13:45:30 GMT+0100", "2001-01-01T12:45:30Z"},
        {"Mon, 1 Jan 2001 1:45 PM +0100", "2001-01-01T12:45:00Z"},
        {"2001-01-01T13:45:30+01:00", "2001-01-01T12:45:30Z"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.date);
        const qint64 id = store("From: ann@example.org\r\nDate: " + QByteArray(c.date) + "\r\nSubject: s\r\n\r\nx\r\n");
        EXPECT_EQ(utc(id), QString::fromLatin1(c.utc));
    }
}

TEST_F(StoreReceived, AMultipartWithoutBoundaryIsShownAsItsText) {
    const qint64 id = store(receivedFixtureBytes(QStringLiteral("no-boundary.eml")));
    const std::unique_ptr<EmailObject> shown = EmailObject::fromBytes(column("Mail", id).toByteArray());
    EXPECT_TRUE(shown->plainTextBody().contains(QStringLiteral("so all of this is one text.")));
    EXPECT_FALSE(shown->toMht().contains("(null)"));
    EXPECT_TRUE(column("FilterMsg", id).toString().contains(QStringLiteral("so all of this is one text.")));
}

TEST_F(StoreReceived, JapaneseHeadersInAdjacentWordsGiveTheirText) {
    const QString text = QString::fromUtf8("テストテスト");
    const qint64 id = store(receivedFixtureBytes(QStringLiteral("iso-2022-jp.eml")));
    EXPECT_EQ(column("Subject", id).toString(), text);
    EXPECT_EQ(column("FromName", id).toString(), text);
    EXPECT_EQ(column("\"From\"", id).toString(), text);
    EXPECT_EQ(column("FilterMsg", id).toString(), QString::fromUtf8("テスト"));
    const auto attachments = rows(id);
    ASSERT_EQ(attachments.size(), 2);
    for (const auto& [name, data] : attachments) {
        EXPECT_EQ(name, text + ".txt");
        EXPECT_FALSE(hasControl(name));
    }
}

// A From no address parser takes still names the sender in the list.
TEST_F(StoreReceived, ASenderThatDoesNotParseIsKept) {
    struct Case {
        QByteArray from;
        QString shown, name, address;
    } cases[] = {
        {"MAILER DAEMON <>", "MAILER DAEMON", "MAILER DAEMON", ""},
        {"Big Bug bb@bug.com", "Big Bug", "Big Bug", "bb@bug.com"},
        {"bb@bug.com", "bb@bug.com", "", "bb@bug.com"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from.toStdString());
        const qint64 id = store("From: " + c.from + "\r\nTo: me@example.org\r\nSubject: s\r\n\r\nBody.\r\n");
        EXPECT_EQ(column("\"From\"", id).toString(), c.shown);
        EXPECT_EQ(column("FromName", id).toString(), c.name);
        EXPECT_EQ(column("FromAddress", id).toString(), c.address);
        EXPECT_EQ(column("Sender", id).toString(), c.address);
    }
}

}  // namespace
