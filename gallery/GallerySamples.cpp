/*
 * Produces the raw sample messages as MIME text with CRLF line ends, plus a drawn PNG and a
 * one-page PDF used as attachments and as a theme image. The private helpers compose each message:
 * Head writes the address, subject and date lines, Encoded turns non-ASCII header text into an RFC
 * 2047 base64 word, and either OnePart adds a single 8-bit UTF-8 body or Part adds base64 parts of
 * a multipart body that the caller closes with its "--boundary--" line. Every Date header is
 * written at a fixed UTC+1 offset. ShortMails builds a list of short, dated messages that Plain
 * turns into MIME text.
 */
#include "GallerySamples.h"

#include <QBuffer>
#include <QTimeZone>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPolygonF>

namespace GallerySamples {

namespace {

// A fixed offset of 3600 seconds, so every Date header ends in +0100 whatever the local time zone
// is.
const QTimeZone kZone(3600);

QByteArray DateHeader(const QDateTime& when) {
    // Gives the form "Sat, 09 Mar 2024 18:42:00 +0100"; the hour shown depends on how the local
    // time converts to +0100.
    return when.toTimeZone(kZone).toString(Qt::RFC2822Date).toLatin1();
}

// An RFC 2047 word for a header text that is not ASCII.
QByteArray Encoded(const QString& text) {
    // A single code unit above 127 sends the whole text into one encoded word; pure ASCII text is
    // passed through unchanged, e.g. "Tester".
    for (QChar c : text)
        if (c.unicode() > 127)
            return "=?UTF-8?B?" + text.toUtf8().toBase64() + "?=";
    return text.toLatin1();
}

QByteArray Mailbox(const QString& name, const QByteArray& address) {
    // The name part goes through Encoded, while the address bytes are used as given.
    return Encoded(name) + " <" + address + ">";
}

// Base64 in lines of 76 characters.
QByteArray Lines(const QByteArray& data) {
    // Every line, the last included, ends in CRLF; 100 input bytes give 136 base64 characters, so
    // lines of 76 and 60.
    const QByteArray b64 = data.toBase64();
    QByteArray out;
    for (qsizetype i = 0; i < b64.size(); i += 76)
        out += b64.mid(i, 76) + "\r\n";
    return out;
}

// CRLF is first collapsed to LF so existing pairs are not doubled, e.g. "a\r\nb\n" becomes
// "a\nb\n" and then "a\r\nb\r\n".
QByteArray Crlf(QByteArray text) { return text.replace("\r\n", "\n").replace("\n", "\r\n"); }

// The header lines every sample starts with; `cc` only where given.
QByteArray Head(const QByteArray& from, const QByteArray& to, const QString& subject, const QDateTime& date,
                const QByteArray& cc = {}) {
    // from and to arrive already formatted, while the subject is encoded here; the returned block
    // ends with CRLF, ready for further header lines.
    return "From: " + from + "\r\nTo: " + to + "\r\n" + (cc.isEmpty() ? QByteArray() : "Cc: " + cc + "\r\n") +
           "Subject: " + Encoded(subject) + "\r\nDate: " + DateHeader(date) + "\r\n";
}

// The rest of a message of one text part in UTF-8: its content headers and the text.
QByteArray OnePart(const char* type, const QByteArray& text) {
    // The blank line after the headers starts the body, which is appended unchanged, so callers
    // convert line ends first where needed.
    return QByteArray("MIME-Version: 1.0\r\nContent-Type: ") + type +
           "; charset=utf-8\r\nContent-Transfer-Encoding: 8bit\r\n\r\n" + text;
}

// One part of a multipart body in base64, after its boundary line; `more` adds header lines.
QByteArray Part(const char* boundary, const char* type, const QByteArray& data, const QByteArray& more = {}) {
    // Each `more` passed by callers ends in CRLF, so the blank line that follows still ends the
    // part's headers.
    return QByteArray("--") + boundary + "\r\nContent-Type: " + type + "\r\nContent-Transfer-Encoding: base64\r\n" +
           more + "\r\n" + Lines(data);
}

}  // namespace

// Every shape is placed in proportion to width and height, so any size shows the same sky, sun,
// mountain, snow cap and grass.
QByteArray Picture(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, height);
    sky.setColorAt(0, QColor(70, 130, 200));
    sky.setColorAt(1, QColor(200, 225, 245));
    p.fillRect(image.rect(), sky);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 220, 90));
    // The sun sits at 78% across and 25% down with a radius of 10% of the height: for 200×120, a
    // centre at (156, 30) and a radius of 12.
    p.drawEllipse(QPointF(width * 0.78, height * 0.25), height * 0.1, height * 0.1);
    p.setBrush(QColor(90, 100, 120));
    p.drawPolygon(QPolygonF({QPointF(0, height * 0.8), QPointF(width * 0.3, height * 0.3), QPointF(width * 0.55, height * 0.7),
                             QPointF(width * 0.75, height * 0.45), QPointF(width, height * 0.75), QPointF(width, height),
                             QPointF(0, height)}));
    p.setBrush(QColor(250, 250, 255));
    // The snow cap shares its top point with the mountain's highest peak at (0.3 w, 0.3 h).
    p.drawPolygon(QPolygonF({QPointF(width * 0.3, height * 0.3), QPointF(width * 0.25, height * 0.4),
                             QPointF(width * 0.36, height * 0.39)}));
    p.setBrush(QColor(60, 140, 70));
    p.drawRect(QRectF(0, height * 0.85, width, height * 0.15));
    // Painting is finished before the image is saved.
    p.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // The PNG is written into the QBuffer, which grows the png array.
    image.save(&buffer, "PNG");
    return png;
}

