#pragma once
// Builds small .dbx store files byte by byte, the way the reader expects them: a header with the
// root node and the item count, index nodes, data objects with attribute tables, text blocks.
// Every piece carries its own offset unless a test says otherwise.
#include <QByteArray>
#include <QString>
#include <vector>

struct DbxAttr {
    int id = 0;
    quint32 direct = 0;   // the value of a direct attribute (0x80, 0x81, 0x84, 0x91, ...)
    QByteArray data;      // the data of an indirect one, placed in the data area
    bool indirect = false;
    // An indirect attribute whose position is given, not computed (to point outside the area).
    qint64 forcedPosition = -1;

    static DbxAttr value(int id, quint32 v) { return {id, v, {}, false, -1}; }
    static DbxAttr string(int id, const QByteArray& s) { return {id, 0, s + '\0', true, -1}; }
    static DbxAttr bytes(int id, const QByteArray& b) { return {id, 0, b, true, -1}; }
    static DbxAttr word(int id, quint32 w);
    static DbxAttr at(int id, quint32 position) { return {id, 0, {}, true, qint64(position)}; }
};

struct DbxEntry {
    qint32 object = 0;
    qint32 child = 0;
};

class DbxBuilder {
public:
    DbxBuilder();  // a 0x200-byte header with item count 1 and no root

    // Reserves `size` zero bytes at the end (4-aligned) and returns their offset.
    qint32 reserve(qint64 size);
    void put32(qint64 offset, quint32 value);
    quint32 get32(qint64 offset) const;

    void setRoot(qint32 node) { put32(0x30, quint32(node)); }
    void setItemCount(qint32 count) { put32(0xC4, quint32(count)); }

    // An index node; linkFirst is the word at +12 (walked first), linkSecond the one at +8.
    qint32 node(const std::vector<DbxEntry>& entries, qint32 linkFirst = 0, qint32 linkSecond = 0);
    // A data object with the attributes in table order; indirect data follows the table.
    qint32 object(const std::vector<DbxAttr>& attrs);
    // A folder object of folders.dbx.
    qint32 folder(const QByteArray& name, const QByteArray& fileName);
    // A chain of text blocks; `used` gives each block's used count (its text's size when empty).
    qint32 textChain(const std::vector<QByteArray>& texts, std::vector<quint32> used = {});
    // A mail message object pointing at a new text chain holding `source`.
    qint32 message(const QByteArray& source, const QByteArray& newsgroups = {});
    // One node holding the given objects, made the root.
    void index(const std::vector<qint32>& objects);

    const QByteArray& bytes() const { return m_bytes; }
    QByteArray& bytes() { return m_bytes; }
    void save(const QString& path) const;

private:
    QByteArray m_bytes;
};
