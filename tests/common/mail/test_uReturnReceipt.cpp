// Storing e-mail objects in folders and the return receipt, on the real store.
#include "MailComponent.h"
#include "TempRoot.h"
#include "store/DayNumbers.h"
#include "uDataUtilities.h"
#include "uReturnReceipt.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

namespace {

// Reads the ID of the folder with FOLDER_TYPE 2, which these tests treat as the outbox; with no
// such row the empty QVariant converts to 0.
int outboxId(const TempRoot& env) { return env.scalar("select ID from Folder where FOLDER_TYPE=2").toInt(); }

// The receipts in the outbox, loaded back as e-mail objects.
std::vector<std::unique_ptr<EmailObject>> outboxMessages(const TempRoot& env) {
    std::vector<std::unique_ptr<EmailObject>> out;
    QSqlQuery q(env.db());
    // Ordering by ID keeps the receipts in the order they were stored, which the tests rely on
    // when they index receipts[0] and receipts[1].
    q.prepare("select Mail from Mail where ID_Folder=? order by ID");
    q.addBindValue(outboxId(env));
    q.exec();
    // The Mail column holds the whole serialized message, so each row is rebuilt into a full
    // e-mail object.
    while (q.next())
        out.push_back(EmailObject::fromBytes(q.value(0).toByteArray()));
    return out;
}

TEST(StoreEmail, EachStoredMessageGetsItsOwnRowAndUid) {
    TempRoot env;
    auto email = NewEmail();
    // The display name is quoted and holds a comma; FromName below must come out as Doe, Jane, so
    // the parser may not split at a comma inside quotes.
    email->setFrom("\"Doe, Jane\" <jane@example.org>");
    email->addTo("A", "a@example.org");
    email->addTo("B", "b@example.org");
    email->setSubject("It's stored");
    email->setHtmlBody("<p>x</p>");
    // Both calls store the very same object, so two different IDs, and two different UIDs below,
    // show that each store makes a fresh row and UID rather than taking one from the object.
    const qint64 first = StoreEmailInFolder(QString(), 5, *email);
    const qint64 second = StoreEmailInFolder(QString(), 5, *email);
    ASSERT_NE(first, second);
    QSqlQuery q(env.db());
    // The columns are indexed below in this order, from 0 for UID to 15 for Mail.
    q.exec("select UID, Subject, Sender, \"From\", FromName, FromAddress, Date, Attachements, HasHTML, "
           "ReturnReceipt, Recipients, ReadDate, CC, BCC, FilterMsg, Mail from Mail order by ID");
    ASSERT_TRUE(q.next());
    const QString uid = q.value(0).toString();
    // 38 characters is a 36-character GUID plus its two braces.
    EXPECT_EQ(uid.size(), 38);
    EXPECT_EQ(q.value(1).toString(), "It's stored");
    // Sender keeps the bare address, while From keeps the header text exactly as it was set.
    EXPECT_EQ(q.value(2).toString(), "jane@example.org");
    EXPECT_EQ(q.value(3).toString(), "\"Doe, Jane\" <jane@example.org>");
    EXPECT_EQ(q.value(4).toString(), "Doe, Jane");
    EXPECT_EQ(q.value(5).toString(), "jane@example.org");
    // Date is stored as a day number; a tolerance of 1e-6 days, about 86 ms, absorbs the rounding
    // of the conversion.
    EXPECT_NEAR(q.value(6).toDouble(), DateTimeToDays(email->date()), 1e-6);
    EXPECT_EQ(q.value(7).toInt(), 0);
    EXPECT_EQ(q.value(8).toInt(), 1);
    EXPECT_EQ(q.value(9).toInt(), 0);
    // Each recipient is followed by a semicolon, the last one included.
    EXPECT_EQ(q.value(10).toString(), "a@example.org;b@example.org;");
    // Columns 11 to 14 are ReadDate, CC, BCC and FilterMsg; streaming c names the failing column.
    for (int c = 11; c <= 14; ++c)
        EXPECT_TRUE(q.value(c).isNull()) << c;
    EXPECT_EQ(EmailObject::fromBytes(q.value(15).toByteArray())->subject(), "It's stored");
    ASSERT_TRUE(q.next());
    EXPECT_NE(q.value(0).toString(), uid);
}

TEST(ReturnReceipt, GoesToOneMailboxFromTheDefaultAccount) {
    TempRoot env;
    env.exec("insert into SMTP_Account (AccountName, EMail, \"Default\") values (?,?,?)", {"Me", "me@example.org", 1});
    const int box = outboxId(env);
    // The first argument is a semicolon-separated list, of which only the first address is used,
    // and the third is the text quoted in the body.
    ASSERT_TRUE(CreateReturnReceipt("a@example.org;b@example.org", "Quarterly", "<me> & co"));
    QSqlQuery q(env.db());
    q.exec("select ReadDate, Attachements, ReturnReceipt, HasHTML, ID_Folder, Subject from Mail");
    ASSERT_TRUE(q.next());
    EXPECT_TRUE(q.value(0).isNull());
    EXPECT_EQ(q.value(1).toInt(), 0);
    EXPECT_EQ(q.value(2).toInt(), 0);
    EXPECT_EQ(q.value(3).toInt(), 1);
    EXPECT_EQ(q.value(4).toInt(), box);
    // The receipt's subject is the fixed prefix followed by the second argument.
    EXPECT_EQ(q.value(5).toString(), "Return Receipt (displayed) - Quarterly");

    auto receipts = outboxMessages(env);
    ASSERT_EQ(receipts.size(), 1u);
    const EmailObject& r = *receipts[0];
    ASSERT_EQ(r.numTo(), 1) << "exactly one mailbox, the first named";
    EXPECT_EQ(r.toAddr(0), "a@example.org");
    EXPECT_EQ(r.fromAddress(), "me@example.org");
    EXPECT_EQ(r.fromName(), "Me");
    EXPECT_TRUE(r.date().isValid());
    EXPECT_TRUE(r.htmlBody().contains("<title>Untitled Document</title>"));
    EXPECT_TRUE(r.htmlBody().contains("the mail that you sent to &lt;me&gt; &amp; co."));
    // The charset named in the HTML meta tag must match the charset of the part itself; Latin text
    // gives iso-8859-1.
    EXPECT_TRUE(r.htmlBody().contains("charset=iso-8859-1"));
    EXPECT_EQ(r.bodyCharset(), "iso-8859-1");
    EXPECT_TRUE(r.htmlBody().contains("bgcolor=\"#FFFFFF\" text=\"#000000\""));
    // The plain text separates its lines with CRLF.
    EXPECT_TRUE(r.plainTextBody().startsWith("This is a Return Receipt for the mail that you sent to <me> & co.\r\n\r\nNote: "));
    EXPECT_TRUE(r.plainTextBody().contains("recipient''s computer"));
}

TEST(ReturnReceipt, MetaNamesTheCharsetThePartUses) {
    TempRoot env;
    // Text that iso-8859-1 cannot hold switches both the part and its meta tag to utf-8.
    ASSERT_TRUE(CreateReturnReceipt("a@example.org", "x", QString::fromUtf8("東京 office")));
    // The unique_ptr is moved out of the temporary vector before that vector is destroyed at the
    // end of the statement.
    auto r = std::move(outboxMessages(env).front());
    EXPECT_EQ(r->bodyCharset(), "utf-8");
    EXPECT_TRUE(r->htmlBody().contains("charset=utf-8"));
    EXPECT_TRUE(r->htmlBody().contains(QString::fromUtf8("東京 office")));
}

TEST(ReturnReceipt, StoredMessageDecidesTheAddress) {
    TempRoot env;
    auto asked = NewEmail();
    asked->setFrom("Jane Doe <jane@example.org>");
    asked->addHeader("Disposition-Notification-To", "Receipts <receipts@example.org>");
    const qint64 withHeader = StoreEmailInFolder(QString(), 1, *asked);
    auto plain = NewEmail();
    plain->setFrom("Jim <jim@example.org>");
    const qint64 withoutHeader = StoreEmailInFolder(QString(), 1, *plain);

    // The view passes the From column, which may hold only a display name.
    ASSERT_TRUE(CreateReturnReceipt("Jane Doe", "s", "me", int(withHeader)));
    // Without a Disposition-Notification-To header, the receipt falls back to the From address of
    // the stored message.
    ASSERT_TRUE(CreateReturnReceipt("Jim", "s", "me", int(withoutHeader)));
    auto receipts = outboxMessages(env);
    ASSERT_EQ(receipts.size(), 2u);
    EXPECT_EQ(receipts[0]->toAddr(0), "receipts@example.org");
    EXPECT_EQ(receipts[1]->toAddr(0), "jim@example.org");
    // Without the stored message a display name alone reaches nobody: nothing is queued.
    EXPECT_FALSE(CreateReturnReceipt("Jane Doe", "s", "me"));
    // A blank recipient with no stored message likewise queues nothing.
    EXPECT_FALSE(CreateReturnReceipt("  ", "s", "me"));
    // Neither failed call left a row behind in the outbox.
    EXPECT_EQ(outboxMessages(env).size(), 2u);
}

// The request names where the receipt goes: exactly one mailbox, never the members of a group;
// one that is not the sender's own (From, and Return-Path where there is one) is said so.
TEST(ReturnReceipt, GoesToExactlyOneMailboxAndSaysWhenItIsNotTheSenders) {
    // Each case gives the From and the optional Return-Path of the asking message, its request
    // header, and the address and sender flag that ReturnReceiptAddress must return.
    const struct {
        const char* what;
        const char* from;
        const char* returnPath;  // "" for none
        const char* asked;       // Disposition-Notification-To
        const char* address;
        bool sender;
    } cases[] = {
        {"the sender's own", "Ann <ann@example.org>", "", "Ann <ann@example.org>", "ann@example.org", true},
        {"the sender's own, the domain in capitals", "ann@example.org", "<ann@example.org>", "ann@EXAMPLE.org",
         "ann@EXAMPLE.org", true},
        {"a local part in other letters is another mailbox", "ann@example.org", "", "ANN@example.org",
         "ANN@example.org", false},
        {"another mailbox", "ann@example.org", "", "receipts@example.org", "receipts@example.org", false},
        {"the sender's, but mail returns elsewhere", "ann@example.org", "<bounces@mailer.example>", "ann@example.org",
         "ann@example.org", false},
        {"a group is never opened: the sender instead", "Ann <ann@example.org>", "",
         "list: v1@example.org, v2@example.org, v3@example.org;", "ann@example.org", true},
        {"several mailboxes: the first alone", "ann@example.org", "", "v1@example.org, ann@example.org",
         "v1@example.org", false},
        {"a group, then a mailbox", "ann@example.org", "", "list: v1@example.org, v2@example.org;, v3@example.org",
         "v3@example.org", false},
    };
    // A fresh TempRoot per case leaves only that case's receipt in the outbox, so its size is
    // exactly 1.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempRoot env;
        auto asked = NewEmail();
        asked->setFrom(c.from);
        // An empty returnPath string means the message gets no Return-Path header at all.
        if (*c.returnPath)
            asked->addHeader("Return-Path", c.returnPath);
        asked->addHeader("Disposition-Notification-To", c.asked);
        asked->addTo("Me", "me@example.org");
        const int id = int(StoreEmailInFolder(QString(), 1, *asked));

        // Taken together, the cases compare the domain without regard to case and the local part
        // with case; a Return-Path that differs from the address also makes sender false.
        const TReceiptAddress to = ReturnReceiptAddress("Ann", id);
        EXPECT_EQ(to.address, c.address);
        EXPECT_EQ(to.sender, c.sender);
        // The queued receipt must go to the same address that ReturnReceiptAddress reported.
        ASSERT_TRUE(CreateReturnReceipt("Ann", "s", "me@example.org", id));
        auto receipts = outboxMessages(env);
        ASSERT_EQ(receipts.size(), 1u);
        ASSERT_EQ(receipts[0]->numTo(), 1);
        EXPECT_EQ(receipts[0]->toAddr(0), c.address);
    }
}

