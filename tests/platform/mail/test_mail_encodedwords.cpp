// Header texts written as several RFC 2047 encoded-words (as most mailers write a long non-ASCII
// subject or name) read back whole: each word decoded on its own, wherever a header text is read
// (subject, any header, display names, attachment and inner-message names).
#include "EmailObject.h"
#include "MailTestSupport.h"
#include "QtPrinters.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Expected text of most cases; the attachment test builds its expected names by appending an
// extension to it.
const QString Gruss = QString::fromUtf8("Grüße aus München");

// One header text: name labels failures through SCOPED_TRACE, raw is put into the message byte for
// byte, and decoded is what each reader must return.
struct WordCase {
    const char* name;
    QByteArray raw;
    QString decoded;
};

// The last two cases hold no encoded-word, so a reader that alters text without one, such as a
// stray "=?" or raw UTF-8 bytes, fails them.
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

// Headers passed in must end in CRLF themselves, since only one CRLF follows them to close the
// header block before the body.
QByteArray message(const QByteArray& headers, const QByteArray& body = "Body.\r\n") {
    return "From: a@example.org\r\nMIME-Version: 1.0\r\n" + headers + "\r\n" + body;
}

TEST(MailEncodedWords, SubjectAndHeadersDecodeWordByWord) {
    for (const WordCase& c : wordCases()) {
        SCOPED_TRACE(c.name);
        // The same raw text goes into Subject and into an unknown header, so the dedicated getter
        // and the generic lookup must both decode it.
        auto e = EmailObject::fromBytes(message("Subject: " + c.raw + "\r\nX-Topic: " + c.raw + "\r\n"));
        EXPECT_EQ(e->subject(), c.decoded);
        EXPECT_EQ(e->header(QStringLiteral("X-Topic")), c.decoded);
        // The message as stored keeps the words as they came.
        EXPECT_EQ(EmailObject::fromBytes(e->toMime())->subject(), c.decoded);
    }
}

TEST(MailEncodedWords, DisplayNamesDecodeWordByWord) {
    for (const WordCase& c : wordCases()) {
        // Skips "words among plain text" for its colon and "no word at all" for its percent sign;
        // the other cases run.
        if (c.raw.contains('"') || c.raw.contains('%') || c.raw.contains(':'))
            continue;  // not a phrase an address header can hold as it stands
        SCOPED_TRACE(c.name);
        // The text appears as the From phrase, as the second To entry, and inside a group named
        // team that ends at the semicolon.
        auto e = EmailObject::fromBytes(
            "From: " + c.raw + " <gruss@example.de>\r\nTo: ann@example.org, " + c.raw +
            " <max@example.de>, team: " + c.raw + " <eva@example.de>;\r\nSubject: names\r\n\r\nBody.\r\n");
        EXPECT_EQ(e->fromName(), c.decoded);
        EXPECT_EQ(e->fromAddress(), "gruss@example.de");
        EXPECT_TRUE(e->from().startsWith(c.decoded)) << e->from().toStdString();
        // The group is flattened into the To list, so ann, max and eva make three entries; ann has
        // no display name to check.
        ASSERT_EQ(e->numTo(), 3);
        EXPECT_EQ(e->toName(1), c.decoded);
        EXPECT_EQ(e->toAddr(1), "max@example.de");
        EXPECT_EQ(e->toName(2), c.decoded);
        EXPECT_EQ(e->toAddr(2), "eva@example.de");
    }
    // Inside quotes, as some mailers write them.
    auto quoted = EmailObject::fromBytes(
        message("To: \"=?UTF-8?B?R3LDvMOfZSBhdQ==?= =?UTF-8?B?cyBNw7xuY2hlbg==?=\" <max@example.de>\r\n"));
    // Words inside quotes are no encoded-words under RFC 2047, yet the name must decode as the
    // unquoted form does.
    ASSERT_EQ(quoted->numTo(), 1);
    EXPECT_EQ(quoted->toName(0), Gruss);
}

TEST(MailEncodedWords, AttachmentAndInnerMessageNamesDecodeWordByWord) {
    const QByteArray words = "=?UTF-8?B?R3LDvMOfZSBhdQ==?= =?UTF-8?B?cyBNw7xuY2hlbg==?=";
    // The text part becomes the body, leaving three attachments: a filename in
    // Content-Disposition, a name on Content-Type, and a nameless message/rfc822 part.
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
    // The nameless inner message is named from its decoded subject plus ".eml".
    EXPECT_EQ(e->attachmentFileName(2), Gruss + ".eml");
    // The rfc822 part's data is the whole inner message, which parses again with its subject
    // decoded.
    EXPECT_EQ(EmailObject::fromBytes(e->attachmentData(2))->subject(), Gruss);
}


// Mailers of East Asian text write a long subject or name as several encoded-words in a
// stateful charset (every ISO-2022-JP word starts with its own escape sequence and returns to
// ASCII), or in a multi-byte charset, cutting some inside a character.
struct CharsetCase {
    const char* charset;
    QByteArray bytes;       // `text` in `charset`
    QString text;
    QList<qsizetype> cuts;  // where the bytes are cut into words
};

