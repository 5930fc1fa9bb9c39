// Damaged store files: every byte may be wrong. The reader must end on each of them without
// reading outside the file (the sanitizer build checks every access) and without deep recursion.
#include "DbxBuilder.h"
#include "TempRoot.h"
#include "uoexpress.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

// Reads the index in both modes and every message text it names.
void readAll(const QString& path) {
    for (bool folderMode : {true, false}) {
        TDbxIndex list;
        ReadDbxIndexFile(path, folderMode, list);
        for (const Toe5_MessageInfo& m : list.messages)
            ReadDbxMessageTextFile(path, m.TextPointer);
    }
}

DbxBuilder sampleStore() {
    DbxBuilder b;
    const qint32 m1 = b.message(QByteArray("Subject: one\r\n\r\n") + QByteArray(900, 'x'));
    const qint32 m2 = b.message("Subject: two\r\n\r\nbody", "news.group");
    const qint32 f1 = b.folder("Inbox", "Inbox.dbx");
    const qint32 leaf = b.node({{m2, 0}, {f1, 0}});
    const qint32 other = b.node({{m1, 0}});
    b.setRoot(b.node({{m1, leaf}, {m2, 0}}, other, leaf));
    b.setItemCount(3);
    return b;
}

}  // namespace

TEST(OEMutation, RandomlyDamagedFilesAreReadSafely) {
    TempRoot env(false);
    const QString path = env.dir() + QStringLiteral("/damaged.dbx");
    const DbxBuilder original = sampleStore();
    QRandomGenerator rng(20240611);
    // Damage aimed at the words the reader follows, and at random bytes.
    std::vector<qint64> hot;
    for (qint64 i = 0; i + 4 <= original.bytes().size(); i += 4)
        if (original.get32(i) != 0)
            hot.push_back(i);
    const quint32 specials[] = {0, 1, 0xFFFFFFFFu, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFF00u, 0x200, 0x30};
    for (int round = 0; round < 1500; ++round) {
        DbxBuilder b = original;
        const int edits = 1 + int(rng.bounded(6));
        for (int e = 0; e < edits; ++e) {
            if (b.bytes().isEmpty())
                break;
            switch (rng.bounded(4)) {
            case 0:
                b.bytes()[qsizetype(rng.bounded(quint32(b.bytes().size())))] = char(rng.bounded(256));
                break;
            case 1:
                b.put32(hot[rng.bounded(quint32(hot.size()))], specials[rng.bounded(quint32(std::size(specials)))]);
                break;
            case 2:  // point a word at another structure
                b.put32(hot[rng.bounded(quint32(hot.size()))], b.get32(hot[rng.bounded(quint32(hot.size()))]));
                break;
            default:
                b.bytes().truncate(qsizetype(rng.bounded(quint32(b.bytes().size()))));
                break;
            }
        }
        b.save(path);
        readAll(path);
    }
}

TEST(OEMutation, LongChainsNeedNoDeepStack) {
    TempRoot env(false);
    const QString path = env.dir() + QStringLiteral("/long.dbx");
    DbxBuilder b;
    // 200,000 nodes, each linking to the next through +12 and holding an object of its own:
    // recursion would overflow the stack.
    const int n = 200000;
    const qint32 first = b.reserve(qint64(n) * 36);
    for (int i = 0; i < n; ++i) {
        const qint32 at = first + 36 * i;
        b.put32(at, quint32(at));
        b.put32(at + 12, i + 1 < n ? quint32(at + 36) : 0);
        b.put32(at + 16, 1u << 8);
        b.put32(at + 24, quint32(b.object({DbxAttr::value(0x80, quint32(i))})));
    }
    b.setRoot(first);
    b.save(path);
    TDbxIndex list;
    ReadDbxIndexFile(path, false, list);
    EXPECT_EQ(list.messages.size(), size_t(n));
}
