#include "uoexpress.h"

#include "DbxFile.h"
#include "core/NuvixError.h"
#include "settings/Registry.h"

#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>

namespace {

constexpr qint64 RootNodeOffset = 0x30;
constexpr qint64 ItemCountOffset = 0xC4;
constexpr qint64 NodeHeaderSize = 24;
constexpr qint64 EntrySize = 12;
constexpr qint64 ObjectHeaderSize = 12;
constexpr qint64 TextBlockSize = 528;
constexpr qint64 TextBlockData = 16;
constexpr qint64 TextBlockDataSize = 512;

// The item count of the file; 0 when the header is too short to hold one.
qint32 ReadDbxHeader(const DbxFile& file) {
    quint32 count = 0;
    return file.word(ItemCountOffset, count) ? qint32(count) : 0;
}

// The expansion of %NAME% from the environment; unknown names stay as written.
QString expandEnvironment(const QString& text) {
    static const QRegularExpression var(QStringLiteral("%([^%]+)%"));
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QString out;
    qsizetype last = 0;
    for (QRegularExpressionMatchIterator it = var.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += text.mid(last, m.capturedStart() - last);
        out += env.contains(m.captured(1)) ? env.value(m.captured(1)) : m.captured(0);
        last = m.capturedEnd();
    }
    return out + text.mid(last);
}

QString readStoreRoot(const QString& key) {
    TRegistry reg;
    if (!reg.OpenKeyReadOnly(key))
        return {};
    try {
        return reg.ReadString(QStringLiteral("Store Root"));
    } catch (const RegistryError&) {
        return {};  // a value that is not text records no directory
    }
}

// The attributes of one data object that the walk accepted.
class DbxObject {
public:
    // False when the object at `offset` does not carry its own offset, or does not lie inside
    // the file with room for its attribute table.
    bool load(const DbxFile& file, qint64 offset) {
        quint32 self = 0, length = 0;
        if (!file.word(offset, self) || qint64(qint32(self)) != offset || !file.word(offset + 4, length) ||
            !file.contains(offset, ObjectHeaderSize))
            return false;
        const int n = file.at(offset)[10];
        if (qint64(length) < 4 * n || !file.contains(offset + ObjectHeaderSize, qint64(length)))
            return false;
        m_file = &file;
        m_table = offset + ObjectHeaderSize;
        m_count = n;
        m_area = m_table + 4 * n;
        m_areaSize = qint64(length) - 4 * n;
        return true;
    }
    int count() const { return m_count; }
    int id(int i) const { return int(LittleEndian32(m_file->at(m_table + 4 * i)) & 0xFF); }
    quint32 value(int i) const { return LittleEndian32(m_file->at(m_table + 4 * i)) >> 8; }

