#include "HeaderWords.h"

#include "GPtr.h"
#include "HeaderText.h"
#include "MimeText.h"

#include <QByteArrayList>
#include <gmime/gmime.h>

namespace HeaderWords {
namespace {

// RFC 2047: a line that holds encoded-words is at most 76 characters.
constexpr int MaxLineLength = 76;

QByteArray wordOf(const QByteArray& charset, const QByteArray& bytes) {
    return "=?" + charset + "?B?" + bytes.toBase64() + "?=";
}

// The bytes of `text` in `charset` through the system converter, which ends every piece of a
// stateful charset in its initial state (an ISO-2022-JP word returns to ASCII); null when the
// charset cannot hold the text.
QByteArray convert(const QString& text, const QByteArray& charset) {
    const QByteArray utf8 = text.toUtf8();
    gsize written = 0;
    GError* err = nullptr;
    GCharPtr out(g_convert(utf8.constData(), utf8.size(), g_mime_charset_iconv_name(charset.constData()), "UTF-8",
                           nullptr, &written, &err));
    if (err) {
        g_error_free(err);
        return QByteArray();
    }
    return QByteArray(out.get(), qsizetype(written));
}

// Pieces of the text as words in `charset` where it holds the text, else in UTF-8.
class PieceEncoder {
public:
    PieceEncoder(const QByteArray& charset, const QString& text) : m_charset(charset) {
        if (convert(text, charset).isNull())
            m_charset = "UTF-8";
    }
    QByteArray word(const QString& piece) const {
        const QByteArray bytes = convert(piece, m_charset);
        return bytes.isNull() ? wordOf("UTF-8", piece.toUtf8()) : wordOf(m_charset, bytes);
    }

private:
    QByteArray m_charset;
};

// The text as words of at most MaxWordLength, cut between characters only.
QByteArrayList wordsFor(const QString& text, const QByteArray& charset) {
    const PieceEncoder encoder(charset, text);
    QByteArrayList words;
    qsizetype start = 0;
    while (start < text.size()) {
        QByteArray fits;
        qsizetype end = start;
        while (end < text.size()) {
            qsizetype next = end + 1;
            if (text.at(end).isHighSurrogate() && next < text.size())
                ++next;
            const QByteArray candidate = encoder.word(text.mid(start, next - start));
            if (candidate.size() > MaxWordLength && end > start)
                break;
            fits = candidate;  // one character alone always goes, whatever its length
            end = next;
        }
        words << fits;
        start = end;
    }
    return words;
}

bool isFoldBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

QByteArray splitLongWords(const QByteArray& raw, qsizetype nameLength) {
    if (raw.size() <= MaxWordLength || !HeaderText::hasWords(raw))
        return raw;
    const QByteArray newline = raw.contains("\r\n") ? QByteArray("\r\n") : QByteArray("\n");
    QByteArray out;
    qsizetype copied = 0;
    bool changed = false;
    for (qsizetype at = raw.indexOf("=?"); at >= 0; at = raw.indexOf("=?", at + 2)) {
        const std::optional<HeaderText::Word> w = HeaderText::wordAt(raw, at);
        if (!w)
            continue;
        if (w->end - at <= MaxWordLength) {
            at = w->end - 2;
            continue;
        }
        const QString text = MimeText::decode(w->bytes, w->charset, false);
        const QByteArrayList words = wordsFor(text, w->charset);
        out += raw.mid(copied, at - copied);
        // Where the first word would run past the line's end, the line is folded before it.
        const qsizetype lineStart = out.lastIndexOf('\n');
        const qsizetype column = lineStart < 0 ? nameLength + 1 + out.size() : out.size() - lineStart - 1;
        if (column + words.first().size() > MaxLineLength && !out.isEmpty() && isFoldBlank(out.back()))
            out.insert(out.size() - 1, newline);
        out += words.join(newline + ' ');
        copied = w->end;
        at = w->end - 2;
        changed = true;
    }
    if (!changed)
        return raw;
    out += raw.mid(copied);
    return out;
}

bool splitLongWords(GMimeObject* object) {
    GMimeHeaderList* headers = object ? g_mime_object_get_header_list(object) : nullptr;
    bool changed = false;
    for (int i = 0, n = headers ? g_mime_header_list_get_count(headers) : 0; i < n; ++i) {
        GMimeHeader* header = g_mime_header_list_get_header_at(headers, i);
        const char* value = g_mime_header_get_raw_value(header);
        if (!value)
            continue;
        const QByteArray raw(value);
        const QByteArray split = splitLongWords(raw, qstrlen(g_mime_header_get_name(header)));
        if (split != raw) {
            g_mime_header_set_raw_value(header, split.constData());
            changed = true;
        }
    }
    return changed;
}

}  // namespace HeaderWords