QByteArray PdfFile(const QString& title) {
    const QByteArray text = title.toLatin1();
    // Helvetica at 18 points, placed 72 points from the left and 720 up on the 612×792 page.
    const QByteArray stream = "BT /F1 18 Tf 72 720 Td (" + text + ") Tj ET";
    // /Length is the stream's size in bytes: 31 fixed characters plus the title, e.g. 50 for
    // "Overview March 2024".
    return "%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
           "2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj\n"
           "3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
           "/Resources << /Font << /F1 5 0 R >> >> >> endobj\n"
           "4 0 obj << /Length " + QByteArray::number(stream.size()) + " >> stream\n" + stream +
           "\nendstream endobj\n5 0 obj << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> endobj\n"
           "trailer << /Root 1 0 R >>\n%%EOF\n";
}

QByteArray HtmlWithPicture() {
    const QString html = QStringLiteral(
        "<html><body style=\"font-family: sans-serif\">"
        "<p>Hallo zusammen,</p>"
        "<p>hier das schönste Bild vom Ausflug auf den Üetliberg am Samstag. Die Aussicht über den "
        "Zürichsee war großartig, und zum Glück hat das Wetter bis zum Abend gehalten.</p>"
        "<p><img src=\"cid:aussicht@example.de\" alt=\"Aussicht\" width=\"480\" height=\"300\"></p>"
        "<p>Die anderen Fotos lade ich heute Abend hoch. Wer kommt nächstes Mal mit auf den "
        "<b>Pilatus</b>?</p>"
        "<p>Liebe Grüße<br>Björn</p></body></html>");
    return Head(Mailbox(QStringLiteral("Björn Müller"), "bjoern.mueller@example.de"),
                Mailbox(QStringLiteral("Tester"), "tester@example.org"),
                QStringLiteral("Fotos vom Ausflug auf den Üetliberg"), QDateTime(QDate(2024, 3, 9), QTime(18, 42))) +
           "Message-ID: <ausflug-2024@example.de>\r\nMIME-Version: 1.0\r\n"
           "Content-Type: multipart/related; boundary=\"rel-1\"; type=\"text/html\"\r\n\r\n" +
           Part("rel-1", "text/html; charset=utf-8", html.toUtf8()) +
           Part("rel-1", "image/png", Picture(480, 300), "Content-ID: <aussicht@example.de>\r\n") + "--rel-1--\r\n";
}

