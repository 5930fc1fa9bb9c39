// Building mail: headers, recipients, bodies and attachments of new messages, what is written,
// and what goes to the SMTP session.
#include "MailTestSupport.h"
#include "core/Clock.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The MIME skeleton of a message: each part's content type, in order, nested by indentation.
QStringList structureOf(const QByteArray& mime) {
    // Lists the lowercased type/subtype of every Content-Type header line in document order, as
    // one flat list, so nesting shows only as order; for example, a mixed message with an
    // alternative body and one attachment gives multipart/mixed, multipart/alternative,
    // text/plain, text/html, text/plain.
    QStringList out;
    // Case-insensitive and multiline, so ^ matches at each line start and only lines that begin
    // with the header count; parameters such as charset or boundary after the type are not
    // captured.
    static const QRegularExpression rx(QStringLiteral("(?im)^content-type:\\s*([a-z0-9.+-]+/[a-z0-9.+-]+)"));
    // Latin-1 turns each byte into exactly one character, so no byte of the message is dropped or
    // rejected before matching.
    auto it = rx.globalMatch(QString::fromLatin1(mime));
    while (it.hasNext())
        out << it.next().captured(1).toLower();
    return out;
}

// True when no byte has the high bit set; the cast matters because char may be signed, and then
// 0x80 and above would read as negative and pass a plain comparison.
bool isSevenBit(const QByteArray& bytes) {
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

// Splits on LF only, so the CR before each LF stays in the piece and is counted in its length; an
// empty input gives 0.
int longestLine(const QByteArray& bytes) {
    int longest = 0;
    for (const QByteArray& line : bytes.split('\n'))
        longest = std::max(longest, int(line.size()));
    return longest;
}

// False for any LF not preceded by CR, including an LF at index 0; bare CRs are not checked, and
// empty input is true.
bool hasOnlyCrlf(const QByteArray& bytes) {
    for (qsizetype i = 0; i < bytes.size(); ++i)
        if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r'))
            return false;
    return true;
}

TEST(MailBuild, NewMessageHasDateAndMessageId) {
    // The two-second margin lets the later greater-or-equal check pass when the stored date is
    // coarser than the clock or was taken a moment earlier.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-2);
    auto e = NewEmail();
    EXPECT_FALSE(e->uid().isEmpty());
    EXPECT_TRUE(e->uid().contains('@'));
    EXPECT_GE(e->date(), before);
    // Each new message gets its own id, not one shared value.
    EXPECT_NE(NewEmail()->uid(), e->uid());
    const QByteArray mime = e->toMime();
    // The Date header either opens the message or follows a line end, so a match inside some other
    // header's value does not count.
    EXPECT_TRUE(mime.contains("\r\nDate: ") || mime.startsWith("Date: "));
    EXPECT_TRUE(mime.contains("Message-Id: <" + e->uid().toUtf8() + ">"));
}

TEST(MailBuild, FieldsRoundTripThroughSaveAndLoad) {
    auto e = NewEmail();
    e->setSubject(QString::fromUtf8("Grüße – 東京"));
    e->setFromName(QString::fromUtf8("Müller, Jürgen"));
    e->setFromAddress("j@example.de");
    e->addTo(QString::fromUtf8("Smith, John"), "john@example.org");
    e->addTo(QString::fromUtf8("Zoë"), "zoe@example.org");
    // The list parser must keep the quoted comma inside "Doe, Jane" as part of the name, giving
    // two more To entries: four in all, with jane at index 3.
    e->addMultipleTo("a@example.org, \"Doe, Jane\" <jane@example.org>");
    e->addCc("", "cc@example.org");
    e->addBcc("Hidden", "bcc@example.org");
    e->setMailer("Nuvix by Morvane");
    e->addHeader("X-Priority", "1");
    const QDateTime when = QDateTime::fromString("2026-05-04T03:02:01", Qt::ISODate);
    e->setDate(when);
    // With a return receipt on, the reloaded message names the sender's address as the receipt
    // address.
    e->setReturnReceipt(true);
    e->setPlainTextBody(QString::fromUtf8("Plain ü"));
    e->setHtmlBody(QString::fromUtf8("<p>HTML €</p>"));

    const QByteArray mime = e->toMime();
    // Non-ASCII subject, names and bodies must all be encoded so the written message stays 7-bit
    // with CRLF line ends.
    EXPECT_TRUE(isSevenBit(mime));
    EXPECT_TRUE(hasOnlyCrlf(mime));
    auto r = EmailObject::fromBytes(mime);
    EXPECT_EQ(r->subject(), e->subject());
    EXPECT_EQ(r->fromName(), QString::fromUtf8("Müller, Jürgen"));
    EXPECT_EQ(r->fromAddress(), "j@example.de");
    ASSERT_EQ(r->numTo(), 4);
    EXPECT_EQ(r->toName(0), "Smith, John");
    EXPECT_EQ(r->toName(1), QString::fromUtf8("Zoë"));
    EXPECT_EQ(r->toAddr(3), "jane@example.org");
    EXPECT_EQ(r->ccAddr(0), "cc@example.org");
    EXPECT_EQ(r->bccAddr(0), "bcc@example.org");
    EXPECT_EQ(r->mailer(), "Nuvix by Morvane");
    EXPECT_EQ(r->header("X-Priority"), "1");
    EXPECT_EQ(r->date(), when);
    EXPECT_EQ(r->uid(), e->uid());
    EXPECT_EQ(r->returnReceiptAddress(), "j@example.de");
    EXPECT_EQ(r->plainTextBody(), QString::fromUtf8("Plain ü"));
    EXPECT_EQ(r->htmlBody(), QString::fromUtf8("<p>HTML €</p>"));
    // Both bodies and no attachments give a multipart/alternative holding plain text before HTML.
    EXPECT_EQ(structureOf(mime), QStringList({"multipart/alternative", "text/plain", "text/html"}));
    // A blank address, and a list holding only separators, are both refused with MailError.
    EXPECT_THROW(e->addTo("x", "  "), MailError);
    EXPECT_THROW(e->addMultipleTo(",,,"), MailError);
}

TEST(MailBuild, FromTextSenderNameAndAddressEditTheFirstMailbox) {
    auto e = NewEmail();
    // setFrom parses the display form; the later setters then rewrite only the name or only the
    // address of that first mailbox.
    e->setFrom("\"Doe, Jane\" <jane@example.org>");
    EXPECT_EQ(e->fromName(), "Doe, Jane");
    EXPECT_EQ(e->fromAddress(), "jane@example.org");
    e->setFromName("Jane D.");
    // The new name has a period, so it is written in quotes.
    EXPECT_EQ(e->from(), "\"Jane D.\" <jane@example.org>");
    e->setFromAddress("jd@example.org");
    EXPECT_EQ(e->fromAddress(), "jd@example.org");
    auto n = NewEmail();
    n->setFromAddress("only@example.org");  // no From yet: one is made
    EXPECT_EQ(n->from(), "only@example.org");
}

// Each case pairs a text with the charset the body should be written in, although the body charset
// is first set to iso-8859-1: text that fits Latin-1 keeps it and text beyond it moves to utf-8.
TEST(MailBuild, CharsetsLatin1WhereItFitsElseUtf8) {
    struct Case {
        QString text;
        const char* charset;
    } cases[] = {{"plain ascii", "us-ascii"}, {QString::fromUtf8("café"), "iso-8859-1"}, {QString::fromUtf8("€ 東京"), "utf-8"},
                 // One line longer than SMTP allows (an HTML document is often one line).
                 {QString(3000, QLatin1Char('a')), "us-ascii"}, {QString::fromUtf8("é") + QString(3000, QLatin1Char('b')), "iso-8859-1"},
                 {QString::fromUtf8("東") + QString(3000, QLatin1Char('c')), "utf-8"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.left(10).toStdString());
        auto e = NewEmail();
        e->setBodyCharset("iso-8859-1");
        e->setHeaderCharset("iso-8859-1");
        e->setPlainTextBody(c.text);
        e->setHtmlBody(QStringLiteral("<html><body>%1</body></html>").arg(c.text));
        e->setSubject(c.text.left(40));
        const QByteArray mime = e->toMime();
        EXPECT_TRUE(isSevenBit(mime)) << mime.toStdString();
        // The 3000-character lines must still come out at most 998 long, so long one-line bodies
        // have to be encoded or wrapped.
        EXPECT_LE(longestLine(mime), 998);
        auto r = EmailObject::fromBytes(mime);
        EXPECT_EQ(r->plainTextBody().trimmed(), c.text);  // a single part ends with its line end
        EXPECT_TRUE(r->htmlBody().contains(c.text));
        EXPECT_EQ(r->subject(), c.text.left(40));
        // The charset is compared only for the two non-ASCII expectations.
        if (qstrcmp(c.charset, "us-ascii") != 0) {
            EXPECT_EQ(r->bodyCharset(), c.charset);
        }
    }
}

// HTML holding characters outside Latin-1 moves the body charset to utf-8 and rewrites the page's
// own meta charset to agree.
TEST(MailBuild, HtmlMetaCharsetNamesThePartsCharset) {
    auto e = NewEmail();
    e->setBodyCharset("iso-8859-1");
    e->setHtmlBody(QString::fromUtf8("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\"></head><body>東京</body></html>"));
    EXPECT_EQ(e->bodyCharset(), "utf-8");
    EXPECT_TRUE(e->htmlBody().contains("charset=utf-8"));
}

// The first save may normalize a fixture, so stability is checked between the first and second
// saves, not against the file's bytes.
TEST(MailBuild, SaveLoadSaveKeepsTheBytes) {
    for (const char* fixture : {"layout.eml", "encoded.eml", "rfc822.eml", "latin2.eml"}) {
        auto first = LoadEmailFile(mailFixture(fixture));
        const QByteArray once = first->toMime();
        EXPECT_TRUE(hasOnlyCrlf(once)) << fixture;
        const QByteArray twice = EmailObject::fromBytes(once)->toMime();
        EXPECT_EQ(once, twice) << fixture;
    }
    // Mail stored with bare LF line ends is written with CRLF all the same.
    QByteArray lf = readAll(mailFixture("layout.eml"));
    // Bare LF input must still parse into the same four attachments with the same decoded data as
    // the CRLF original.
    lf.replace("\r\n", "\n");
    auto unix = EmailObject::fromBytes(lf);
    EXPECT_TRUE(hasOnlyCrlf(unix->toMime()));
    EXPECT_EQ(unix->numAttachments(), 4);
    EXPECT_EQ(unix->attachmentData(1), LoadEmailFile(mailFixture("layout.eml"))->attachmentData(1));

    auto built = NewEmail();
    built->setHtmlBody("<p>x</p>");
    // Three hundred 0xff bytes cannot be written as 7-bit text, so the round trip covers an
    // encoded binary attachment.
    built->addDataAttachment("a.bin", QByteArray(300, '\xff'));
    const QByteArray once = built->toMime();
    EXPECT_EQ(EmailObject::fromBytes(once)->toMime(), once);
}

TEST(MailBuild, SaveEmlWritesTheWholeMessage) {
    QTemporaryDir dir;
    auto e = NewEmail();
    e->setSubject("file");
    e->setPlainTextBody("body");
    e->saveEml(dir.filePath("m.eml"));
    // The file holds exactly the bytes toMime returns; a missing parent directory raises
    // NuvixError.
    EXPECT_EQ(readAll(dir.filePath("m.eml")), e->toMime());
    EXPECT_THROW(e->saveEml(dir.filePath("no/such/dir/m.eml")), NuvixError);
}

TEST(MailBuild, AttachmentsAddAndRemoveRoundTrip) {
    QTemporaryDir dir;
    QFile f(dir.filePath("photo.png"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // An 8-byte PNG signature, then filler, so the attachment holds CR, LF, control and high bytes
    // that must survive unchanged.
    f.write(QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(100, 'x'));
    f.close();

    auto e = NewEmail();
    e->setPlainTextBody("text");
    e->addFileAttachment(f.fileName());
    // The Windows path must shrink to its last component, and the empty data must still become an
    // attachment of size 0.
    e->addDataAttachment(QString::fromUtf8("C:\\tmp\\résumé.txt"), QByteArray());  // empty and non-ASCII
    e->addDataAttachment("data.bin", QByteArray("\0\1\2", 3));
    // A missing file and an empty name are both refused with MailError.
    EXPECT_THROW(e->addFileAttachment(dir.filePath("missing.png")), MailError);
    EXPECT_THROW(e->addDataAttachment("", "x"), MailError);
    // Attachments wrap the message in multipart/mixed with the text body as its first part.
    EXPECT_EQ(structureOf(e->toMime()).mid(0, 2), QStringList({"multipart/mixed", "text/plain"}));

    auto r = EmailObject::fromBytes(e->toMime());
    ASSERT_EQ(r->numAttachments(), 3);
    EXPECT_EQ(r->attachmentFileName(0), "photo.png");
    EXPECT_EQ(r->attachmentData(0), readAll(f.fileName()));
    EXPECT_EQ(r->attachmentFileName(1), QString::fromUtf8("résumé.txt"));
    EXPECT_EQ(r->attachmentSize(1), 0);
    EXPECT_EQ(r->attachmentData(2), QByteArray("\0\1\2", 3));
    EXPECT_EQ(r->plainTextBody(), "text");

    r->removeAttachment(1);
    // After one of three is removed, only indexes 0 and 1 remain, so index 2 is out of range.
    EXPECT_THROW(r->removeAttachment(2), MailError);
    auto again = EmailObject::fromBytes(r->toMime());
    ASSERT_EQ(again->numAttachments(), 2);
    EXPECT_EQ(again->attachmentFileName(1), "data.bin");
    EXPECT_EQ(again->plainTextBody(), "text");
    // Indexes shift down after each removal, so removing index 0 twice empties the list of two.
    again->removeAttachment(0);
    again->removeAttachment(0);
    EXPECT_EQ(EmailObject::fromBytes(again->toMime())->numAttachments(), 0);
}

// Attachment first and bodies later: the written body still comes first, as a
// multipart/alternative ahead of the attachment part.
TEST(MailBuild, BodiesAddedToAMessageWithAttachmentsGoFirst) {
    auto e = NewEmail();
    e->addDataAttachment("a.txt", "a");
    e->setHtmlBody("<p>h</p>");
    e->setPlainTextBody("p");
    EXPECT_EQ(structureOf(e->toMime()), QStringList({"multipart/mixed", "multipart/alternative", "text/plain", "text/html", "text/plain"}));
    auto r = EmailObject::fromBytes(e->toMime());
    EXPECT_EQ(r->plainTextBody(), "p");
    EXPECT_EQ(r->numAttachments(), 1);
}

TEST(MailBuild, SendingHidesBccButTheObjectKeepsIt) {
    auto e = NewEmail();
    e->setFrom("\"Sender, The\" <s@example.org>");
    e->addTo("A", "a@example.org");
    e->addMultipleTo("team: b@example.org, A <A@example.org>;");
    e->addCc("C", "c@example.org");
    e->addBcc("B", "b@example.org");
    e->addBcc("Z", "z@example.org");
    e->setPlainTextBody("hi");
    const OutgoingMail out = e->forSending();
    EXPECT_EQ(out.from, "s@example.org");
    EXPECT_EQ(out.recipients, QStringList({"a@example.org", "b@example.org", "c@example.org", "z@example.org"}));
    // The bytes sent carry neither the Bcc header nor its addresses, while the object's own saved
    // form keeps both.
    EXPECT_FALSE(out.bytes.contains("Bcc:"));
    EXPECT_FALSE(out.bytes.contains("z@example.org"));
    EXPECT_TRUE(hasOnlyCrlf(out.bytes));
    EXPECT_TRUE(e->toMime().contains("Bcc: "));
    EXPECT_EQ(e->numBcc(), 2);
}

// RFC 2047 allows an encoded-word at most 75 characters; some readers show a longer one
// wrongly (a doubled blank where it was cut). Long non-ASCII texts are split over several.
TEST(MailBuild, LongNonAsciiTextsAreWrittenInEncodedWordsOfAtMost75Characters) {
    const QString japanese = QString::fromUtf8("東京都千代田区の会議室で来週の月曜日に開かれる予定の定例会議について");
    const QString german = QString::fromUtf8("Jürgen Müller-Lüdenscheidt, Geschäftsführer der Größten Bäckerei Österreichs");
    const QString mixed = QString::fromUtf8("Zoë ") + QString(60, QLatin1Char('x')) + QString::fromUtf8(" Ångström");
    // Matches one encoded word, =?charset?B or Q?text?=, holding no blank or question mark inside.
    static const QRegularExpression word(QStringLiteral("=\\?[^?\\s]+\\?[BbQq]\\?[^?\\s]*\\?="));
    // Japanese mailers write ISO-2022-JP: each word shifts into the charset and back on its own.
    for (const char* charset : {"", "iso-2022-jp"}) {
        for (const QString& text : {japanese, german, mixed}) {
            SCOPED_TRACE(text.toStdString() + " " + charset);
            auto e = NewEmail();
            e->setHeaderCharset(charset);
            e->setSubject(text);
            e->setFromName(text);
            e->setFromAddress("sender@example.org");
            e->addTo(text, "to@example.org");
            e->addCcText(text);
            e->addHeader("X-Topic", text);
            e->setPlainTextBody("body");
            e->addDataAttachment(text + ".pdf", "%PDF");
            // Both the stored form and the form sent must keep every encoded word within 75
            // characters and still decode to the exact original text.
            for (const QByteArray& mime : {e->toMime(), e->forSending().bytes}) {
                int words = 0;
                for (auto it = word.globalMatch(QString::fromLatin1(mime)); it.hasNext();) {
                    const QString w = it.next().captured();
                    EXPECT_LE(w.size(), 75) << w.toStdString();
                    ++words;
                }
                EXPECT_GT(words, 0);
                auto r = EmailObject::fromBytes(mime);
                EXPECT_EQ(r->subject(), text);
                EXPECT_EQ(r->fromName(), text);
                EXPECT_EQ(r->header("X-Topic"), text);
                ASSERT_EQ(r->numAttachments(), 1);
                EXPECT_EQ(r->attachmentFileName(0), text + ".pdf");
            }
            // To and Cc are checked on the stored form; the Cc given only as text must reappear in
            // the written header.
            auto r = EmailObject::fromBytes(e->toMime());
            ASSERT_EQ(r->numTo(), 1);
            EXPECT_EQ(r->toName(0), text);
            EXPECT_TRUE(r->header("Cc").contains(text));
        }
    }
}

// The bundle takes ownership of each message moved in; an index past the end and a null message
// both raise MailError.
TEST(MailBuild, BundleHoldsItsMessages) {
    auto b = NewEmailBundle();
    EXPECT_EQ(b->messageCount(), 0);
    auto e = NewEmail();
    e->setSubject("one");
    b->addEmail(std::move(e));
    b->addEmail(NewEmail());
    EXPECT_EQ(b->messageCount(), 2);
    EXPECT_EQ(b->getEmail(0).subject(), "one");
    EXPECT_THROW(b->getEmail(2), MailError);
    EXPECT_THROW(b->addEmail(nullptr), MailError);
}

}  // namespace

TEST(MailBuild, RecipientsKnownOnlyByTheirTextSurviveWritingAndStayOutOfTheEnvelope) {
    EmailObject m;
    m.setFromAddress(QStringLiteral("me@example.org"));
    // Text holding no address is kept in the written header but yields no recipient; the blank Bcc
    // text leaves no Bcc at all.
    m.addToText(QStringLiteral("Bob; Ann"));
    m.addTo(QStringLiteral("Carl"), QStringLiteral("carl@example.org"));
    m.addCcText(QStringLiteral(u"Jürgen Müller"));
    m.addBccText(QStringLiteral("   "));  // nothing to keep
    std::unique_ptr<EmailObject> back = EmailObject::fromBytes(m.toMime());
    EXPECT_TRUE(back->header(QStringLiteral("To")).contains(QStringLiteral("Bob; Ann")));
    EXPECT_TRUE(back->header(QStringLiteral("Cc")).contains(QStringLiteral(u"Jürgen Müller")));
    EXPECT_EQ(back->numTo(), 1);
    EXPECT_EQ(back->toAddr(0), "carl@example.org");
    EXPECT_EQ(back->numCc(), 0);
    EXPECT_EQ(back->numBcc(), 0);
    // Only the recipient with a real address reaches the envelope.
    EXPECT_EQ(m.forSending().recipients, QStringList{QStringLiteral("carl@example.org")});
}

// Outlook and Simple MAPI callers hand recipients over as display texts joined by "; ", and a
// display text is often the address itself (Outlook writes such a name in single quotes). Each
// piece that is an address becomes that recipient; the names between stay as the text they were.
TEST(MailBuild, RecipientTextsThatHoldAddressesBecomeThoseRecipients) {
    struct Case {
        const char* text;
        QStringList addresses;  // the recipients, in order
        QStringList names;      // their display names
        const char* kept;       // a text the written header still holds, beside the recipients
    };
    const Case cases[] = {
        {"dev@age.apache.org", {"dev@age.apache.org"}, {""}, ""},
        {"'ann@example.org'", {"ann@example.org"}, {""}, ""},
        {"\"bob@example.org\"", {"bob@example.org"}, {""}, ""},
        {"Ann Lee <ann@example.org>; bob@example.org", {"ann@example.org", "bob@example.org"}, {"Ann Lee", ""}, ""},
        {"\"Lee; Ann\" <ann@example.org>", {"ann@example.org"}, {"Lee; Ann"}, ""},
        {"Bob; ann@example.org; Carl; Dora", {"ann@example.org"}, {""}, "Carl; Dora"},
        {"Bob; Ann", {}, {}, "Bob; Ann"},
        {"Müller, Jürgen", {}, {}, "Müller, Jürgen"},
        {"Jürgen Müller <jm@example.de>", {"jm@example.de"}, {"Jürgen Müller"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromUtf8(c.text);
        EmailObject m;
        m.setFromAddress(QStringLiteral("me@example.org"));
        m.addToText(text);
        m.addCcText(text);
        std::unique_ptr<EmailObject> back = EmailObject::fromBytes(m.toMime());
        // The built object and its reloaded copy must agree on the same addresses and names, in
        // order.
        for (const EmailObject* e : {&m, back.get()}) {
            QStringList to, names, cc;
            for (int i = 0; i < e->numTo(); ++i) {
                to << e->toAddr(i);
                names << e->toName(i);
            }
            for (int i = 0; i < e->numCc(); ++i)
                cc << e->ccAddr(i);
            EXPECT_EQ(to, c.addresses);
            EXPECT_EQ(names, c.names);
            EXPECT_EQ(cc, c.addresses);
        }
        EXPECT_TRUE(back->header(QStringLiteral("To")).contains(QString::fromUtf8(c.kept))) << back->header(QStringLiteral("To")).toStdString();
        // To and Cc carry the same text, yet the envelope lists each address only once.
        EXPECT_EQ(m.forSending().recipients, c.addresses);  // To and Cc name the same ones
    }
}
