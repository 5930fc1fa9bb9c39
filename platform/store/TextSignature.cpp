#include "TextSignature.h"

#include "PreparedSearchText.h"
#include "core/CaseMap.h"

#include <QList>
#include <cstring>
#include <sqlite3.h>

namespace TextSignature {

namespace {

constexpr int Bits = Bytes * 8;
static_assert((Bits & (Bits - 1)) == 0, "the bit index is taken from the top bits of a hash");

// The key of a trigram: three code points (each below 2^21) side by side.
constexpr quint64 KeyMask = (quint64(1) << 63) - 1;

inline void addKey(uchar* bits, quint64 key) {
    const quint64 bit = (key * 0x9E3779B97F4A7C15ull) >> (64 - 13);
    static_assert(Bits == 1 << 13);
    bits[bit >> 3] |= uchar(1 << (bit & 7));
}

inline void addTrigram(uchar* bits, quint64 a, quint64 b, quint64 c) { addKey(bits, (a << 42) | (b << 21) | c); }

// Adds the trigrams of the code points [begin, end).
void addRun(QByteArray& signature, const uint* begin, const uint* end) {
    uchar* bits = reinterpret_cast<uchar*>(signature.data());
    for (const uint* p = begin; p + 2 < end; ++p)
        addTrigram(bits, p[0], p[1], p[2]);
}

// The trigrams of UTF-8 text that is upper-cased already (and so well formed). Every text is
// read here as it is stored, so ASCII letters take the short way: the key of the last three code
// points is shifted on by one instead of being put together again.
void addUpperUtf8(QByteArray& signature, const char* text, qsizetype bytes) {
    uchar* bits = reinterpret_cast<uchar*>(signature.data());
    const uchar* p = reinterpret_cast<const uchar*>(text);
    const uchar* const end = p + bytes;
    const auto next = [&]() -> quint64 {
        quint64 c = *p++;
        if (c >= 0xC0) {
            const int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
            c &= 0x3F >> more;
            for (int i = 0; i < more && p != end; ++i)
                c = (c << 6) | (*p++ & 0x3F);
        }
        return c;
    };
    if (end - p < 3)
        return;
    quint64 key = next();
    if (p == end)
        return;
    key = (key << 21) | next();
    while (p != end) {
        // Eight ASCII letters in a row need no decoding.
        quint64 eight;
        if (end - p >= 8 && (std::memcpy(&eight, p, 8), (eight & 0x8080808080808080ull) == 0)) {
            for (int i = 0; i < 8; ++i) {
                key = ((key << 21) | p[i]) & KeyMask;
                addKey(bits, key);
            }
            p += 8;
            continue;
        }
        quint64 c = *p;
        if (c < 0x80)
            ++p;
        else
            c = next();
        key = ((key << 21) | c) & KeyMask;
        addKey(bits, key);
    }
}

// text_signature(text), and upper_text_signature(text) of a text our upper() made already (the
// function's user data says which). NULL has no trigram: an empty signature, which no pattern
// with a run is covered by.
void sqlSignature(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    QByteArray signature(Bytes, '\0');
    if (argc == 1 && sqlite3_value_type(argv[0]) != SQLITE_NULL) {
        const char* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
        const int bytes = sqlite3_value_bytes(argv[0]);
        if (sqlite3_user_data(ctx)) {
            if (const QByteArray* made = PreparedSignatureOf(text, bytes)) {
                sqlite3_result_blob(ctx, made->constData(), int(made->size()), SQLITE_TRANSIENT);
                return;
            }
            addUpperUtf8(signature, text, text ? bytes : 0);
        } else {
            QByteArray upper;
            if (text)
                CaseMap::upperUtf8(text, bytes, upper);
            addUpperUtf8(signature, upper.constData(), upper.size());
        }
    }
    sqlite3_result_blob(ctx, signature.constData(), signature.size(), SQLITE_TRANSIENT);
}

// text_slice_or(a, b): the bits of both (the longer one's length); NULL counts as no bits.
void sqlSliceOr(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    QByteArray out;
    for (int i = 0; i < argc; ++i) {
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL)
            continue;
        const uchar* bits = static_cast<const uchar*>(sqlite3_value_blob(argv[i]));
        const int n = sqlite3_value_bytes(argv[i]);
        if (out.size() < n)
            out.append(QByteArray(n - out.size(), '\0'));
        for (int k = 0; k < n; ++k)
            out[k] = char(uchar(out[k]) | bits[k]);
    }
    sqlite3_result_blob(ctx, out.constData(), int(out.size()), SQLITE_TRANSIENT);
}

void sqlCovers(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (argc != 2 || sqlite3_value_type(argv[0]) != SQLITE_BLOB || sqlite3_value_type(argv[1]) != SQLITE_BLOB) {
        sqlite3_result_int(ctx, 1);  // what cannot be judged is let through
        return;
    }
    const QByteArray signature = QByteArray::fromRawData(static_cast<const char*>(sqlite3_value_blob(argv[0])),
                                                         sqlite3_value_bytes(argv[0]));
    const QByteArray pattern = QByteArray::fromRawData(static_cast<const char*>(sqlite3_value_blob(argv[1])),
                                                       sqlite3_value_bytes(argv[1]));
    sqlite3_result_int(ctx, covers(signature, pattern) ? 1 : 0);
}

}  // namespace

QByteArray ofUpperUtf8(const char* text, qsizetype bytes) {
    QByteArray signature(Bytes, '\0');
    addUpperUtf8(signature, text, bytes);
    return signature;
}

QByteArray ofText(const QString& text) {
    const QByteArray upper = CaseMap::upper(text).toUtf8();
    return ofUpperUtf8(upper.constData(), upper.size());
}

std::optional<QByteArray> ofLikePattern(const QString& pattern) {
    QByteArray signature(Bytes, '\0');
    bool narrows = false;
    const QList<uint> codes = pattern.toUcs4();
    const uint* run = codes.constData();
    const uint* end = codes.constData() + codes.size();
    for (const uint* p = run; p <= end; ++p) {
        if (p != end && *p != uint('%') && *p != uint('_'))
            continue;
        if (p - run >= 3) {
            addRun(signature, run, p);
            narrows = true;
        }
        run = p + 1;
    }
    return narrows ? std::optional<QByteArray>(signature) : std::nullopt;
}

bool covers(const QByteArray& signature, const QByteArray& pattern) {
    if (signature.size() != pattern.size())
        return true;
    const uchar* s = reinterpret_cast<const uchar*>(signature.constData());
    const uchar* p = reinterpret_cast<const uchar*>(pattern.constData());
    for (qsizetype i = 0; i < pattern.size(); ++i)
        if ((s[i] & p[i]) != p[i])
            return false;
    return true;
}

bool registerFunctions(sqlite3* handle) {
    static int upperCased = 1;
    return sqlite3_create_function_v2(handle, "text_signature", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                      sqlSignature, nullptr, nullptr, nullptr) == SQLITE_OK &&
           sqlite3_create_function_v2(handle, "upper_text_signature", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                      &upperCased, sqlSignature, nullptr, nullptr, nullptr) == SQLITE_OK &&
           sqlite3_create_function_v2(handle, "text_slice_or", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                      sqlSliceOr, nullptr, nullptr, nullptr) == SQLITE_OK &&
           sqlite3_create_function_v2(handle, "text_signature_covers", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                      sqlCovers, nullptr, nullptr, nullptr) == SQLITE_OK;
}

}  // namespace TextSignature
