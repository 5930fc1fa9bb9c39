/*
 * Builds a changed copy of the sample Outlook data file in memory, working on raw bytes after
 * libpst has opened and indexed the original. Sample loads the file, rewrites every encoded block
 * as plain bytes, then hands out a node's data block as a Heap; the heap's items are edited,
 * properties are read and rewritten as sorted records, and store lays the heap out again in the
 * same block room. LocalizedPst applies the steps in order: rename the mail folder and add an
 * entry ID, rename the deleted items folder and perhaps give it a class, redirect the receive
 * folder table, then move the last messages. Each step raises std::runtime_error through require
 * when the sample differs from what it expects.
 */
#include "LocalizedPst.h"

#include <QFile>
#include <QtEndian>
#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <vector>

extern "C" {
#include <libpst/libpst.h>
}

QString MailingListPst() { return QStringLiteral(PST_FIXTURES_DIR "/mailing-list.pst"); }

namespace {

[[noreturn]] void fail(const char* what) { throw std::runtime_error(std::string("localized data file: ") + what); }
void require(bool ok, const char* what) {
    if (!ok)
        fail(what);
}

// Little-endian readers built on QByteArray::at; le32 joins two le16 reads.
quint16 le16(const QByteArray& b, qsizetype at) { return quint16(uchar(b.at(at)) | uchar(b.at(at + 1)) << 8); }
quint32 le32(const QByteArray& b, qsizetype at) { return quint32(le16(b, at)) | quint32(le16(b, at + 2)) << 16; }
void put16(QByteArray& b, qsizetype at, quint16 v) { qToLittleEndian(v, b.data() + at); }
void put32(QByteArray& b, qsizetype at, quint32 v) { qToLittleEndian(v, b.data() + at); }
void put64(QByteArray& b, qsizetype at, quint64 v) { qToLittleEndian(v, b.data() + at); }

// The heap of one node's data block, as a list of items that can be changed and laid out again
// in the block's own room: the header, the items one after another, then the map of the items.
struct Heap {
    QByteArray header;
    std::vector<QByteArray> items;

