/*
 * Builds a store image in one growing byte array of little-endian 32-bit words. It starts from a
 * 0x200-byte zero header holding item count 1. Every block is appended with `reserve`, then filled
 * with `put32`, and its first word is usually its own offset. Because an offset is known only
 * after reserving, a block that points at others is built after them: `message` builds its text
 * chain first, and `index` builds the root node last and records it in the header. `save` writes
 * the array exactly as it stands, including any damage a test has put into it.
 */
#include "DbxBuilder.h"

#include <QFile>
#include <stdexcept>

// Encodes `w` as a four-byte indirect value; for example, 0x5678 becomes the bytes 78 56 00 00.
DbxAttr DbxAttr::word(int id, quint32 w) {
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char((w >> (8 * i)) & 0xFF);
    return bytes(id, b);
}

DbxBuilder::DbxBuilder() : m_bytes(0x200, '\0') { setItemCount(1); }

// Pads the array to a multiple of 4 before appending, so the returned offset is aligned; for
// example, at size 0x20A two bytes are added and 0x20C is returned. `size` itself is not rounded,
// and the next call pads instead.
qint32 DbxBuilder::reserve(qint64 size) {
    while (m_bytes.size() % 4)
        m_bytes.append('\0');
    const qint32 at = qint32(m_bytes.size());
    m_bytes.append(QByteArray(size, '\0'));
    return at;
}

// Writes are ignored outside the array, so a damage step applied after truncation changes nothing.
void DbxBuilder::put32(qint64 offset, quint32 value) {
    if (offset < 0 || offset + 4 > m_bytes.size())
        return;  // a file cut short by a test keeps its length
    for (int i = 0; i < 4; ++i)
        m_bytes[offset + i] = char((value >> (8 * i)) & 0xFF);
}

// Reads outside the array give 0 rather than failing.
quint32 DbxBuilder::get32(qint64 offset) const {
    quint32 v = 0;
    if (offset < 0 || offset + 4 > m_bytes.size())
        return 0;
    for (int i = 0; i < 4; ++i)
        v |= quint32(uchar(m_bytes[offset + i])) << (8 * i);
    return v;
}

// Lays out a node as a 24-byte head plus 12 bytes per entry. The head holds its own offset at +0,
// linkSecond at +8, linkFirst at +12 and the count at +16. Each entry stores its object at +24+12i
// and its child at +28+12i, and the third word stays zero. For example, a second entry has its
// object at +36 and its child at +40.
qint32 DbxBuilder::node(const std::vector<DbxEntry>& entries, qint32 linkFirst, qint32 linkSecond) {
    const qint32 at = reserve(24 + 12 * qint64(entries.size()));
    put32(at, quint32(at));
    put32(at + 8, quint32(linkSecond));
    put32(at + 12, quint32(linkFirst));
    put32(at + 16, quint32(entries.size()) << 8 | 0x2A);  // low byte is not part of the count
    for (size_t i = 0; i < entries.size(); ++i) {
        put32(at + 24 + 12 * qint64(i), quint32(entries[i].object));
        put32(at + 28 + 12 * qint64(i), quint32(entries[i].child));
    }
    return at;
}

// Each table word is the id's low byte plus the value shifted left by 8, so only the low 24 bits
// of a value survive. Indirect data is packed into the area in order and addressed relative to the
// area's start. For example, value(0x80,7) and string(0x02,"A") give the words 0x780 and 0x2, an
// area "A\0" and a length of 10.
qint32 DbxBuilder::object(const std::vector<DbxAttr>& attrs) {
    QByteArray area;
    std::vector<quint32> words;
    for (const DbxAttr& a : attrs) {
        quint32 v = a.direct;
        if (a.forcedPosition >= 0) {
            v = quint32(a.forcedPosition);
        } else if (a.indirect) {
            v = quint32(area.size());
            area += a.data;
        }
        words.push_back(quint32(a.id & 0xFF) | v << 8);
    }
    const qint64 length = 4 * qint64(attrs.size()) + area.size();
    const qint32 at = reserve(12 + length);
    put32(at, quint32(at));
    put32(at + 4, quint32(length));
    // The attribute count occupies a single byte at +10, so it wraps above 255.
    m_bytes[at + 10] = char(attrs.size());
    for (size_t i = 0; i < words.size(); ++i)
        put32(at + 12 + 4 * qint64(i), words[i]);
    m_bytes.replace(at + 12 + 4 * qint64(attrs.size()), area.size(), area);
    return at;
}

qint32 DbxBuilder::folder(const QByteArray& name, const QByteArray& fileName) {
    return object({DbxAttr::value(0x80, 7), DbxAttr::string(0x02, name), DbxAttr::string(0x03, fileName)});
}

// Each block is 528 bytes: a 16-byte head and 512 bytes of text. The head holds its own offset at
// +0, the used count at +8 and the next block at +12. The last block's next stays 0 from
// `reserve`. An empty list returns 0.
qint32 DbxBuilder::textChain(const std::vector<QByteArray>& texts, std::vector<quint32> used) {
    std::vector<qint32> blocks;
    for (size_t i = 0; i < texts.size(); ++i) {
        if (texts[i].size() > 512)
            throw std::logic_error("a text block holds 512 bytes");
        const qint32 at = reserve(528);
        put32(at, quint32(at));
        // A given used count may differ from the bytes actually written, letting a test claim more
        // or less text.
        put32(at + 8, i < used.size() ? used[i] : quint32(texts[i].size()));
        m_bytes.replace(at + 16, texts[i].size(), texts[i]);
        if (!blocks.empty())
            put32(blocks.back() + 12, quint32(at));
        blocks.push_back(at);
    }
    return blocks.empty() ? 0 : blocks.front();
}

// The source is cut into 512-byte pieces, so 1100 bytes give 512, 512 and 76. Attribute 0x84
// carries the offset of the chain's first block, or 0 for an empty source.
qint32 DbxBuilder::message(const QByteArray& source, const QByteArray& newsgroups) {
    std::vector<QByteArray> parts;
    for (qsizetype i = 0; i < source.size(); i += 512)
        parts.push_back(source.mid(i, 512));
    const qint32 text = textChain(parts);
    std::vector<DbxAttr> attrs{DbxAttr::value(0x80, 1), DbxAttr::value(0x84, quint32(text))};
    if (!newsgroups.isEmpty())
        attrs.push_back(DbxAttr::string(0x0B, newsgroups));
    return object(attrs);
}

// Every entry has child 0, and the header count becomes the number of objects, duplicates
// included.
void DbxBuilder::index(const std::vector<qint32>& objects) {
    std::vector<DbxEntry> entries;
    for (qint32 o : objects)
        entries.push_back({o, 0});
    setRoot(node(entries));
    setItemCount(qint32(objects.size()));
}

void DbxBuilder::save(const QString& path) const {
    QFile f(path);
    // A short write counts as a failure, just like a failed open.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(m_bytes) != m_bytes.size())
        throw std::runtime_error("cannot write the test store file");
}
