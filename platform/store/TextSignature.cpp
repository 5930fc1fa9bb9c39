#include "TextSignature.h"

#include "core/CaseMap.h"

#include <QList>
#include <sqlite3.h>

namespace TextSignature {

namespace {

constexpr int Bits = Bytes * 8;
static_assert((Bits & (Bits - 1)) == 0, "the bit index is taken from the top bits of a hash");

void addTrigram(QByteArray& signature, uint a, uint b, uint c) {
    const quint64 key = (quint64(a) << 42) | (quint64(b) << 21) | quint64(c);
    const quint64 bit = (key * 0x9E3779B97F4A7C15ull) >> (64 - 13);
    static_assert(Bits == 1 << 13);
    signature[int(bit >> 3)] = char(signature[int(bit >> 3)] | (1 << (bit & 7)));
}

// Adds the trigrams of the code points [begin, end).
void addRun(QByteArray& signature, const uint* begin, const uint* end) {
    for (const uint* p = begin; p + 2 < end; ++p)
        addTrigram(signature, p[0], p[1], p[2]);
}

QString textOf(sqlite3_value* value) {
    const void* text = sqlite3_value_text16(value);
    const int bytes = sqlite3_value_bytes16(value);
    return QString::fromUtf16(static_cast<const char16_t*>(text), bytes / 2);
}

void sqlSignature(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    // NULL has no trigram: an empty signature, which no pattern with a run is covered by.
    const QByteArray signature =
        argc == 1 && sqlite3_value_type(argv[0]) != SQLITE_NULL ? ofText(textOf(argv[0])) : QByteArray(Bytes, '\0');
    sqlite3_result_blob(ctx, signature.constData(), signature.size(), SQLITE_TRANSIENT);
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

QByteArray ofText(const QString& text) {
    QByteArray signature(Bytes, '\0');
    const QList<uint> codes = CaseMap::upper(text).toUcs4();
    addRun(signature, codes.constData(), codes.constData() + codes.size());
    return signature;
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
    return sqlite3_create_function_v2(handle, "text_signature", 1, SQLITE_UTF16 | SQLITE_DETERMINISTIC, nullptr,
                                      sqlSignature, nullptr, nullptr, nullptr) == SQLITE_OK &&
           sqlite3_create_function_v2(handle, "text_signature_covers", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                      sqlCovers, nullptr, nullptr, nullptr) == SQLITE_OK;
}

}  // namespace TextSignature