TEST(ReturnReceipt, WithoutOutboxNothingIsStoredAndTheFlagStays) {
    TempRoot env;
    // exec returns the new row's ID; the message asks for a receipt and sits in folder 1.
    const qint64 id = env.exec("insert into Mail (Subject, ReturnReceipt, ID_Folder) values (?,?,?)", {"asks", 1, 1});
    env.exec("delete from Folder where FOLDER_TYPE=2");
    EXPECT_FALSE(CreateReturnReceipt("a@example.org", "asks", "me", int(id)));
    // The failed call stored no receipt, so the asking message is still the only row.
    EXPECT_EQ(env.scalar("select count(*) from Mail").toInt(), 1);
    // The request flag stays set, so the receipt can still be sent later.
    EXPECT_EQ(env.scalar("select ReturnReceipt from Mail where ID=?", {id}).toInt(), 1);
}

TEST(ReturnReceipt, FlagIsSetAndCleared) {
    TempRoot env;
    const qint64 id = env.exec("insert into Mail (Subject, ReturnReceipt) values (?,?)", {"x", 1});
    SetReturnReceiptFlag(int(id), false);
    EXPECT_EQ(env.scalar("select ReturnReceipt from Mail where ID=?", {id}).toInt(), 0);
    SetReturnReceiptFlag(int(id), true);
    EXPECT_EQ(env.scalar("select ReturnReceipt from Mail where ID=?", {id}).toInt(), 1);
    // IDs start low in a fresh store, so adding 100 to the only ID names no row.
    SetReturnReceiptFlag(int(id) + 100, false);  // no such message: nothing happens
    EXPECT_EQ(env.scalar("select count(*) from Mail").toInt(), 1);
}

}  // namespace
