// What the e-mail object reads from received mail: bodies, attachments, names, charsets,
// message/rfc822 parts, the UIDL and the receipt request, each on a small fixture.
#include "MailTestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QStringList attachmentNames(const EmailObject& e) {
    QStringList names;
    for (int i = 0; i < e.numAttachments(); ++i)
        names << e.attachmentFileName(i);
    return names;
}

TEST(MailRules, BodiesAreTheFirstTextPartsThatAreNoAttachments) {
    auto e = LoadEmailFile(mailFixture("layout.eml"));
    EXPECT_EQ(e->hasPlainTextBody(), 1);
    EXPECT_EQ(e->hasHtmlBody(), 1);
    EXPECT_EQ(e->plainTextBody().trimmed(), "Plain body");
    EXPECT_TRUE(e->htmlBody().contains("<p>HTML body</p>"));
}

TEST(MailRules, AttachmentsAreNamedLeavesButReferencedRelatedPicturesStayInline) {
    auto e = LoadEmailFile(mailFixture("layout.eml"));
    // logo.png is shown by the HTML (cid:) and stays; unused.png in the same related part is
    // referenced by nothing; a named PDF without a disposition is an attachment all the same, and
    // so is a nameless part sent as an attachment (named after its type).
    EXPECT_EQ(attachmentNames(*e), QStringList({"unused.png", "report.pdf", "notes.txt", "attachment.html"}));
    EXPECT_EQ(e->attachmentData(1), QByteArray::fromBase64("JVBERi0xLjQKJcOkw7zDtsOfCg=="));
    EXPECT_EQ(e->attachmentSize(1), 19);  // decoded bytes, not the base64 text
    EXPECT_THROW(e->attachmentFileName(4), MailError);
    EXPECT_THROW(e->attachmentData(-1), MailError);
}

TEST(MailRules, HeaderValuesCannotStartHeadersOfTheirOwn) {
    auto e = NewEmail();
    e->setSubject("hello\r\nBcc: spy@example.org");
    e->addHeader("X-Note", "a\nTo: spy@example.org");
    e->addTo("Name\r\nCc: spy@example.org", "x@example.org");
    e->addDataAttachment("a\r\nX-Evil: 1.txt", "x");
    auto r = EmailObject::fromBytes(e->toMime());
    EXPECT_EQ(r->numBcc() + r->numCc(), 0);
    EXPECT_EQ(r->numTo(), 1);
    EXPECT_EQ(r->header("X-Evil"), "");
    EXPECT_EQ(r->subject(), "hello  Bcc: spy@example.org");
}

TEST(MailRules, EncodedWordsAndRfc2231NamesAreDecoded) {
    auto e = LoadEmailFile(mailFixture("encoded.eml"));
    EXPECT_EQ(e->subject(), QString::fromUtf8("Café€ news"));
    EXPECT_EQ(e->fromName(), QString::fromUtf8("Jürgen Müller"));
    EXPECT_EQ(e->fromAddress(), "juergen@example.de");
    EXPECT_EQ(e->plainTextBody(), QString::fromUtf8("Grüße"));
    // Names cut at the last separator, Windows paths included; "../../.bashrc" is shown as
    // ".bashrc" and can never climb out of a directory it is saved to; encoded words inside a
    // quoted name (as many mailers send them) are decoded too.
    EXPECT_EQ(attachmentNames(*e), QStringList({QString::fromUtf8("€ budget.txt"), "plan.doc", ".bashrc",
                                                QString::fromUtf8("äöü.txt")}));
}

// A From value that is no address list (bounces, hand-written senders) still names the sender:
// the display text as the name and an address where one stands.
TEST(MailRules, SenderIsKeptWhenFromDoesNotParse) {
    struct Case {
        QByteArray from;
        QString name, address;
    } cases[] = {
        {"MAILER DAEMON <>", "MAILER DAEMON", ""},
        {"Big Bug bb@bug.com", "Big Bug", "bb@bug.com"},
        {"bb@bug.com (Big Bug)", "Big Bug", "bb@bug.com"},
        {"\"Mail Delivery System\" <>", "Mail Delivery System", ""},
        {"=?UTF-8?Q?J=C3=BCrgen?= M\xc3\xbcller juergen@example.de", QString::fromUtf8("Jürgen Müller"), "juergen@example.de"},
        // What parses stays as it was.
        {"Ann Example <ann@example.org>", "Ann Example", "ann@example.org"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from.toStdString());
        auto e = EmailObject::fromBytes("From: " + c.from + "\r\nSubject: s\r\n\r\nBody.\r\n");
        EXPECT_EQ(e->fromName(), c.name);
        EXPECT_EQ(e->fromAddress(), c.address);
        EXPECT_TRUE(e->from().contains(c.name)) << e->from().toStdString();
    }
    // A message without any From has no sender.
    auto none = EmailObject::fromBytes("Subject: s\r\n\r\nBody.\r\n");
    EXPECT_EQ(none->fromName(), "");
    EXPECT_EQ(none->fromAddress(), "");
}

