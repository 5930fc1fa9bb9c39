#pragma once
// Properties of an Outlook data file that libpst reads but does not hand out: the entry IDs of
// default folders that a folder records, and the receive folder table that names the inbox.
// Both live in a heap in a node's data block (a property context or a table context); only a
// heap that lies in that one block is read, and every position is checked against the block, so
// anything unusual reads as absent.
#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

struct pst_file;
struct pst_desc_tree;

class PstHeap {
public:
    static constexpr quint8 PropertyContext = 0xBC;
    static constexpr quint8 TableContext = 0x7C;

    // The heap in the data block of `node`; empty() when the block cannot be had or holds no heap
    // of the given kind.
    PstHeap(pst_file* file, const pst_desc_tree* node, quint8 kind);
    bool empty() const { return m_block.isEmpty(); }
    // The heap's own entry point (the B-tree of a property context, the table's description).
    quint32 root() const { return m_root; }
    // The bytes of heap item `hid`; nullopt when `hid` names no item of this block.
    std::optional<QByteArray> item(quint32 hid) const;
    // Each leaf record (key bytes, data bytes) of the B-tree whose header is item `hid`.
    std::vector<std::pair<QByteArray, QByteArray>> records(quint32 hid) const;

private:
    void collect(quint32 hid, int keySize, int dataSize, int levels, std::vector<std::pair<QByteArray, QByteArray>>& out) const;

    QByteArray m_block;
    quint32 m_root = 0;
};

namespace PstProperties {
// Property IDs of entry IDs that the root folder and the inbox carry.
constexpr quint16 ContactsEntryId = 0x36D1;
constexpr quint16 DraftsEntryId = 0x36D7;

// The value of the binary property `id` of the node's property context, when it lies in the heap.
std::optional<QByteArray> binary(pst_file* file, const pst_desc_tree* node, quint16 id);
// The node an entry ID of this file names (its last four bytes); 0 for anything else.
quint64 entryIdNode(const QByteArray& entryId);

struct ReceiveFolder {
    QString messageClass;  // "" is the store's default
    quint64 folder = 0;
};
// The rows of a receive folder table.
std::vector<ReceiveFolder> receiveFolders(pst_file* file, const pst_desc_tree* table);
}  // namespace PstProperties