QByteArray PlainWithAttachments() {
    const QString text = QStringLiteral(
        "Dear team,\n\nplease find attached the quarterly report for Q1 2024 and the overview of "
        "the March figures.\nThe summary: revenue grew by 4.2 %, costs stayed within the budget.\n\n"
        "Questions are welcome until Friday.\n\nBest regards,\nChen Wei 陈伟\nFinance\n");
    // multipart/mixed with a plain text part first, then two PDFs and a PNG; two file names use
    // the RFC 2231 filename* form and one is quoted plain, and a Cc line and X-Priority are
    // included.
    return Head(Mailbox(QStringLiteral("Chen Wei 陈伟"), "chen.wei@example.cn"),
                Mailbox(QStringLiteral("Tester"), "tester@example.org") + ", " +
                    Mailbox(QStringLiteral("Ann Smith"), "ann@example.org"),
                QStringLiteral("Quarterly report – Q1 2024"), QDateTime(QDate(2024, 3, 8), QTime(9, 15)),
                Mailbox(QStringLiteral("Søren Ørsted"), "soren@example.dk")) +
           "Message-ID: <q1-report@example.cn>\r\nMIME-Version: 1.0\r\nX-Priority: 1\r\n"
           "Content-Type: multipart/mixed; boundary=\"mix-1\"\r\n\r\n" +
           Part("mix-1", "text/plain; charset=utf-8", Crlf(text.toUtf8())) +
           Part("mix-1", "application/pdf", PdfFile(QStringLiteral("Overview March 2024")),
                "Content-Disposition: attachment; filename*=UTF-8''%C3%9Cbersicht%20M%C3%A4rz.pdf\r\n") +
           Part("mix-1", "application/pdf", PdfFile(QStringLiteral("Quarterly report Q1 2024")),
                "Content-Disposition: attachment; filename=\"Quarterly report Q1 2024.pdf\"\r\n") +
           Part("mix-1", "image/png", Picture(320, 200),
                "Content-Disposition: attachment; filename*=UTF-8''Stra%C3%9Fe%20am%20Hafen.png\r\n") +
           "--mix-1--\r\n";
}

QByteArray PlainLetter() {
    const QString text = QStringLiteral(
        "Hi,\n\nthe minutes of Tuesday's meeting:\n\n"
        "1. The new release goes out on 2 April.\n"
        "2. Ann writes the release notes; Bob tests the importers.\n"
        "3. Next meeting: Tuesday, 10:00, room 2.14.\n\n"
        "> Can we move the review to Thursday?\n"
        "Yes, Thursday works for everyone.\n\nAnn\n");
    // The To field is a bare address without a display name, and its Message-ID is the one
    // SentReply answers through In-Reply-To.
    return Head(Mailbox(QStringLiteral("Ann Smith"), "ann@example.org"), "tester@example.org",
                QStringLiteral("Minutes of Tuesday's meeting"), QDateTime(QDate(2024, 3, 7), QTime(16, 5))) +
           "Message-ID: <minutes-0305@example.org>\r\n" + OnePart("text/plain", Crlf(text.toUtf8()));
}

