#pragma once
// Bytes of MIME leaf parts and their text: decoding content transfer encodings, turning text in
// whatever character set a mailer used into Unicode, and building text parts for messages we write.
#include <QByteArray>
#include <QString>

typedef struct _GMimeObject GMimeObject;
typedef struct _GMimeTextPart GMimeTextPart;
typedef struct _GMimeMessage GMimeMessage;
typedef struct _GMimePart GMimePart;

namespace MimeText {
// The decoded content of a leaf part (base64 / quoted-printable undone); broken encodings give
// what can be recovered. For a message/rfc822 part: the inner message as written (CRLF).
QByteArray partBytes(GMimeObject* part);
// Makes `bytes` (not encoded) the content of the part; `base64` also sets that encoding.
void setPartContent(GMimePart* part, const QByteArray& bytes, bool base64);
// Text from bytes: the declared charset when it decodes them, then (for HTML) the document's own
// <meta> charset, then UTF-8 when the bytes are valid UTF-8, else windows-1252.
QString decode(const QByteArray& bytes, const QByteArray& declaredCharset, bool isHtml);
// The decoded text of a text part by the rule above.
QString partText(GMimeObject* part);
// Whether every character of `text` can be written in `charset`.
bool fits(const QString& text, const QByteArray& charset);
// A new text/<subtype> part holding `text`: in `preferredCharset` when it fits, otherwise
// US-ASCII, ISO-8859-1 or UTF-8, whichever is the first that fits.
GMimeTextPart* newTextPart(const char* subtype, const QString& text, const QByteArray& preferredCharset);
// Replaces the content of an existing text part the same way.
void setPartText(GMimeTextPart* part, const QString& text, const QByteArray& preferredCharset);
// A header value as UTF-8 on one line: a CR or LF from a caller would otherwise start a header
// of its own (a subject smuggling in a Bcc), so line breaks become blanks.
QByteArray headerBytes(const QString& value);
// The message written as RFC 822 with CRLF line ends; `hideBcc` leaves out the Bcc header.
QByteArray writeMessage(GMimeMessage* message, bool hideBcc = false);
QByteArray writeObject(GMimeObject* object);
}  // namespace MimeText