// Cuts fall on character boundaries and inside characters; for ISO-2022 a later piece may start in
// the shifted state, so decoding must carry state across words.
std::vector<CharsetCase> charsetCases() {
    const QByteArray jis = "\x1b$B%F%9%H\x1b(B";  // テスト
    const QByteArray kr = "\x1b$)C\x0e\x30\x21\x33\x2a\x0f";  // 가나
    const QString test = QString::fromUtf8("テスト");
    return {
        {"ISO-2022-JP", jis + jis, test + test, {jis.size()}},
        {"ISO-2022-JP", jis + " abc " + jis, test + " abc " + test, {jis.size(), jis.size() + 5}},
        {"ISO-2022-JP", jis, test, {6}},          // inside a character: ESC $ B %F% | 9%H ESC ( B
        {"ISO-2022-JP", jis, test, {5, 7}},       // the later words carry no escape of their own
        {"ISO-2022-KR", kr + kr, QString::fromUtf8("가나가나"), {kr.size()}},
        {"ISO-2022-KR", kr, QString::fromUtf8("가나"), {6, 8}},
        {"Shift_JIS", "\x83\x65\x83\x58\x83\x67", test, {1, 3}},
        {"EUC-JP", "\xa5\xc6\xa5\xb9\xa5\xc8", test, {3}},
        {"GB18030", "\xb2\xe2\xca\xd4\x95\x32\x82\x36", QString::fromUtf8("测试𠀀"), {1, 6}},
        {"Big5", "\xb4\xfa\xb8\xd5", QString::fromUtf8("測試"), {1, 3}},
    };
}

// n cuts give n+1 pieces, the last taking the rest; the six Shift_JIS bytes cut at {1, 3} give
// pieces of 1, 2 and 3 bytes. Cuts must ascend and stay within the bytes.
QList<QByteArray> pieces(const CharsetCase& c) {
    QList<QByteArray> out;
    qsizetype from = 0;
    for (qsizetype cut : c.cuts) {
        out << c.bytes.mid(from, cut - from);
        from = cut;
    }
    out << c.bytes.mid(from);
    return out;
}

// The case's text as adjacent B words.
QByteArray encodedWords(const CharsetCase& c) {
    QByteArrayList words;
    for (const QByteArray& piece : pieces(c))
        words << "=?" + QByteArray(c.charset) + "?B?" + piece.toBase64() + "?=";
    return words.join("\r\n ");
}

// The case's text as RFC 2231 continuations of a parameter.
QByteArray continuations(const CharsetCase& c, const char* name) {
    QByteArrayList params;
    const QList<QByteArray> parts = pieces(c);
    for (qsizetype i = 0; i < parts.size(); ++i)
        params << QByteArray(name) + '*' + QByteArray::number(i) + "*=" + (i == 0 ? QByteArray(c.charset) + "''" : "") +
                      parts[i].toPercentEncoding();
    return params.join(";\r\n ");
}

bool hasControl(const QString& s) {
    // Any C0 control or DEL counts, which catches an escape, shift-in or shift-out byte leaking
    // into decoded text.
    return std::any_of(s.begin(), s.end(), [](QChar ch) { return ch.unicode() < 0x20 || ch.unicode() == 0x7f; });
}

TEST(MailEncodedWords, StatefulAndMultiByteCharsetsJoinAcrossWords) {
    QTemporaryDir dir;
    for (const CharsetCase& c : charsetCases()) {
        // Labels failures with the charset and the first cut; every case has at least one cut.
        SCOPED_TRACE(std::string(c.charset) + " cut at " + QByteArray::number(c.cuts.first()).toStdString());
        const QByteArray words = encodedWords(c);
        // Attachment 0 is named by encoded-words plus .pdf in a quoted filename; attachments 1 and
        // 2 by RFC 2231 continuations of filename and of the Content-Type name, without extension.
        const QByteArray body =
            "--b\r\nContent-Type: text/plain\r\n\r\nText.\r\n"
            "--b\r\nContent-Type: application/pdf\r\nContent-Disposition: attachment; filename=\"" + words +
            ".pdf\"\r\n\r\nA\r\n"
            "--b\r\nContent-Type: application/pdf\r\nContent-Disposition: attachment;\r\n " +
            continuations(c, "filename") + "\r\n\r\nB\r\n"
            "--b\r\nContent-Type: application/pdf;\r\n " + continuations(c, "name") + "\r\n\r\nC\r\n"
            "--b--\r\n";
        // The same words are the From and To display names and the subject, so each header reader
        // meets the split text.
        auto e = EmailObject::fromBytes("From: " + words + " <jp@example.jp>\r\nTo: " + words +
                                        " <to@example.jp>\r\nSubject: " + words +
                                        "\r\nMIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=b\r\n\r\n" + body);
        EXPECT_EQ(e->subject(), c.text);
        EXPECT_EQ(e->fromName(), c.text);
        EXPECT_EQ(e->fromAddress(), "jp@example.jp");
        ASSERT_EQ(e->numTo(), 1);
        EXPECT_EQ(e->toName(0), c.text);
        ASSERT_EQ(e->numAttachments(), 3);
        for (int i = 0; i < 3; ++i) {
            const QString name = e->attachmentFileName(i);
            EXPECT_EQ(name, i == 0 ? c.text + ".pdf" : c.text) << i;
            EXPECT_FALSE(hasControl(name)) << i;
            const QString saved = e->saveAttachedFile(i, dir.path());
            // The name used on disk must be free of control characters too, not only the name
            // attachmentFileName returns.
            EXPECT_FALSE(hasControl(QFileInfo(saved).fileName())) << i;
            // Removed so no later case meets a file left by this one.
            QFile::remove(saved);
        }
        EXPECT_FALSE(hasControl(e->subject() + e->fromName() + e->from()));
    }
}

}  // namespace
