#include "PackedText.h"

#include <lz4.h>
#include <sqlite3.h>

#include <cstring>
#include <limits>

namespace {

constexpr qsizetype HeaderBytes = 4;
// LZ4 never packs more than 255 bytes into one, so a length beyond that says the blob is damaged
// before anything is allocated for it.
constexpr qint64 MostPerPackedByte = 255;

qint64 claimedLength(const char* data) {
    const auto* b = reinterpret_cast<const unsigned char*>(data);
    return qint64(b[0]) | qint64(b[1]) << 8 | qint64(b[2]) << 16 | qint64(b[3]) << 24;
}

// Unpacks into `out` (sized by the caller to the claimed length); whether it came out whole.
bool unpackInto(const char* data, qsizetype bytes, char* out, qint64 length) {
    if (length == 0)
        return true;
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

void sqlPackText(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (argc != 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const char* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const int bytes = text ? sqlite3_value_bytes(argv[0]) : 0;
    char* out = static_cast<char*>(sqlite3_malloc64(sqlite3_uint64(HeaderBytes + LZ4_compressBound(bytes))));
    if (!out) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    sqlite3_result_blob64(ctx, out, sqlite3_uint64(packTo(text, bytes, out)), sqlite3_free);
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