    // The NUL-terminated string at area position `pos` (ending at the area's end at most).
    QString string(quint32 pos) const {
        if (qint64(pos) >= m_areaSize)
            return {};
        const char* p = reinterpret_cast<const char*>(m_file->at(m_area + pos));
        const qint64 room = m_areaSize - pos;
        qint64 n = 0;
        while (n < room && p[n] != '\0')
            ++n;
        QStringDecoder decode("windows-1252");
        return decode(QByteArrayView(p, n));
    }
    // `bytes` bytes at area position `pos`; nullptr when they pass the area's end.
    const uchar* bytes(quint32 pos, qint64 bytes) const {
        return qint64(pos) + bytes <= m_areaSize ? m_file->at(m_area + pos) : nullptr;
    }
    // One or two words at area position `pos`; all 0 when they pass the area's end.
    qint32 word(quint32 pos) const {
        const uchar* p = bytes(pos, 4);
        return p ? qint32(LittleEndian32(p)) : 0;
    }
    void pair(quint32 pos, qint32 (&out)[2]) const {
        const uchar* p = bytes(pos, 8);
        out[0] = p ? qint32(LittleEndian32(p)) : 0;
        out[1] = p ? qint32(LittleEndian32(p + 4)) : 0;
    }

private:
    const DbxFile* m_file = nullptr;
    qint64 m_table = 0;
    int m_count = 0;
    qint64 m_area = 0;
    qint64 m_areaSize = 0;
};

// A name from the store becomes a base name; no separator or parent step survives.
QString baseName(const QString& name) {
    QString n = name;
    n.replace(u'\\', u'/');
    n = n.mid(n.lastIndexOf(u'/') + 1);
    return n == QLatin1String(".") || n == QLatin1String("..") ? QString() : n;
}

void ReadDbxFolderInfo(const DbxFile& file, qint64 offset, TDbxIndex& list) {
    DbxObject obj;
    if (!obj.load(file, offset))
        return;
    bool isFolder = false;
    for (int i = 0; i < obj.count(); ++i)
        isFolder = isFolder || obj.id(i) == 0x03 || obj.id(i) == 0x06;
    if (!isFolder)
        return;
    Toe5_FolderInfo info;
    for (int i = 0; i < obj.count(); ++i) {
        switch (obj.id(i)) {
        case 0x02: info.Name = obj.string(obj.value(i)); break;
        case 0x03: info.FileName = baseName(obj.string(obj.value(i))); break;
        case 0x80: info.Attr80 = qint32(obj.value(i)); break;
        case 0x81: info.Attr81 = qint32(obj.value(i)); break;
        default: break;
        }
    }
    list.folders.push_back(std::move(info));
}

void ReadDbxMessageInfo(const DbxFile& file, qint64 offset, TDbxIndex& list) {
    DbxObject obj;
    if (!obj.load(file, offset))
        return;
    Toe5_MessageInfo info;
    info.ObjectOffset = qint32(offset);
    for (int i = 0; i < obj.count(); ++i) {
        const quint32 v = obj.value(i);
        switch (obj.id(i)) {
        case 0x80: info.Attr80 = qint32(v); break;
        case 0x81: info.Attr01 = qint32(v); break;
        case 0x84: info.TextPointer = qint32(v); break;
        case 0x91: info.Attr91 = qint32(v); break;
        case 0x01: {
            const uchar* b = obj.bytes(v, 3);
            info.Attr01 = b ? qint32(b[0] | b[1] << 8 | b[2] << 16) : 0;
            break;
        }
        case 0x04: info.TextPointer = obj.word(v); break;
        case 0x02: obj.pair(v, info.Pair02); break;
        case 0x12: obj.pair(v, info.Pair12); break;
        case 0x1B: info.Text1B = obj.string(v); break;
        case 0x1A: info.Text1A = obj.string(v); break;
        case 0x07: info.Text07 = obj.string(v); break;
        case 0x08: info.Text08 = obj.string(v); break;
        case 0x0D: info.Text0D = obj.string(v); break;
        case 0x09: info.Text09 = obj.string(v); break;
        case 0x13: info.Text13 = obj.string(v); break;
        case 0x0E: info.Text0E = obj.string(v); break;
        case 0x0A: info.Text0A = obj.string(v); break;
        case 0x0B: info.Text0B = obj.string(v); break;
        default: break;
        }
    }
    list.messages.push_back(std::move(info));
}

// Walks the index tree from `root` without recursion: for each node the subtree of its link at
// +12, then that of its link at +8, then each entry's object followed by its child's subtree.
// A node is taken only when it carries its own offset and its entries lie inside the file; a
// node already visited is never walked again (tested when the walk reaches the link).
void WalkDbxNodes(const DbxFile& file, qint64 root, TDbxIndex& list, bool folderMode) {
    struct Frame {
        qint64 node;
        int phase;     // 0: link +12 next, 1: link +8 next, 2: entries
        qint64 entry;  // next entry in phase 2
        qint64 count;
    };
    QSet<qint64> visited;
    // Entries of a damaged index may point at one object many times: it is read once.
    QSet<qint64> objectsRead;
    std::vector<Frame> stack;
    auto enter = [&](qint64 node) {
        quint32 self = 0, countWord = 0;
        if (!file.word(node, self) || qint64(qint32(self)) != node || !file.word(node + 16, countWord))
            return;
        const qint64 count = countWord >> 8;
        if (!file.contains(node, NodeHeaderSize + EntrySize * count))
            return;
        visited.insert(node);
        stack.push_back({node, 0, 0, count});
    };
    auto link = [&](qint64 at) {
        quint32 w = 0;
        file.word(at, w);
        const qint32 target = qint32(w);
        if (target > 0 && !visited.contains(target))
            enter(target);
    };
    enter(root);
    while (!stack.empty()) {
        Frame& f = stack.back();
        if (f.phase == 0) {
            f.phase = 1;
            link(f.node + 12);
        } else if (f.phase == 1) {
            f.phase = 2;
            link(f.node + 8);
        } else if (f.entry < f.count) {
            const qint64 e = f.node + NodeHeaderSize + EntrySize * f.entry++;
            const qint32 object = qint32(LittleEndian32(file.at(e)));
            if (object > 0 && !objectsRead.contains(object)) {
                objectsRead.insert(object);
                folderMode ? ReadDbxFolderInfo(file, object, list) : ReadDbxMessageInfo(file, object, list);
            }
            link(e + 4);  // may push: `f` is not used after this
        } else {
            stack.pop_back();
        }
    }
}

void readIndex(const DbxFile& file, bool folderMode, TDbxIndex& list) {
    if (ReadDbxHeader(file) <= 0)
        return;
    quint32 root = 0;
    file.word(RootNodeOffset, root);
    if (qint32(root) > 0)
        WalkDbxNodes(file, qint32(root), list, folderMode);
}

// The text of the chain from `pointer`; it ends at a block that does not carry its own offset,
// lies outside the file or is in `used`, and every block read is added to `used`.
QByteArray ReadDbxTextChain(const DbxFile& file, qint64 pointer, QSet<qint64>& used) {
    QByteArray text;
    if (ReadDbxHeader(file) <= 0)
        return text;
    qint64 block = pointer;
    while (block > 0 && file.contains(block, TextBlockSize) && !used.contains(block)) {
        used.insert(block);
        const uchar* b = file.at(block);
        if (qint64(qint32(LittleEndian32(b))) != block)
            break;
        const quint32 count = LittleEndian32(b + 8);
        const char* data = reinterpret_cast<const char*>(b + TextBlockData);
        qint64 n = 0;
        while (n < TextBlockDataSize && data[n] != '\0')
            ++n;
        text.append(data, qMin<qint64>(n, count));
        block = qint32(LittleEndian32(b + 12));
    }
    return text;
}

}  // namespace

