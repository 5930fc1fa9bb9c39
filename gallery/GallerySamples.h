#pragma once
// The messages, pictures and files the gallery's store is filled with: plain text, HTML with an
// inline picture, attachments, and names and subjects beyond ASCII.
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

namespace GallerySamples {

// A landscape picture drawn here (PNG), for the HTML message, an attachment and a theme.
QByteArray Picture(int width, int height);
// A one-page PDF file.
QByteArray PdfFile(const QString& title);

// A whole message in RFC 822 form, CRLF line ends.
QByteArray HtmlWithPicture();
QByteArray PlainWithAttachments();
QByteArray PlainLetter();
QByteArray Newsletter();
// A letter whose HTML nests thousands of tables, beyond what a page that shows mail lays out.
QByteArray TooComplexLetter();
QByteArray Draft();
QByteArray SentReply();

// Short plain messages that fill the inbox and a folder of the user's: sender, subject and text.
struct ShortMail {
    QString from;
    QString subject;
    QString text;
    QDateTime date;
};
QList<ShortMail> ShortMails();
QByteArray Plain(const ShortMail& mail);

}  // namespace GallerySamples
