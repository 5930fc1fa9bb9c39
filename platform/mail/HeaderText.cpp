/*
 * Decodes header text by finding RFC 2047 encoded-words itself. wordAt recognises one word and
 * undoes its base64 or Q encoding. scan splits a string into literal stretches and runs of words
 * separated only by white space, joining the bytes of consecutive words in one charset. decode
 * turns both kinds into one QString, while joinWords rewrites each run of several words as one
 * UTF-8 word, so that GMime's structured parsers see it whole. raw, value, subject and fileName
 * fetch header values from GMime objects and pass them along these paths.
 */
#include "HeaderText.h"

#include "GPtr.h"
#include "MimeText.h"

#include <QList>
#include <gmime/gmime.h>
#include <optional>
#include <utility>

namespace HeaderText {
namespace {

// CR and LF count as blanks too, so words on separate folded lines still join, and a word's text
// stops at a line break.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The decoded bytes of a run of adjacent words, joined per charset: (charset, bytes).
using Pieces = QList<std::pair<QByteArray, QByteArray>>;

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Q encoding: '_' is a space and "=XX" is one byte; an '=' without two hex digits after it stays
// as it is. For example, "caf=C3=A9" gives the bytes c, a, f, C3, A9.
QByteArray fromQ(const QByteArray& text) {
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text.at(i);
        if (c == '_') {
            out += ' ';
        } else if (c == '=' && i + 2 < text.size() && hexValue(text.at(i + 1)) >= 0 && hexValue(text.at(i + 2)) >= 0) {
            out += char(hexValue(text.at(i + 1)) * 16 + hexValue(text.at(i + 2)));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

std::optional<Word> wordAt(const QByteArray& s, qsizetype at) {
    const qsizetype n = s.size();
    if (at + 1 >= n || s.at(at) != '=' || s.at(at + 1) != '?')
        return std::nullopt;
    qsizetype i = at + 2;
    const qsizetype charsetStart = i;
    // The charset may run to 64 bytes; at 64 the loop stops, and the check below rejects the word
    // unless a '?' follows.
    while (i < n && s.at(i) != '?' && !isBlank(s.at(i)) && i - charsetStart < 64)
        ++i;
    // The encoding must be exactly one byte between two '?'. For example, "=?UTF-8?Q?a_b?=" gives
    // charset UTF-8, bytes "a b", and an end just past "?=".
    if (i == charsetStart || i + 2 >= n || s.at(i) != '?' || s.at(i + 2) != '?')
        return std::nullopt;
    Word w;
    w.charset = s.mid(charsetStart, i - charsetStart);
    const qsizetype language = w.charset.indexOf('*');  // RFC 2231 "charset*lang"
    if (language >= 0)
        w.charset.truncate(language);
    const char encoding = s.at(i + 1);
    if (encoding != 'B' && encoding != 'b' && encoding != 'Q' && encoding != 'q')
        return std::nullopt;
    const qsizetype textStart = i + 3;
    qsizetype end = textStart;
    // Encoded text holding a blank or a '?' ends before any "?=", so it is no word.
    while (end < n && s.at(end) != '?' && !isBlank(s.at(end)))
        ++end;
    if (end + 1 >= n || s.at(end) != '?' || s.at(end + 1) != '=')
        return std::nullopt;
    const QByteArray text = s.mid(textStart, end - textStart);
    w.bytes = (encoding == 'B' || encoding == 'b') ? QByteArray::fromBase64(text) : fromQ(text);
    w.end = end + 2;
    return w;
}

namespace {

QString decodeBytes(const QByteArray& bytes, const QByteArray& charset) {
    bool ascii = true;
    for (char c : bytes)
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    // Only literal stretches arrive here without a charset; their 8-bit bytes, and every word's
    // bytes, go to MimeText::decode.
    if (ascii && charset.isEmpty()) {
        // Older Japanese mailers write ISO-2022-JP into headers without encoded-words.
        if (bytes.contains('\x1b'))
            return MimeText::decode(bytes, "iso-2022-jp", false);
        return QString::fromLatin1(bytes);
    }
    return MimeText::decode(bytes, charset, false);
}

bool onlyBlanks(const QByteArray& s, qsizetype from, qsizetype to) {
    for (qsizetype i = from; i < to; ++i)
        if (!isBlank(s.at(i)))
            return false;
    return true;
}

// Walks the text, handing each literal stretch and each run of adjacent encoded-words (white
// space between them dropped) to the callbacks, in order. A run's bytes are joined per charset.
template <typename Literal, typename Run>
void scan(const QByteArray& s, Literal literal, Run run) {
    struct Pending {
        bool open = false;
        int words = 0;
        Pieces pieces;
        qsizetype start = 0, end = 0;
    } p;
    auto flush = [&] {
        if (p.open)
            run(p.pieces, p.words, p.start, p.end);
        p = Pending();
    };
    qsizetype literalStart = 0;
    qsizetype i = 0;
    while (i < s.size()) {
        const qsizetype next = s.indexOf("=?", i);
        if (next < 0)
            break;
        const std::optional<Word> w = wordAt(s, next);
        if (!w) {
            // An "=?" that starts no word stays in the literal text, since literalStart is not
            // moved.
            i = next + 2;
            continue;
        }
        // A word joins the open run only when nothing but blanks lies between it and the previous
        // word (an empty gap counts). Anything else ends the run, and the text in between becomes
        // a literal.
        if (!(p.open && onlyBlanks(s, literalStart, next))) {
            flush();
            if (next > literalStart)
                literal(literalStart, next);
            p.open = true;
            p.start = next;
        }
        // Charsets compare case-insensitively, so "utf-8" and "UTF-8" words join. For example, two
        // words each holding C3 A9 in UTF-8 make one four-byte piece.
        if (!p.pieces.isEmpty() && qstricmp(p.pieces.last().first.constData(), w->charset.constData()) == 0)
            p.pieces.last().second += w->bytes;
        else
            p.pieces.append({w->charset, w->bytes});
        ++p.words;
        p.end = w->end;
        i = literalStart = w->end;
    }
    flush();
    if (literalStart < s.size())
        literal(literalStart, s.size());
}

QString runText(const Pieces& pieces) {
    QString text;
    for (const auto& [charset, bytes] : pieces)
        text += decodeBytes(bytes, charset);
    return text;
}

QByteArray unfolded(const QByteArray& raw) {
    QByteArray s = raw;
    // Line breaks are removed, not blanked; the blank that starts a folded line stays, so "a\r\n
    // b" becomes "a b".
    s.replace("\r\n", "").replace('\n', "").replace('\r', "");
    return s.trimmed();
}

}  // namespace

bool hasWords(const QByteArray& raw) { return raw.contains("=?"); }

QString clean(QString text) {
    // Only C0 controls and DEL are replaced; characters from U+0080 up are kept.
    for (QChar& c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = u' ';
    return text;
}

QString decode(const QByteArray& raw) {
    const QByteArray s = unfolded(raw);
    QString out;
    scan(
        s, [&](qsizetype from, qsizetype to) { out += decodeBytes(s.mid(from, to - from), QByteArray()); },
        [&](const Pieces& pieces, int, qsizetype, qsizetype) { out += runText(pieces); });
    return clean(std::move(out));
}

QByteArray joinWords(const QByteArray& folded) {
    if (!hasWords(folded))
        return folded;
    // Unfolded first: the parsers given the result take the line breaks into names.
    QByteArray raw = folded;
    // Not trimmed, unlike unfolded, so the text around the words is kept byte for byte.
    raw.replace("\r\n", "").replace('\n', "").replace('\r', "");
    QByteArray out;
    scan(
        raw, [&](qsizetype from, qsizetype to) { out += raw.mid(from, to - from); },
        [&](const Pieces& pieces, int words, qsizetype start, qsizetype end) {
            if (words == 1)
                out += raw.mid(start, end - start);  // a lone word every decoder reads right
            else
                out += "=?UTF-8?B?" + runText(pieces).toUtf8().toBase64() + "?=";
        });
    return out;
}

QByteArray raw(GMimeObject* object, const char* name) {
    // Each step checks for null, so a missing object, header list or header gives a null
    // QByteArray.
    GMimeHeaderList* list = object ? g_mime_object_get_header_list(object) : nullptr;
    GMimeHeader* header = list ? g_mime_header_list_get_header(list, name) : nullptr;
    const char* value = header ? g_mime_header_get_raw_value(header) : nullptr;
    return value ? QByteArray(value) : QByteArray();
}

QString value(GMimeObject* object, const char* name) { return decode(raw(object, name)); }

QString subject(GMimeMessage* message) { return value(GMIME_OBJECT(message), "Subject"); }

QString name(const char* gmimeText) { return gmimeText ? clean(QString::fromUtf8(gmimeText)) : QString(); }

QString fileName(GMimeObject* part) {
    // Only text holding encoded-words needs parsing again; GMime reads the rest right.
    const QByteArray disposition = raw(part, "Content-Disposition");
    // When the reparsed disposition holds no filename, the Content-Type is tried next.
    if (hasWords(disposition)) {
        GObjPtr<GMimeContentDisposition> d(g_mime_content_disposition_parse(nullptr, joinWords(disposition).constData()));
        const char* filename = d ? g_mime_content_disposition_get_parameter(d.get(), "filename") : nullptr;
        // name copies the text into a QString before d goes out of scope and releases the
        // disposition that owns it; an empty filename counts as none.
        if (filename && *filename)
            return name(filename);
    } else if (const char* filename = g_mime_object_get_content_disposition_parameter(part, "filename");
               filename && *filename) {
        return name(filename);
    }
    const QByteArray type = raw(part, "Content-Type");
    // When the Content-Type holds words, its reparsed name is returned even when empty; GMime's
    // own reading is not consulted.
    if (hasWords(type)) {
        GObjPtr<GMimeContentType> t(g_mime_content_type_parse(nullptr, joinWords(type).constData()));
        return name(t ? g_mime_content_type_get_parameter(t.get(), "name") : nullptr);
    }
    return name(g_mime_object_get_content_type_parameter(part, "name"));
}

}  // namespace HeaderText