QString GetOEStoreRoot() {
    QString root = readStoreRoot(QStringLiteral("\\Software\\Microsoft\\Outlook Express"));
    if (root.isEmpty()) {
        TRegistry reg;
        QString user;
        if (reg.OpenKeyReadOnly(QStringLiteral("\\Identities"))) {
            try {
                user = reg.ReadString(QStringLiteral("Default User ID"));
            } catch (const RegistryError&) {
            }
        }
        if (!user.isEmpty())
            root = readStoreRoot(QStringLiteral("\\Identities\\") + user +
                                 QStringLiteral("\\Software\\Microsoft\\Outlook Express\\5.0"));
    }
    if (root.isEmpty())
        return {};
    root = expandEnvironment(root);
    root.replace(u'\\', u'/');
    return root;
}

QString DbxFilePath(const QString& fileName) {
    const QString name = baseName(fileName);
    if (name.isEmpty())
        return {};
    QString dir = GetOEStoreRoot();
    if (!dir.endsWith(u'/'))
        dir += u'/';
    const QString exact = dir + name;
    if (QFileInfo::exists(exact))
        return exact;
    // Stores copied from Windows keep their names' case ("Folders.dbx", "Inbox.DBX").
    const QStringList entries = QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return dir + entry;
    return exact;
}

void ReadDbxIndexFile(const QString& path, bool folderMode, TDbxIndex& list) {
    const DbxFile file(path);
    readIndex(file, folderMode, list);
}

QByteArray ReadDbxMessageTextFile(const QString& path, qint32 textPointer) {
    if (textPointer <= 0)
        return {};
    const DbxFile file(path);
    QSet<qint64> seen;
    return ReadDbxTextChain(file, textPointer, seen);
}

TDbxFolderFile::TDbxFolderFile(const QString& fileName) : m_file(std::make_unique<DbxFile>(DbxFilePath(fileName))) {}
TDbxFolderFile::~TDbxFolderFile() = default;

TDbxIndex TDbxFolderFile::Messages() const {
    TDbxIndex list;
    readIndex(*m_file, false, list);
    return list;
}

std::optional<QByteArray> TDbxFolderFile::MessageText(qint32 textPointer) {
    if (textPointer <= 0)
        return QByteArray();
    if (m_usedBlocks.contains(textPointer))
        return std::nullopt;
    return ReadDbxTextChain(*m_file, textPointer, m_usedBlocks);
}

void ReadDbxIndex(const QString& fileName, TDbxIndex* list) {
    if (!list)
        return;
    ReadDbxIndexFile(DbxFilePath(fileName), fileName == QLatin1String("folders.dbx"), *list);
}

QByteArray ReadDbxMessageText(const QString& fileName, qint32 textPointer) {
    if (textPointer <= 0)
        return {};
    return ReadDbxMessageTextFile(DbxFilePath(fileName), textPointer);
}
