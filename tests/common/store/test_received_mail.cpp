// Storing real received messages: attachments, texts, priorities, the rules, and the import.
#include "EmailObject.h"
#include "MailComponent.h"
#include "QtPrinters.h"
#include "StoreThroughRules.h"
#include "TempRoot.h"
#include "store/MailStore.h"
#include "store/StatementCache.h"
#include "store/UidlRows.h"
#include "uGeneralUtils.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

// The test expects priority 1 from the X-Priority value despite its extra leading spaces. Of the
// two base64 attachments, empty.bin has an empty body and ten.bin is asserted below to hold the
// bytes "0123456789".
const QByteArray kAttachments =
    "From: Ann Example <ann@example.org>\r\n"
    "To: me@example.org, you@example.org\r\n"
    "Subject: two files\r\n"
    "Date: Tue, 11 Jun 2024 10:00:00 +0000\r\n"
    "X-Priority:   1 (Highest)\r\n"
    "MIME-Version: 1.0\r\n"
    "Content-Type: multipart/mixed; boundary=\"b1\"\r\n"
    "\r\n"
    "--b1\r\n"
    "Content-Type: text/plain; charset=utf-8\r\n"
    "\r\n"
    "See the files.\r\n"
    "--b1\r\n"
    "Content-Type: application/octet-stream; name=\"empty.bin\"\r\n"
    "Content-Disposition: attachment; filename=\"empty.bin\"\r\n"
    "Content-Transfer-Encoding: base64\r\n"
    "\r\n"
    "\r\n"
    "--b1\r\n"
    "Content-Type: application/octet-stream; name=\"ten.bin\"\r\n"
    "Content-Disposition: attachment; filename=\"ten.bin\"\r\n"
    "Content-Transfer-Encoding: base64\r\n"
    "\r\n"
    "MDEyMzQ1Njc4OQ==\r\n"
    "--b1--\r\n";

// The message has no Date header, and its X-Priority "High" is not a number. Its HTML part points
// to cid:pic1, but the message has no part with that Content-ID.
const QByteArray kBothBodies =
    "From: news@lists.example\r\n"
    "To: me@example.org\r\n"
    "Subject: both\r\n"
    "X-Priority: High\r\n"
    "MIME-Version: 1.0\r\n"
    "Content-Type: multipart/alternative; boundary=\"b2\"\r\n"
    "\r\n"
    "--b2\r\n"
    "Content-Type: text/plain; charset=utf-8\r\n"
    "\r\n"
    "Plain Grüße\r\n"
    "--b2\r\n"
    "Content-Type: text/html; charset=utf-8\r\n"
    "\r\n"
    "<html><body>\r\n<p>Tom &amp; Jerry</p>\r\n<img src=\"cid:pic1\"></body></html>\r\n"
    "--b2--\r\n";

// The HTML refers to the PNG part through its Content-ID pic1.
const QByteArray kInlinePicture =
    "From: Pic Sender <pic@example.org>\r\n"
    "To: me@example.org\r\n"
    "Subject: picture\r\n"
    "MIME-Version: 1.0\r\n"
    "Content-Type: multipart/related; boundary=\"b3\"\r\n"
    "\r\n"
    "--b3\r\n"
    "Content-Type: text/html; charset=utf-8\r\n"
    "\r\n"
    "<p>Look <img src=\"cid:pic1\"></p>\r\n"
    "--b3\r\n"
    "Content-Type: image/png; name=\"p.png\"\r\n"
    "Content-ID: <pic1>\r\n"
    "Content-Transfer-Encoding: base64\r\n"
    "\r\n"
    "iVBORw0KGgo=\r\n"
    "--b3--\r\n";

// Each test gets a new TempRoot, its own TReceivedMailStore and an empty rule list that a test may
// fill with LoadActiveRules before storing.
class StoreMail : public ::testing::Test {
protected:
    void SetUp() override { MailComponentInit(); }
    // The raw bytes are parsed with ReadReceivedMail and stored for user "user" through the
    // fixture's rules. An empty UIDL is passed as a null QString, and the tests show that nothing
    // is then recorded in UID.
    TStoreResult store(const QByteArray& bytes, const QString& uidl = {}) {
        const TMailRecord record = ReadReceivedMail(bytes);
        return StoreThroughRules(receivedMail, record, rules, "user", uidl.isEmpty() ? QString() : uidl);
    }
    // A new StatementCache is used for each check, which looks the pair up in the per-user scope.
    bool known(const QString& user, const QString& uidl) {
        StatementCache statements;
        return UidlRows::IsUidlKnown(statements, env.db(), TUidlScope::User, user, uidl);
    }
    // The name is pasted into the SQL text, so a reserved name such as From must be passed already
    // quoted.
    QVariant column(const char* name, qint64 id) {
        return env.scalar(QString("select %1 from Mail where ID=?").arg(name), {id});
    }
    TempRoot env;
    TReceivedMailStore receivedMail;
    TMailFilterList rules;
};

}  // namespace

