#include "PackedText.h"

#include "PreparedSearchText.h"

#include <lz4.h>
#include <sqlite3.h>

#include <cstring>
#include <deque>
#include <limits>

namespace {

constexpr qsizetype HeaderBytes = 4;
// LZ4 never packs more than 255 bytes into one, so a length beyond that says the blob is damaged
// before anything is allocated for it.
constexpr qint64 MostPerPackedByte = 255;

thread_local qint64 t_unpacked = 0;  // copies this thread unpacked

qint64 claimedLength(const char* data) {
    const auto* b = reinterpret_cast<const unsigned char*>(data);
    return qint64(b[0]) | qint64(b[1]) << 8 | qint64(b[2]) << 16 | qint64(b[3]) << 24;
}

// Unpacks into `out` (sized by the caller to the claimed length); whether it came out whole.
bool unpackInto(const char* data, qsizetype bytes, char* out, qint64 length) {
    if (length == 0)
        return true;
    ++t_unpacked;
    const int made = LZ4_decompress_safe(data + HeaderBytes, out, int(bytes - HeaderBytes), int(length));
    return made == length;
}

// The claimed length of a packed copy, or -1 when the blob cannot be one.
qint64 checkedLength(const char* data, qsizetype bytes) {
    if (!data || bytes < HeaderBytes + 1)
        return -1;
    const qint64 length = claimedLength(data);
    if (length > (bytes - HeaderBytes) * MostPerPackedByte || length > std::numeric_limits<int>::max() / 2)
        return -1;
    return length;
}

// Writes the packed form of the text to `out`, which holds at least HeaderBytes +
// LZ4_compressBound(bytes); its length.
qsizetype packTo(const char* text, int bytes, char* out) {
    for (int i = 0; i < HeaderBytes; ++i)
        out[i] = char((unsigned(bytes) >> (8 * i)) & 0xff);
    return HeaderBytes + LZ4_compress_default(text ? text : "", out + HeaderBytes, bytes, LZ4_compressBound(bytes));
}

// The copies this thread packed last, with their texts. Storing packs each message's copy and
// reads it back at once for the signature; the rules then read the copies of every message of the
// group stored in the transaction, once for each rule with a body condition. Those reads take the
// text from here instead of unpacking it. Only what this thread packed is kept (a group's worth at
// most), so a search, which reads every copy once and packs none, keeps nothing here.
class RecentlyPacked {
public:
    const QByteArray* textOf(const char* data, qsizetype bytes) const {
        for (const Entry& e : m_entries)
            if (e.packed.size() == bytes && std::memcmp(e.packed.constData(), data, size_t(bytes)) == 0)
                return &e.text;
        return nullptr;
    }
    void keep(const char* data, qsizetype bytes, const char* text, qsizetype textBytes) {
        if (textBytes > KeptBytes / 4)
            return;
        while (!m_entries.empty() && (m_entries.size() >= KeptCopies || m_bytes + textBytes > KeptBytes)) {
            m_bytes -= m_entries.front().text.size();
            m_entries.pop_front();
        }
        m_entries.push_back({QByteArray(data, bytes), QByteArray(text ? text : "", textBytes)});
        m_bytes += textBytes;
    }

private:
    static constexpr qsizetype KeptBytes = PackedText::KeptBytes;
    static constexpr size_t KeptCopies = size_t(PackedText::KeptCopies);
    struct Entry {
        QByteArray packed, text;
    };
    std::deque<Entry> m_entries;
    qsizetype m_bytes = 0;
};
thread_local RecentlyPacked t_recentlyPacked;

void sqlPackText(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (argc != 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const char* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const int bytes = text ? sqlite3_value_bytes(argv[0]) : 0;
    if (const QByteArray* made = PreparedPackedOf(text ? text : "", bytes)) {
        t_recentlyPacked.keep(made->constData(), made->size(), text, bytes);
        sqlite3_result_blob64(ctx, made->constData(), sqlite3_uint64(made->size()), SQLITE_TRANSIENT);
        return;
    }
    char* out = static_cast<char*>(sqlite3_malloc64(sqlite3_uint64(HeaderBytes + LZ4_compressBound(bytes))));
    if (!out) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    const qsizetype packed = packTo(text, bytes, out);
    t_recentlyPacked.keep(out, packed, text, bytes);
    sqlite3_result_blob64(ctx, out, sqlite3_uint64(packed), sqlite3_free);
}

void sqlCopyText(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (argc != 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    if (sqlite3_value_type(argv[0]) != SQLITE_BLOB) {
        sqlite3_result_value(ctx, argv[0]);
        return;
    }
    const char* data = static_cast<const char*>(sqlite3_value_blob(argv[0]));
    const int bytes = sqlite3_value_bytes(argv[0]);
    if (const QByteArray* text = t_recentlyPacked.textOf(data, bytes)) {
        sqlite3_result_text64(ctx, text->constData(), sqlite3_uint64(text->size()), SQLITE_TRANSIENT, SQLITE_UTF8);
        return;
    }
    const qint64 length = checkedLength(data, bytes);
    // Unpacked straight into the buffer the engine takes over: a search may unpack every copy.
    char* out = length < 0 ? nullptr : static_cast<char*>(sqlite3_malloc64(sqlite3_uint64(length) + 1));
    if (!out || !unpackInto(data, bytes, out, length)) {
        sqlite3_free(out);
        if (length >= 0 && !out)
            sqlite3_result_error_nomem(ctx);
        else
            sqlite3_result_null(ctx);
        return;
    }
    out[length] = '\0';
    sqlite3_result_text64(ctx, out, sqlite3_uint64(length), sqlite3_free, SQLITE_UTF8);
}

}  // namespace

namespace PackedText {

qint64 UnpackedOnThisThread() { return t_unpacked; }

QByteArray Pack(const char* text, qsizetype bytes) {
    const int length = bytes > 0 && bytes <= LZ4_MAX_INPUT_SIZE ? int(bytes) : 0;
    QByteArray packed(HeaderBytes + LZ4_compressBound(length), Qt::Uninitialized);
    packed.resize(packTo(text, length, packed.data()));
    return packed;
}

bool Unpack(const char* data, qsizetype bytes, QByteArray& out) {
    out.clear();
    const qint64 length = checkedLength(data, bytes);
    if (length < 0)
        return false;
    out.resize(qsizetype(length));
    if (unpackInto(data, bytes, out.data(), length))
        return true;
    out.clear();
    return false;
}

bool registerFunctions(sqlite3* handle) {
    return sqlite3_create_function_v2(handle, "pack_text", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, sqlPackText,
                                      nullptr, nullptr, nullptr) == SQLITE_OK &&
           sqlite3_create_function_v2(handle, "copy_text", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, sqlCopyText,
                                      nullptr, nullptr, nullptr) == SQLITE_OK;
}

}  // namespace PackedText