TEST(MailRules, RecipientGroupsAreFlattenedAndNamesWithCommasKept) {
    auto e = LoadEmailFile(mailFixture("encoded.eml"));
    ASSERT_EQ(e->numTo(), 3);
    EXPECT_EQ(e->toAddr(0), "john@example.org");
    EXPECT_EQ(e->toName(0), "Smith, John");
    EXPECT_EQ(e->toAddr(1), "rene@example.fr");
    EXPECT_EQ(e->toName(1), QString::fromUtf8("René"));
    EXPECT_EQ(e->toAddr(2), "ann@example.org");
    EXPECT_EQ(e->numCc(), 1);
    EXPECT_EQ(e->ccAddr(0), "tokyo@example.jp");
    EXPECT_EQ(e->numBcc(), 0);
    EXPECT_THROW(e->toAddr(3), MailError);
    EXPECT_THROW(e->bccAddr(0), MailError);
}

struct CharsetCase {
    const char* fixture;
    const char* plain;  // expected text contained in the body
};

class MailCharsets : public ::testing::TestWithParam<CharsetCase> {};

TEST_P(MailCharsets, BodyTextIsDecodedByTheRule) {
    auto e = LoadEmailFile(mailFixture(GetParam().fixture));
    const QString body = e->hasHtmlBody() ? e->htmlBody() : e->plainTextBody();
    EXPECT_TRUE(body.contains(QString::fromUtf8(GetParam().plain))) << body.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Fixtures, MailCharsets,
                         ::testing::Values(CharsetCase{"latin2.eml", "Žluťoučký kůň"},      // declared charset
                                           CharsetCase{"meta1251.eml", "Привет"},           // HTML meta charset
                                           CharsetCase{"undeclared_utf8.eml", "naïve café"},  // valid UTF-8
                                           CharsetCase{"undeclared_1252.eml", "“quoted” café"},  // else windows-1252
                                           CharsetCase{"mislabelled_ascii.eml", "café"}),
                         [](const auto& info) { return QString(info.param.fixture).section('.', 0, 0).toStdString(); });

TEST(MailRules, MessageRfc822PartIsOneAttachment) {
    auto e = LoadEmailFile(mailFixture("rfc822.eml"));
    EXPECT_EQ(e->plainTextBody().trimmed(), "See the attached messages.");
    // The inner message's own attachment is not one of ours.
    ASSERT_EQ(attachmentNames(*e), QStringList({"Inner news.eml", "fwd.eml"}));
    auto inner = EmailObject::fromBytes(e->attachmentData(0));
    EXPECT_EQ(inner->subject(), "Inner news");
    EXPECT_EQ(inner->numAttachments(), 1);
    EXPECT_EQ(inner->attachmentFileName(0), "inner.bin");
    EXPECT_EQ(e->attachmentSize(0), e->attachmentData(0).size());
}

TEST(MailRules, UidlDateAndReceiptRequestOfALoadedFile) {
    auto e = LoadEmailFile(mailFixture("receipt.eml"));
    EXPECT_EQ(e->uidl(), "000000056b1fb2b2");
    EXPECT_EQ(e->uid(), "r1@example.org");
    EXPECT_TRUE(e->returnReceipt());
    EXPECT_EQ(e->returnReceiptAddress(), "receipts@example.org");
    EXPECT_EQ(e->from(), "\"Doe, Jane\" <jane@example.org>");
    EXPECT_EQ(e->date(), QDateTime::fromString("2026-09-03T12:00:00+02:00", Qt::ISODate));
    EXPECT_EQ(e->date().timeSpec(), Qt::LocalTime);
    EXPECT_EQ(e->header("x-uidl"), "000000056b1fb2b2");
    EXPECT_EQ(LoadEmailFile(mailFixture("encoded.eml"))->header("Subject"), QString::fromUtf8("Café€ news"));
    EXPECT_EQ(e->header("X-Missing"), "");

    auto plain = LoadEmailFile(mailFixture("latin2.eml"));
    EXPECT_FALSE(plain->returnReceipt());
    EXPECT_EQ(plain->uidl(), "");
    EXPECT_FALSE(plain->date().isValid());
}

TEST(MailRules, SavedAttachmentLandsInTheDirectoryUnderItsSafeName) {
    auto e = LoadEmailFile(mailFixture("encoded.eml"));
    QTemporaryDir dir;
    QDir(dir.path()).mkdir("sub");
    const QString target = dir.filePath("sub");
    for (int i = 0; i < e->numAttachments(); ++i) {
        const QString path = e->saveAttachedFile(i, target);
        EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(target).absoluteFilePath());
        EXPECT_EQ(readAll(path), e->attachmentData(i));
    }
    EXPECT_TRUE(QFileInfo::exists(target + "/bashrc"));
    EXPECT_FALSE(QFileInfo::exists(target + "/.bashrc"));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(".bashrc")));
    EXPECT_THROW(e->saveAttachedFile(0, dir.filePath("missing")), MailError);
}

TEST(MailRules, EmptyFileGivesEmptyObjectAndUnreadableFileRaises) {
    QTemporaryDir dir;
    QFile f(dir.filePath("empty.eml"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    auto e = LoadEmailFile(f.fileName());
    EXPECT_EQ(e->subject(), "");
    EXPECT_EQ(e->numAttachments(), 0);
    EXPECT_EQ(e->hasPlainTextBody(), 0);
    EXPECT_THROW(LoadEmailFile(dir.filePath("missing.eml")), MailError);
    EXPECT_THROW(LoadEmailFile(dir.path()), MailError);  // a directory is no file
}

}  // namespace