TEST_F(StoreMail, AttachmentsOfTenAndZeroBytes) {
    const TStoreResult r = store(kAttachments, "u-1");
    ASSERT_TRUE(r.stored);
    const QString uid = column("UID", r.mailId).toString();
    EXPECT_EQ(column("Attachements", r.mailId).toInt(), 2);
    // Only the ten-byte file is expected in the table for this message's UID.
    QSqlQuery q = MailStore::run(env.db(), "select FileName, Size, Data from Attachements where UID=?", {uid});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "ten.bin");
    EXPECT_EQ(q.value(1).toInt(), 10);
    EXPECT_EQ(q.value(2).toByteArray(), "0123456789");
    EXPECT_FALSE(q.next());
    // The empty attachment stays inside the stored message; the other left it.
    std::unique_ptr<EmailObject> stored = EmailObject::fromBytes(column("Mail", r.mailId).toByteArray());
    ASSERT_EQ(stored->numAttachments(), 1);
    EXPECT_EQ(stored->attachmentFileName(0), "empty.bin");

    EXPECT_EQ(column("Priority", r.mailId).toInt(), 1);
    EXPECT_EQ(column("Recipients", r.mailId).toString(), "me@example.org;you@example.org;");
    EXPECT_FALSE(column("CC", r.mailId).isNull());  // no Cc: an empty list, not NULL
    EXPECT_EQ(column("CC", r.mailId).toString(), "");
    EXPECT_EQ(column("\"From\"", r.mailId).toString(), "Ann Example");
    EXPECT_FALSE(column("Date", r.mailId).isNull());
    // The plain part's text is kept without its trailing CRLF.
    EXPECT_EQ(column("FilterMsg", r.mailId).toString(), "See the files.");
    EXPECT_TRUE(known("user", "u-1"));
}

TEST_F(StoreMail, BothBodiesGiveFilterMsgAndMissingDateIsNull) {
    const TStoreResult r = store(kBothBodies);
    // The HTML part comes first, rendered to text with "&amp;" turned into "&" and its tags
    // dropped. A CRLF and then the plain part follow it.
    EXPECT_EQ(column("FilterMsg", r.mailId).toString(), QString::fromUtf8("Tom & Jerry\r\nPlain Grüße"));
    EXPECT_EQ(column("HasHTML", r.mailId).toInt(), 1);
    // A non-numeric X-Priority gives the default 3.
    EXPECT_EQ(column("Priority", r.mailId).toInt(), 3);
    EXPECT_EQ(column("\"From\"", r.mailId).toString(), "news@lists.example");
    EXPECT_TRUE(column("Date", r.mailId).isNull());
    EXPECT_TRUE(column("ReceiveDate", r.mailId).isNull());
    EXPECT_EQ(env.scalar("select count(*) from UID").toInt(), 0);  // no UIDL, nothing recorded
}

TEST_F(StoreMail, PicturesReferencedByTheHtmlStayInline) {
    const TStoreResult r = store(kInlinePicture);
    // An image the HTML refers to is neither counted nor moved into Attachements, and its part
    // stays in the stored source.
    EXPECT_EQ(column("Attachements", r.mailId).toInt(), 0);
    EXPECT_EQ(env.scalar("select count(*) from Attachements").toInt(), 0);
    EXPECT_TRUE(column("Mail", r.mailId).toByteArray().contains("Content-ID: <pic1>"));
}

TEST_F(StoreMail, RulesSeeTheStoredColumns) {
    const int folder = int(env.exec("insert into Folder (ID_PARENT, NAME, FOLDER_TYPE) values (1, 'Jerry', 9)"));
    // The rule's body text is lower case and contains "&", so it can only match the FilterMsg
    // rendered from the HTML, not the raw markup.
    env.exec("insert into MessageRule (Active, ExecuteOrder, Body, Action, Folder) values (1, 1, 'tom & jerry', 0, ?)",
             {folder});
    rules.LoadActiveRules();
    const TStoreResult r = store(kBothBodies);
    EXPECT_EQ(column("ID_Folder", r.mailId).toInt(), folder);
}

TEST_F(StoreMail, ImportIntoAFolderWithoutRules) {
    // The rule's subject '*' would match any message.
    env.exec("insert into MessageRule (Active, ExecuteOrder, Subject, Action, Folder) values (1, 1, '*', 2, 0)");
    rules.LoadActiveRules();  // not used: an import runs no rules
    const TMailRecord record = ReadReceivedMail(kAttachments);
    // With a null rule list, folder 4 and the AnyUser scope with an empty user, the single result
    // is taken with front().
    const qint64 id = receivedMail.StoreReceivedBatch({{&record, "oe-uidl"}}, {nullptr, 4, TUidlScope::AnyUser, ""}).front().mailId;
    EXPECT_EQ(column("ID_Folder", id).toInt(), 4);
    // Only ten.bin gets a row, because the empty attachment stays inside the message.
    EXPECT_EQ(env.scalar("select count(*) from Attachements where UID=?", {column("UID", id)}).toInt(), 1);
    // The UIDL is recorded under an empty user name, so the lookup for "" finds it.
    EXPECT_TRUE(known("", "oe-uidl"));
}