QByteArray Newsletter() {
    const QString html = QStringLiteral(
        "<html><body style=\"margin:0;font-family:Georgia,serif;background:#f4f1ea\">"
        "<table width=\"100%\" cellpadding=\"16\"><tr><td style=\"background:#2d4a3e;color:white\">"
        "<h1 style=\"margin:0\">Nordic Trails</h1><p style=\"margin:0\">Spring issue · March 2024</p></td></tr>"
        "<tr><td><h2>Five huts for the first weekend of spring</h2>"
        "<p>From Abisko to Åre: the huts open again in April. We list five that are easy to reach "
        "by train, with prices and how to book.</p>"
        "<p><a href=\"https://example.com/huts\">Read the whole article</a></p>"
        "<h2>Gear: what goes into a day pack</h2><ul><li>Wind jacket</li><li>Thermos</li>"
        "<li>Map and compass</li></ul></td></tr>"
        "<tr><td style=\"font-size:small;color:#666\">You receive this letter because you subscribed "
        "at example.com. <a href=\"https://example.com/unsubscribe\">Unsubscribe</a></td></tr></table>"
        "</body></html>");
    const QString text = QStringLiteral("Nordic Trails - Spring issue, March 2024\n\nFive huts for the first "
                                        "weekend of spring...\n");
    // From is written literally because it is plain ASCII; multipart/alternative puts the plain
    // text before the HTML, and this address matches the Newsletters rule.
    return Head("Nordic Trails <letter@example.com>", "tester@example.org",
                QStringLiteral("Spring issue: five huts from Abisko to Åre"), QDateTime(QDate(2024, 3, 6), QTime(7, 0))) +
           "Message-ID: <spring-2024@example.com>\r\nMIME-Version: 1.0\r\n"
           "Content-Type: multipart/alternative; boundary=\"alt-1\"\r\n\r\n" +
           Part("alt-1", "text/plain; charset=utf-8", Crlf(text.toUtf8())) +
           Part("alt-1", "text/html; charset=utf-8", html.toUtf8()) + "--alt-1--\r\n";
}

QByteArray TooComplexLetter() {
    // The UTF-8 bytes are written directly, and the opening "<table><tr><td>" is repeated 5000
    // times and never closed, nesting the cells 5000 deep.
    const QByteArray html = "<html><body><p>Liebe Mitglieder,</p><p>das Programm f\xc3\xbcr den Fr\xc3\xbchling steht.</p>" +
                            QByteArray("<table><tr><td>").repeated(5000) + "</body></html>";
    const QString text = QStringLiteral(
        "Liebe Mitglieder,\n\ndas Programm für den Frühling steht: am 6. April wandern wir von Engelberg auf die "
        "Brunnihütte, am 20. April gibt es den Kurs für Kartenlesen.\n\nAnmeldungen bis Ende März an den Vorstand.\n\n"
        "Herzliche Grüße\nEuer Vorstand\n");
    // The plain text part gives a readable alternative to the deeply nested HTML.
    return Head("Wanderverein <vorstand@example.ch>", "tester@example.org", QStringLiteral("Frühlingsprogramm 2024"),
                QDateTime(QDate(2024, 3, 4), QTime(19, 30))) +
           "Message-ID: <fruehling-2024@example.ch>\r\nMIME-Version: 1.0\r\n"
           "Content-Type: multipart/alternative; boundary=\"alt-2\"\r\n\r\n" +
           Part("alt-2", "text/plain; charset=utf-8", Crlf(text.toUtf8())) + Part("alt-2", "text/html; charset=utf-8", html) +
           "--alt-2--\r\n";
}

QByteArray Draft() {
    const QString html = QStringLiteral("<html><body><p>Dear Mr Ørsted,</p><p>thank you for the offer. "
                                        "Before we decide, could you tell us</p></body></html>");
    // A single HTML part with no Message-ID; the text stops mid-sentence, and CRLF is added after
    // the HTML.
    return Head(Mailbox(QStringLiteral("Tester"), "tester@example.org"),
                Mailbox(QStringLiteral("Søren Ørsted"), "soren@example.dk"),
                QStringLiteral("Re: Angebot für die Räume im zweiten Stock"), QDateTime(QDate(2024, 3, 9), QTime(10, 30))) +
           OnePart("text/html", html.toUtf8() + "\r\n");
}

