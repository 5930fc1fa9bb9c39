#include "CaseMap.h"

#include <cstring>

namespace {

template <typename Map>
QString mapCodePoints(const QString& text, Map map) {
    QString out = text;
    QChar* data = out.data();
    const qsizetype n = out.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = data[i].unicode();
        if (c < 0x80) {  // fast path for ASCII
            data[i] = QChar(map(char32_t(c)));
            continue;
        }
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(data[i + 1].unicode())) {
            const char32_t cp = QChar::surrogateToUcs4(c, data[i + 1].unicode());
            const char32_t m = map(cp);
            if (QChar::requiresSurrogates(m)) {
                data[i] = QChar(QChar::highSurrogate(m));
                data[i + 1] = QChar(QChar::lowSurrogate(m));
            }
            ++i;
            continue;
        }
        const char32_t m = map(char32_t(c));
        if (!QChar::requiresSurrogates(m))
            data[i] = QChar(char16_t(m));
    }
    return out;
}

// The engine's UTF-8 reader: the lead byte's own bits, then every continuation byte that follows.
constexpr unsigned char LeadBits[64] = {
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0a, 0x0b, 0x0c, 0x0d, 0x0e, 0x0f,
    0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1a, 0x1b, 0x1c, 0x1d, 0x1e, 0x1f,
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0a, 0x0b, 0x0c, 0x0d, 0x0e, 0x0f,
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x00, 0x01, 0x02, 0x03, 0x00, 0x01, 0x00, 0x00,
};

quint32 readUtf8(const uchar*& p, const uchar* end) {
    quint32 c = *p++;
    if (c >= 0xC0) {
        c = LeadBits[c - 0xC0];
        while (p != end && (*p & 0xC0) == 0x80)
            c = (c << 6) + (0x3F & *p++);
        if (c < 0x80 || (c & 0xFFFFF800) == 0xD800 || (c & 0xFFFFFFFE) == 0xFFFE)
            c = 0xFFFD;
    }
    // Beyond the last code point the engine's UTF-16 writer keeps only the low 20 bits above 0x10000.
    if (c > 0x10FFFF)
        c = 0x10000 + ((c - 0x10000) & 0xFFFFF);
    return c;
}

char* writeUtf8(char* o, char32_t c) {
    if (c < 0x80) {
        *o++ = char(c);
    } else if (c < 0x800) {
        *o++ = char(0xC0 | (c >> 6));
        *o++ = char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *o++ = char(0xE0 | (c >> 12));
        *o++ = char(0x80 | ((c >> 6) & 0x3F));
        *o++ = char(0x80 | (c & 0x3F));
    } else {
        *o++ = char(0xF0 | (c >> 18));
        *o++ = char(0x80 | ((c >> 12) & 0x3F));
        *o++ = char(0x80 | ((c >> 6) & 0x3F));
        *o++ = char(0x80 | (c & 0x3F));
    }
    return o;
}

}  // namespace

namespace CaseMap {

void upperUtf8(const char* text, qsizetype bytes, QByteArray& out) {
    // A byte read as a code point of its own (a stray or malformed one) may become three.
    const qsizetype start = out.size();
    out.resize(start + 3 * bytes + 8);
    char* o = out.data() + start;
    const uchar* p = reinterpret_cast<const uchar*>(text);
    const uchar* const end = p + bytes;
    constexpr quint64 Ones = 0x0101010101010101ull, High = 0x8080808080808080ull;
    while (p != end) {
        // Runs of ASCII, the bulk of mail text, eight bytes at a time: a byte from 'a' to 'z'
        // loses 0x20 (bytes below 0x80 cannot carry into their neighbours here).
        while (end - p >= 8) {
            quint64 x;
            std::memcpy(&x, p, 8);
            if (x & High)
                break;
            x -= (((x + Ones * (0x80 - 'a')) & ~(x + Ones * (0x80 - 'z' - 1))) & High) >> 2;
            std::memcpy(o, &x, 8);
            o += 8;
            p += 8;
        }
        if (p == end)
            break;
        if (*p < 0x80) {
            const char c = char(*p++);
            *o++ = c >= 'a' && c <= 'z' ? char(c - ('a' - 'A')) : c;
            continue;
        }
        const char32_t c = readUtf8(p, end);
        const char32_t m = QChar::toUpper(c);
        // One code point to one, never changing the text's UTF-16 length.
        o = writeUtf8(o, QChar::requiresSurrogates(m) == QChar::requiresSurrogates(c) ? m : c);
    }
    out.resize(o - out.data());
}

QString upper(const QString& text) {
    return mapCodePoints(text, [](char32_t c) { return QChar::toUpper(c); });
}

QString lower(const QString& text) {
    return mapCodePoints(text, [](char32_t c) { return QChar::toLower(c); });
}

bool sameIgnoringCase(const QString& a, const QString& b) {
    return a.size() == b.size() && upper(a) == upper(b);
}

}  // namespace CaseMap
