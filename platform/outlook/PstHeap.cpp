/*
 * Reads the heap kept in one node's data block and walks the B-tree or table it holds, for
 * properties that libpst does not hand out. The constructor copies the block once. item() turns a
 * heap ID into a byte range through the block's allocation map, and records() with collect()
 * follow a B-tree header down to its leaf records. binary() and receiveFolders() build on these to
 * read a property context and a table context. Each read position is checked with fits() first, so
 * a short or inconsistent block yields nothing instead of reading out of range.
 */
#include "PstHeap.h"

#include <QStringDecoder>
#include <cstdlib>

extern "C" {
#include <libpst/libpst.h>
}

namespace {

// These reads do no bounds check of their own; the code below checks the range with fits() or a
// size test before each one.
quint16 le16(const QByteArray& b, qsizetype at) { return quint16(uchar(b[at]) | uchar(b[at + 1]) << 8); }
quint32 le32(const QByteArray& b, qsizetype at) { return quint32(le16(b, at)) | quint32(le16(b, at + 2)) << 16; }
// True when the bytes [at, at + size) lie inside b, written as at <= size() - size so that a huge
// at + size cannot overflow; for a 12-byte block, at 8 with size 4 fits and at 9 does not.
bool fits(const QByteArray& b, qsizetype at, qsizetype size) { return at >= 0 && size >= 0 && at <= b.size() - size; }

constexpr quint8 HeapSignature = 0xEC;
constexpr quint8 BTreeSignature = 0xB5;
// A B-tree of a heap in one block is a few levels deep; more means the block is damaged.
constexpr int MaxLevels = 8;

constexpr quint16 TypeInteger = 0x0003;
constexpr quint16 TypeString8 = 0x001E;
constexpr quint16 TypeUnicode = 0x001F;
constexpr quint16 TypeBinary = 0x0102;
constexpr quint16 MessageClass = 0x001A;
constexpr quint16 RowId = 0x67F2;
constexpr quint16 RowVersion = 0x67F3;

// A value that is no heap item (0: empty, low bits set: a subnode of its own).
bool isHeapItem(quint32 hnid) { return hnid != 0 && (hnid & 0x1F) == 0; }

}  // namespace

// Byte 2 of the block must be the heap signature and byte 3 the requested kind; bytes 4 to 7 hold
// the root heap ID. Otherwise m_block stays empty, and item() then finds no items.
PstHeap::PstHeap(pst_file* file, const pst_desc_tree* node, quint8 kind) {
    const pst_index_ll* desc = node ? node->desc : nullptr;
    if (!file || !desc)
        return;
    const uint64_t id = desc->i_id;
    char* buffer = nullptr;
    const size_t size = pst_ff_getIDblock_dec(file, id, &buffer);
    // Blocks of 0x10000 bytes or more are not taken, and libpst's buffer is freed once it is
    // copied.
    QByteArray block = buffer && size > 0 && size < 0x10000 ? QByteArray(buffer, qsizetype(size)) : QByteArray();
    free(buffer);
    if (!fits(block, 0, 12) || uchar(block[2]) != HeapSignature || uchar(block[3]) != kind)
        return;
    m_block = block;
    m_root = le32(m_block, 4);
}

// A heap ID must have its low five bits and its upper 16 bits clear; bits 5 to 15 give a 1-based
// index into the map whose offset is at byte 0. The map holds a count, then from map + 4 count + 1
// offsets, and item i spans offsets i - 1 to i. Example: hid 0x40 gives index 2, and offsets 12,
// 20, 36 make it bytes 20 to 35.
std::optional<QByteArray> PstHeap::item(quint32 hid) const {
    // Items of this block only: no further blocks, no subnodes.
    if (m_block.isEmpty() || (hid & 0x1F) != 0 || (hid >> 16) != 0)
        return std::nullopt;
    const qsizetype index = (hid >> 5) & 0x7FF;
    const qsizetype map = le16(m_block, 0);
    if (!fits(m_block, map, 4))
        return std::nullopt;
    const qsizetype count = le16(m_block, map);
    if (index < 1 || index > count || !fits(m_block, map + 4, 2 * (count + 1)))
        return std::nullopt;
    const qsizetype start = le16(m_block, map + 4 + 2 * (index - 1));
    const qsizetype end = le16(m_block, map + 4 + 2 * index);
    if (start > end || !fits(m_block, start, end - start))
        return std::nullopt;
    return m_block.mid(start, end - start);
}

// The header holds the signature, key size, data size and level count in bytes 0 to 3, then the
// heap ID of the top node. A zero key size is refused, and capping the levels bounds the recursion
// of collect().
std::vector<std::pair<QByteArray, QByteArray>> PstHeap::records(quint32 hid) const {
    std::vector<std::pair<QByteArray, QByteArray>> out;
    const std::optional<QByteArray> header = item(hid);
    if (!header || header->size() < 8 || uchar((*header)[0]) != BTreeSignature)
        return out;
    const int keySize = uchar((*header)[1]);
    const int dataSize = uchar((*header)[2]);
    const int levels = uchar((*header)[3]);
    if (keySize == 0 || levels > MaxLevels)
        return out;
    collect(le32(*header, 4), keySize, dataSize, levels, out);
    return out;
}

