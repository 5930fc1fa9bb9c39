#pragma once
// Header texts as a reader sees them. RFC 2047 encoded-words are decoded one by one: each word's
// base64 or quoted-printable is undone on its own (joining the encoded text first would end the
// text at the first word's "=" padding), then the bytes of adjacent words in one charset are
// joined before the charset decodes them, so a character split over two words survives. The
// words of a stateful charset join into one valid stream too (each ISO-2022-JP word shifts out
// of ASCII and back on its own); where Qt's converter refuses an escape that directly follows
// another, the system converter reads it (MimeText::decode).
// GMime parses everything else; where it would decode words itself (addresses, parameters), it
// is handed text in which every run of adjacent words became one word.
#include <QByteArray>
#include <QString>
#include <optional>

typedef struct _GMimeObject GMimeObject;
typedef struct _GMimeMessage GMimeMessage;

namespace HeaderText {
// One encoded-word, its base64 or quoted-printable undone.
struct Word {
    qsizetype end = 0;  // just after the closing "?="
    QByteArray charset;
    QByteArray bytes;   // still in `charset`
};
// The word "=?charset?B|Q?text?=" starting at `at`; none when the text there is no such word.
std::optional<Word> wordAt(const QByteArray& s, qsizetype at);

// Unstructured text (a subject, any header read as text): folded lines joined, encoded-words
// decoded, other 8-bit bytes read as UTF-8 when valid, else windows-1252; escape sequences
// outside encoded-words read as ISO-2022-JP. Control characters become blanks.
QString decode(const QByteArray& raw);
// Control characters (a stray escape, a line break) made blanks: no header text shown or
// stored carries one.
QString clean(QString text);
// A name GMime decoded (UTF-8), cleaned; empty for none.
QString name(const char* gmimeText);
// Structured text (addresses, parameters) unfolded, with every run of adjacent encoded-words
// (white space between them only) replaced by one UTF-8 word holding their decoded text; the
// rest as it was.
QByteArray joinWords(const QByteArray& raw);
// Whether the text holds anything that looks like an encoded-word.
bool hasWords(const QByteArray& raw);

// The raw value of the first header of that name; null when there is none.
QByteArray raw(GMimeObject* object, const char* name);
// The decoded value of the first header of that name; empty when there is none.
QString value(GMimeObject* object, const char* name);
QString subject(GMimeMessage* message);
// A part's file name: the Content-Disposition "filename", else the Content-Type "name"
// (RFC 2231 and RFC 2047 forms decoded); empty when it has none.
QString fileName(GMimeObject* part);
}  // namespace HeaderText