    // Block bytes 0..1 give the offset of the map; the map holds the item count at its start and
    // count + 1 item start offsets from map + 4, the last one ending the final item.
    explicit Heap(const QByteArray& block) {
        const qsizetype map = le16(block, 0);
        const int count = le16(block, map);
        std::vector<qsizetype> starts;
        for (int i = 0; i <= count; ++i)
            starts.push_back(le16(block, map + 4 + 2 * i));
        // Everything before the first item is kept as the header.
        header = block.left(starts.front());
        for (int i = 0; i < count; ++i)
            items.push_back(block.mid(starts[size_t(i)], starts[size_t(i) + 1] - starts[size_t(i)]));
    }
    // Item handles count from 1 in units of 32: handle 0x20 is item 0, 0x40 item 1.
    static size_t index(quint32 hid) { return (hid >> 5) - 1; }
    QByteArray& item(quint32 hid) { return items.at(index(hid)); }
    quint32 add(const QByteArray& bytes) {
        items.push_back(bytes);
        // The handle of the item just appended: with three items present, the fourth is at index 3
        // and gets 4 << 5 = 0x80, which index maps back to 3.
        return quint32(items.size()) << 5;
    }
    // The header's bytes 4..7 hold the handle of the heap's root item.
    quint32 root() const { return le32(header, 4); }
    // Writes the header, each item in turn, then a map with the count and count + 1 start offsets,
    // and stores the map's offset in the first two bytes; map bytes 2..3 stay zero.
    QByteArray layout(qsizetype size) const {
        QByteArray out = header;
        QByteArray map(4, '\0');
        put16(map, 0, quint16(items.size()));
        auto offset = [&map](qsizetype at) {
            map.append(2, '\0');
            put16(map, map.size() - 2, quint16(at));
        };
        for (const QByteArray& item : items) {
            offset(out.size());
            out += item;
        }
        offset(out.size());
        put16(out, 0, quint16(out.size()));
        out += map;
        require(out.size() <= size, "the changed heap does not fit its block");
        // The result is padded with zeros to the block's size, so a heap that grew must still fit
        // the original room.
        return out + QByteArray(size - out.size(), '\0');
    }
};

QByteArray utf16(const QString& text) {
    // The UTF-16 code units as raw bytes, with no terminator.
    return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

// The records (key, type, value) of a property context, in the heap's order.
struct Property {
    quint16 id, type;
    quint32 value;
};
std::vector<Property> properties(Heap& heap) {
    // The root item's bytes 4..7 name the item holding the 8-byte records; a trailing part shorter
    // than 8 bytes is ignored.
    const QByteArray& records = heap.item(le32(heap.item(heap.root()), 4));
    std::vector<Property> out;
    for (qsizetype at = 0; at + 8 <= records.size(); at += 8)
        out.push_back({le16(records, at), le16(records, at + 2), le32(records, at + 4)});
    return out;
}
// Records are sorted by key before they are written, and the records item is rebuilt at 8 bytes
// per entry, so its size follows the list.
void setProperties(Heap& heap, std::vector<Property> list) {
    std::sort(list.begin(), list.end(), [](const Property& a, const Property& b) { return a.id < b.id; });
    QByteArray& records = heap.item(le32(heap.item(heap.root()), 4));
    records = QByteArray(qsizetype(8 * list.size()), '\0');
    for (size_t i = 0; i < list.size(); ++i) {
        put16(records, qsizetype(8 * i), list[i].id);
        put16(records, qsizetype(8 * i + 2), list[i].type);
        put32(records, qsizetype(8 * i + 4), list[i].value);
    }
}

struct Sample {
    pst_file pf{};
    QByteArray bytes;

    explicit Sample(const QString& path) {
        QFile f(path);
        require(f.open(QIODevice::ReadOnly), "the sample cannot be read");
        bytes = f.readAll();
        const QByteArray name = QFile::encodeName(path);
        // The sample must both open and load its index; libpst's structures are used later to find
        // nodes and blocks.
        require(pst_open(&pf, name.constData(), "utf-8") == 0 && pst_load_index(&pf) == 0, "the sample does not open");
        require(pf.do_read64 == 1, "the sample is no 64-bit data file");
    }
    ~Sample() { pst_close(&pf); }

    // Walks every sibling list with an explicit stack instead of recursion; null children are
    // pushed too and skipped by the inner loop.
    pst_desc_tree* node(quint64 id) const {
        std::vector<pst_desc_tree*> todo{pf.d_head};
        while (!todo.empty()) {
            pst_desc_tree* d = todo.back();
            todo.pop_back();
            for (; d; d = d->next) {
                if (d->d_id == id)
                    return d;
                pst_desc_tree* child = d->child;  // copied: libpst's structures are packed
                todo.push_back(child);
            }
        }
        fail("a node is missing");
    }
    pst_index_ll* block(quint64 id) const {
        pst_index_ll* desc = node(id)->desc;
        require(desc != nullptr, "a node has no data");
        return desc;
    }
    // Every data block stored unencoded, so that the changes below are plain bytes.
    void decode() {
        if (pf.encryption == 0)
            return;
        // Each block is read decoded through libpst and copied over its raw bytes at the same
        // offset, so offsets and sizes are unchanged.
        for (size_t i = 0; i < pf.i_count; ++i) {
            const pst_index_ll& b = pf.i_table[i];
            if (b.i_id & 2)
                continue;  // internal blocks are never encoded
            char* plain = nullptr;
            const size_t size = pst_ff_getIDblock_dec(&pf, b.i_id, &plain);
            require(size == b.size, "a block cannot be read");
            bytes.replace(qsizetype(b.offset), qsizetype(size), QByteArray(plain, qsizetype(size)));
            free(plain);
        }
        bytes[0x201] = 0;  // the header's encoding: none
    }
    Heap heap(quint64 id) const {
        const pst_index_ll* b = block(id);
        return Heap(bytes.mid(qsizetype(b->offset), qsizetype(b->size)));
    }
    // Lays the heap out in exactly the block's size, so the bytes around the block stay where they
    // are.
    void store(quint64 id, const Heap& heap) {
        const pst_index_ll* b = block(id);
        bytes.replace(qsizetype(b->offset), qsizetype(b->size), heap.layout(qsizetype(b->size)));
    }
    void rename(Heap& heap, const QString& name) {
        // The value of the record with key 0x3001 is a heap handle; that item's text is replaced.
        for (const Property& p : properties(heap))
            if (p.id == 0x3001)
                heap.item(p.value) = utf16(name);
    }
    // Moves a message by its entry in the node B-tree: {nid, data block, subnodes, parent}.
    void moveMessage(quint64 message, quint64 from, quint64 to) {
        const quint64 data = block(message)->i_id;
        QByteArray key(8, '\0');
        put64(key, 0, message);
        int found = 0;
        // The node ID can appear anywhere in the file, so every match is tested: the data block
        // field, its lowest bit cleared, must equal the message's data block and the parent field
        // must equal from.
        for (qsizetype at = bytes.indexOf(key); at >= 0; at = bytes.indexOf(key, at + 1)) {
            if (at + 32 > bytes.size() || ((quint64(le32(bytes, at + 12)) << 32 | le32(bytes, at + 8)) & ~quint64(1)) != data ||
                le32(bytes, at + 24) != from)
                continue;
            put32(bytes, at + 24, quint32(to));
            ++found;
        }
        // Exactly one entry must match; none or several means the sample is not the expected file.
        require(found == 1, "a message's index entry is not where it should be");
    }
};

constexpr quint64 MailFolder = 0x8082;     // "dev_age_apache_org"
constexpr quint64 DeletedItems = 0x8062;   // "Deleted Items"
constexpr quint64 RootFolder = 0x122;
constexpr quint16 DraftsEntryId = 0x36D7;
constexpr quint16 ContainerClass = 0x3613;
constexpr quint16 Comment = 0x3004;
constexpr quint16 HiddenCount = 0x6635;    // a count Outlook keeps; its record becomes the entry ID

}  // namespace

QByteArray LocalizedPst(const LocalizedDrafts& draftsFolder) {
    Sample s(MailingListPst());
    s.decode();

    // The mail folder becomes the inbox (受信トレイ), recorded with the drafts folder's entry ID.
    Heap inbox = s.heap(MailFolder);
    s.rename(inbox, QStringLiteral(u"受信トレイ"));
    std::vector<Property> props = properties(inbox);
    pst_item* root = pst_parse_item(&s.pf, s.pf.d_head, nullptr);
    require(root && root->message_store && root->message_store->deleted_items_folder, "the sample has no store");
    // The entry ID is 24 bytes: four zero bytes, the 16-byte provider ID, then the node ID of the
    // deleted items folder at offset 20.
    QByteArray entryId(4, '\0');
    entryId += QByteArray(root->message_store->deleted_items_folder->entryid, 16);  // the store's provider ID
    entryId.append(4, '\0');
    put32(entryId, 20, quint32(DeletedItems));
    pst_freeItem(root);
    // The HiddenCount record is required even when no entry ID is written, since its slot is what
    // the entry ID replaces.
    auto hidden = std::find_if(props.begin(), props.end(), [](const Property& p) { return p.id == HiddenCount; });
    require(hidden != props.end(), "the mail folder has no room for an entry ID");
    if (draftsFolder.entryId)
        *hidden = {DraftsEntryId, 0x0102, inbox.add(entryId)};
    // Records go back sorted by key; without an entry ID the list is rewritten as it was read.
    setProperties(inbox, props);
    s.store(MailFolder, inbox);

    // "Deleted Items" becomes 下書き.
    Heap drafts = s.heap(DeletedItems);
    s.rename(drafts, draftsFolder.name);
    if (!draftsFolder.containerClass.isEmpty()) {
        // The class takes the place of the folder's comment, whose text leaves room for it.
        std::vector<Property> folderProps = properties(drafts);
        auto comment = std::find_if(folderProps.begin(), folderProps.end(), [](const Property& p) { return p.id == Comment; });
        require(comment != folderProps.end(), "the deleted items folder has no comment to give room");
        drafts.item(comment->value) = utf16(draftsFolder.containerClass);
        // Changing the key moves the record in key order; setProperties sorts before writing.
        comment->id = ContainerClass;
        setProperties(drafts, folderProps);
    }
    s.store(DeletedItems, drafts);

    // The receive folder table named the root folder for every class; now the inbox.
    pst_desc_tree* table = nullptr;
    // Among the top-level nodes, the last whose ID has low five bits 0x0B is taken as the table.
    for (pst_desc_tree* d = s.pf.d_head; d; d = d->next)
        if ((d->d_id & 0x1F) == 0x0B)
            table = d;
    require(table != nullptr, "the sample has no receive folder table");
    Heap receive = s.heap(table->d_id);
    const QByteArray& info = receive.item(receive.root());
    // The table's root item gives the column count at byte 1, the row size at byte 8, the rows
    // item's handle at byte 14, and 8-byte column descriptors from byte 22: a tag, then at +4 the
    // column's offset within a row.
    QByteArray& rows = receive.item(le32(info, 14));
    const qsizetype rowSize = le16(info, 8);
    qsizetype folderAt = -1;
    for (int c = 0; c < uchar(info[1]); ++c)
        if (le32(info, 22 + 8 * c) == 0x66050003)
            folderAt = le16(info, 22 + 8 * c + 4);
    require(folderAt >= 0 && rowSize > 0, "the receive folder table has no folder column");
    int changed = 0;
    // Every whole row whose folder column names RootFolder is pointed at the mail folder; at least
    // one must change.
    for (qsizetype r = 0; r + rowSize <= rows.size(); r += rowSize)
        if (le32(rows, r + folderAt) == RootFolder) {
            put32(rows, r + folderAt, quint32(MailFolder));
            ++changed;
        }
    require(changed > 0, "the receive folder table does not name the root folder");
    s.store(table->d_id, receive);

    // The last messages go to the drafts folder.
    std::vector<quint64> messages;
    // The mail folder's children in libpst's order; with ten and MovedToDrafts at 4, entries 6 to
    // 9 move to the deleted items folder.
    for (pst_desc_tree* d = s.node(MailFolder)->child; d; d = d->next)
        messages.push_back(d->d_id);
    require(messages.size() == 10, "the sample's mail folder does not hold ten messages");
    for (size_t i = messages.size() - MovedToDrafts; i < messages.size(); ++i)
        s.moveMessage(messages[i], MailFolder, DeletedItems);
    // The whole file with every change applied; the sample on disk is never written.
    return s.bytes;
}