void PstHeap::collect(quint32 hid, int keySize, int dataSize, int levels, std::vector<std::pair<QByteArray, QByteArray>>& out) const {
    // A zero heap ID stands for an empty subtree and adds nothing.
    const std::optional<QByteArray> node = hid ? item(hid) : std::nullopt;
    if (!node)
        return;
    // Inner levels hold a key and the item of the next level down; the last level the data.
    const int recordSize = keySize + (levels > 0 ? 4 : dataSize);
    for (qsizetype at = 0; fits(*node, at, recordSize); at += recordSize) {
        if (levels > 0)
            collect(le32(*node, at + keySize), keySize, dataSize, levels - 1, out);
        else
            out.emplace_back(node->mid(at, keySize), node->mid(at + keySize, dataSize));
    }
}

namespace PstProperties {

// A property context's leaf records key a 2-byte property ID to 6 data bytes: the type, then a
// 4-byte value. The first record with the ID decides; a value that is not binary or not a heap
// item gives nullopt.
std::optional<QByteArray> binary(pst_file* file, const pst_desc_tree* node, quint16 id) {
    const PstHeap heap(file, node, PstHeap::PropertyContext);
    for (const auto& [key, data] : heap.records(heap.root())) {
        if (key.size() != 2 || data.size() != 6 || le16(key, 0) != id)
            continue;
        const quint32 value = le32(data, 2);
        if (le16(data, 0) != TypeBinary || !isHeapItem(value))
            return std::nullopt;
        return heap.item(value);
    }
    return std::nullopt;
}

quint64 entryIdNode(const QByteArray& entryId) {
    // Flags (4 bytes), the store's provider ID (16), the node (4).
    return entryId.size() == 24 ? le32(entryId, 20) : 0;
}

// The description gives the column count at byte 1, the offset of the row's presence bits at 6,
// the row size at 8 and the row matrix's heap ID at 14, then 8-byte column descriptors from byte
// 22.
std::vector<ReceiveFolder> receiveFolders(pst_file* file, const pst_desc_tree* table) {
    std::vector<ReceiveFolder> out;
    const PstHeap heap(file, table, PstHeap::TableContext);
    const std::optional<QByteArray> info = heap.item(heap.root());
    // The table's description: kind, column count, the row layout, the row matrix, the columns.
    if (!info || info->size() < 22 || uchar((*info)[0]) != PstHeap::TableContext)
        return out;
    const int columns = uchar((*info)[1]);
    const qsizetype cellBits = le16(*info, 6);
    const qsizetype rowSize = le16(*info, 8);
    const quint32 rows = le32(*info, 14);
    if (!fits(*info, 22, 8 * qsizetype(columns)) || rowSize == 0 || !isHeapItem(rows))
        return out;
    struct Column {
        quint16 type = 0;
        qsizetype at = -1;
        int bit = 0;
    } cls, folder;
    for (int c = 0; c < columns; ++c) {
        const qsizetype d = 22 + 8 * qsizetype(c);
        const quint32 tag = le32(*info, d);
        // A descriptor is the tag (type in the low half, property ID in the high half), the cell's
        // offset in the row, its size and its presence bit; only 4-byte cells are kept, as both
        // are read with le32.
        const Column column{quint16(tag & 0xFFFF), le16(*info, d + 4), uchar((*info)[d + 7])};
        const quint16 id = quint16(tag >> 16);
        if (uchar((*info)[d + 6]) != 4)
            continue;
        if (id == MessageClass && (column.type == TypeUnicode || column.type == TypeString8))
            cls = column;
        else if (column.type == TypeInteger && id != RowId && id != RowVersion && folder.at < 0)
            folder = column;
    }
    const std::optional<QByteArray> matrix = heap.item(rows);
    if (!matrix || folder.at < 0)
        return out;
    for (qsizetype r = 0; fits(*matrix, r, rowSize); r += rowSize) {
        const QByteArray row = matrix->mid(r, rowSize);
        // Presence bits count from the top bit of each byte: bit 10 is byte cellBits + 1, mask
        // 0x80 >> 2 = 0x20.
        auto present = [&](const Column& c) {
            const qsizetype byte = cellBits + c.bit / 8;
            return c.at >= 0 && fits(row, c.at, 4) && fits(row, byte, 1) && (uchar(row[byte]) & (0x80 >> (c.bit % 8)));
        };
        if (!present(folder))
            continue;
        ReceiveFolder entry;
        entry.folder = le32(row, folder.at);
        // A row with no readable class keeps an empty messageClass.
        const quint32 text = present(cls) ? le32(row, cls.at) : 0;
        if (const std::optional<QByteArray> bytes = isHeapItem(text) ? heap.item(text) : std::nullopt) {
            if (cls.type == TypeUnicode)
                entry.messageClass = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes->constData()), bytes->size() / 2);
            else
                entry.messageClass = QStringDecoder(QStringDecoder::Latin1)(*bytes);
        }
        out.push_back(entry);
    }
    return out;
}

}  // namespace PstProperties