QByteArray SentReply() {
    const QString text = QStringLiteral("Hi Ann,\n\nthanks for the minutes. I will test the importers "
                                        "by Friday.\n\nTester\n");
    // In-Reply-To carries the Message-ID of PlainLetter, linking the reply to the minutes.
    return Head(Mailbox(QStringLiteral("Tester"), "tester@example.org"),
                Mailbox(QStringLiteral("Ann Smith"), "ann@example.org"), QStringLiteral("Re: Minutes of Tuesday's meeting"), QDateTime(QDate(2024, 3, 7), QTime(17, 20))) +
           "In-Reply-To: <minutes-0305@example.org>\r\n" + OnePart("text/plain", Crlf(text.toUtf8()));
}

QList<ShortMail> ShortMails() {
    // Each pair holds a "Name <address>" string in the form Plain expects, followed by the
    // subject.
    const QList<std::pair<QString, QString>> items = {
        {QStringLiteral("Bob Jones <bob@example.org>"), QStringLiteral("Lunch on Friday?")},
        {QStringLiteral("Élodie Durand <elodie@example.fr>"), QStringLiteral("Réunion du comité – ordre du jour")},
        {QStringLiteral("GitLab <noreply@example.com>"), QStringLiteral("Pipeline #4821 passed for main")},
        {QStringLiteral("Ann Smith <ann@example.org>"), QStringLiteral("Re: Release notes draft")},
        {QStringLiteral("Jürgen Weiß <juergen@example.de>"), QStringLiteral("Rechnung Nr. 2024-0311")},
        {QStringLiteral("Yuki Tanaka 田中 由紀 <yuki@example.jp>"), QStringLiteral("Slides for the workshop")},
        {QStringLiteral("Library <library@example.edu>"), QStringLiteral("Your loan is due in three days")},
        {QStringLiteral("Bob Jones <bob@example.org>"), QStringLiteral("Re: Lunch on Friday?")},
        {QStringLiteral("María José García <mjgarcia@example.es>"), QStringLiteral("Vacaciones de Semana Santa")},
        {QStringLiteral("Printer 3rd floor <printer@example.org>"), QStringLiteral("Toner low")},
        {QStringLiteral("Olena Kovalenko <olena@example.ua>"), QStringLiteral("Переклад документації")},
        {QStringLiteral("Søren Ørsted <soren@example.dk>"), QStringLiteral("Angebot für die Räume im zweiten Stock")},
        {QStringLiteral("Ann Smith <ann@example.org>"), QStringLiteral("Photos from the team outing")},
        {QStringLiteral("Security team <security@example.org>"), QStringLiteral("Password change required by 31 March")},
        {QStringLiteral("Bob Jones <bob@example.org>"), QStringLiteral("Importer tests: 3 failures on the PST file")},
        {QStringLiteral("Carlos Mendes <carlos@example.pt>"), QStringLiteral("Orçamento para o projeto")},
    };
    QList<ShortMail> mails;
    QDateTime when(QDate(2024, 3, 9), QTime(21, 10));
    for (qsizetype i = 0; i < items.size(); ++i) {
        // Each step goes back five hours plus 0, 17, 34 or 51 minutes by i % 4, so from 21:10 the
        // first four are 16:10, 10:53, 05:19 and 23:28 on the day before, newest first.
        when = when.addSecs(-(3600 * 5 + 60 * 17 * (i % 4)));
        // The body repeats the subject through %1.
        mails.append({items[i].first, items[i].second,
                      QStringLiteral("Hello,\n\n%1 - see below.\n\nKind regards\n").arg(items[i].second), when});
    }
    return mails;
}

QByteArray Plain(const ShortMail& mail) {
    const qsizetype open = mail.from.lastIndexOf(QLatin1Char('<'));
    const QString name = mail.from.left(open).trimmed();
    const QByteArray address = mail.from.mid(open + 1).chopped(1).toLatin1();
    return Head(Mailbox(name, address), "tester@example.org", mail.subject, mail.date) +
           OnePart("text/plain", Crlf(mail.text.toUtf8()));
}

}  // namespace GallerySamples
