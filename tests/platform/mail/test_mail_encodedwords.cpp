// Header texts written as several RFC 2047 encoded-words (as most mailers write a long non-ASCII
// subject or name) read back whole: each word decoded on its own, wherever a header text is read
// (subject, any header, display names, attachment and inner-message names).
#include "EmailObject.h"
#include "MailTestSupport.h"

#include <gtest/gtest.h>

namespace {

const QString Gruss = QString::fromUtf8("Grüße aus München");

struct WordCase {
    const char* name;
    QByteArray raw;
    QString decoded;
};

std::vector<WordCase> wordCases() {
    return {
        {"adjacent base64 words with padding", "=?UTF-8?B?R3LDvMOfZSBhdQ==?= =?UTF-8?B?cyBNw7xuY2hlbg==?=", Gruss},
        {"adjacent base64 words without padding", "=?UTF-8?B?R3LDvMOfZSBhdQ?= =?UTF-8?B?cyBNw7xuY2hlbg?=", Gruss},
        {"adjacent Q words", "=?ISO-8859-1?Q?Gr=FC=DFe_aus?= =?ISO-8859-1?Q?_M=FCnchen?=", Gruss},
        {"words folded over lines", "=?UTF-8?B?R3LDvMOfZSBhdQ==?=\r\n =?UTF-8?B?cyBNw7xuY2hlbg==?=", Gruss},
        {"mixed charsets", "=?ISO-8859-1?Q?Gr=FC=DFe?= =?UTF-8?B?IGF1cyBNw7xuY2hlbg==?=", Gruss},
        {"base64 and Q in one charset", "=?UTF-8?Q?Gr=C3=BC=C3=9Fe_au?= =?UTF-8?B?cyBNw7xuY2hlbg==?=", Gruss},
        {"a character split over words", "=?UTF-8?B?R3LD?= =?UTF-8?B?vMOfZSBhdXMgTcM=?= =?UTF-8?B?vG5jaGVu?=", Gruss},
        {"words among plain text", "Re: =?UTF-8?Q?Caf=C3=A9?= is =?UTF-8?B?b3Blbg==?= now",
         QString::fromUtf8("Re: Café is open now")},
        {"a word with a language", "=?UTF-8*de?Q?Gr=C3=BC=C3=9Fe?=", QString::fromUtf8("Grüße")},
        {"no word at all", "50% off =?today", QStringLiteral("50% off =?today")},
        {"plain 8-bit text", "Gr\xc3\xbc\xc3\x9f" "e", QString::fromUtf8("Grüße")},
    };
}

QByteArray message(const QByteArray& headers, const QByteArray& body = "Body.\r\n") {
    return "From: a@example.org\r\nMIME-Version: 1.0\r\n" + headers + "\r\n" + body;
}

TEST(MailEncodedWords, SubjectAndHeadersDecodeWordByWord) {
    for (const WordCase& c : wordCases()) {
        SCOPED_TRACE(c.name);
        auto e = EmailObject::fromBytes(message("Subject: " + c.raw + "\r\nX-Topic: " + c.raw + "\r\n"));
        EXPECT_EQ(e->subject(), c.decoded);
        EXPECT_EQ(e->header(QStringLiteral("X-Topic")), c.decoded);
        // The message as stored keeps the words as they came.
        EXPECT_EQ(EmailObject::fromBytes(e->toMime())->subject(), c.decoded);
    }
}

TEST(MailEncodedWords, DisplayNamesDecodeWordByWord) {
    for (const WordCase& c : wordCases()) {
        if (c.raw.contains('"') || c.raw.contains('%') || c.raw.contains(':'))
            continue;  // not a phrase an address header can hold as it stands
        SCOPED_TRACE(c.name);
        auto e = EmailObject::fromBytes(
            "From: " + c.raw + " <gruss@example.de>\r\nTo: ann@example.org, " + c.raw +
            " <max@example.de>, team: " + c.raw + " <eva@example.de>;\r\nSubject: names\r\n\r\nBody.\r\n");
        EXPECT_EQ(e->fromName(), c.decoded);
        EXPECT_EQ(e->fromAddress(), "gruss@example.de");
        EXPECT_TRUE(e->from().startsWith(c.decoded)) << e->from().toStdString();
        ASSERT_EQ(e->numTo(), 3);
        EXPECT_EQ(e->toName(1), c.decoded);
        EXPECT_EQ(e->toAddr(1), "max@example.de");
        EXPECT_EQ(e->toName(2), c.decoded);
        EXPECT_EQ(e->toAddr(2), "eva@example.de");
    }
    // Inside quotes, as some mailers write them.
    auto quoted = EmailObject::fromBytes(
        message("To: \"=?UTF-8?B?R3LDvMOfZSBhdQ==?= =?UTF-8?B?cyBNw7xuY2hlbg==?=\" <max@example.de>\r\n"));
    ASSERT_EQ(quoted->numTo(), 1);
    EXPECT_EQ(quoted->toName(0), Gruss);
}

TEST(MailEncodedWords, AttachmentAndInnerMessageNamesDecodeWordByWord) {
    const QByteArray words = "=?UTF-8?B?R3LDvMOfZSBhdQ==?= =?UTF-8?B?cyBNw7xuY2hlbg==?=";
    const QByteArray body =
        "--b\r\nContent-Type: text/plain\r\n\r\nText.\r\n"
        "--b\r\nContent-Type: application/pdf\r\nContent-Disposition: attachment; filename=\"" + words +
        ".pdf\"\r\nContent-Transfer-Encoding: base64\r\n\r\nJVBERi0x\r\n"
        "--b\r\nContent-Type: application/pdf; name=\"" + words + ".pdf\"\r\nContent-Transfer-Encoding: base64\r\n\r\nJVBERi0y\r\n"
        "--b\r\nContent-Type: message/rfc822\r\n\r\nFrom: b@example.org\r\nSubject: " + words +
        "\r\n\r\nInner.\r\n"
        "--b--\r\n";
    auto e = EmailObject::fromBytes(message("Subject: files\r\nContent-Type: multipart/mixed; boundary=b\r\n", body));
    ASSERT_EQ(e->numAttachments(), 3);
    EXPECT_EQ(e->attachmentFileName(0), Gruss + ".pdf");
    EXPECT_EQ(e->attachmentFileName(1), Gruss + ".pdf");
    EXPECT_EQ(e->attachmentFileName(2), Gruss + ".eml");
    EXPECT_EQ(EmailObject::fromBytes(e->attachmentData(2))->subject(), Gruss);
}

}  // namespace
