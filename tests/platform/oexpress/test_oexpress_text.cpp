// Message sources read from chains of text blocks.
#include "DbxBuilder.h"
#include "OEStore.h"
#include "TempRoot.h"
#include "core/NuvixError.h"
#include "uoexpress.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

// Each read first saves the builder to the file, so edits made through b after a chain is built
// are on disk when ReadDbxMessageTextFile follows the pointer.
struct TextStore {
    TempRoot env{false};
    QString path = env.dir() + QStringLiteral("/Inbox.dbx");
    DbxBuilder b;
    QByteArray read(qint32 pointer) {
        b.save(path);
        return ReadDbxMessageTextFile(path, pointer);
    }
};

}  // namespace

// Only each block's used count is taken: 512 + 512 + 100 = 1124 bytes, so the 50 'x' bytes after
// the third block's count never appear.
TEST(OEText, ChainsAreJoinedByTheirUsedCounts) {
    TextStore s;
    const QByteArray a(512, 'a'), b(512, 'b');
    const QByteArray c = QByteArray(100, 'c') + QByteArray(50, 'x');  // bytes beyond the used count
    const qint32 chain = s.b.textChain({a, b, c}, {512, 512, 100});
    const QByteArray text = s.read(chain);
    EXPECT_EQ(text.size(), 1124);
    EXPECT_EQ(text, a + b + QByteArray(100, 'c'));
}

// The NUL in the first block cuts off "garbage", yet reading goes on with the next block, giving
// "Subject: x" followed by "\r\nbody".
TEST(OEText, NulEndsABlockButNotTheChain) {
    TextStore s;
    const qint32 chain = s.b.textChain({QByteArray("Subject: x\0garbage", 18), QByteArray("\r\nbody")}, {18, 6});
    EXPECT_EQ(s.read(chain), QByteArray("Subject: x\r\nbody"));
}

TEST(OEText, BrokenChainsEnd) {
    struct Case {
        const char* what;
        std::function<qint32(DbxBuilder&)> build;
        QByteArray expected;
    };
    const std::vector<Case> cases = {
        {"pointer 0", [](DbxBuilder&) { return 0; }, {}},
        {"negative pointer", [](DbxBuilder&) { return -600; }, {}},
        {"block pointing at itself",
         [](DbxBuilder& b) {
             // Setting the block's next pointer (+12) to its own offset must still yield the text
             // once and then stop.
             const qint32 at = b.textChain({"loop"});
             b.put32(at + 12, quint32(at));
             return at;
         },
         "loop"},
        {"two blocks pointing at each other",
         [](DbxBuilder& b) {
             const qint32 at = b.textChain({"one", "two"});
             // The first block's +12 word gives the second block's offset; that block's own +12 is
             // pointed back at the first, making a two-block loop.
             b.put32(b.get32(at + 12) + 12, quint32(at));
             return at;
         },
         "onetwo"},
        {"next block beyond the file",
         [](DbxBuilder& b) {
             const qint32 at = b.textChain({"first"});
             b.put32(at + 12, 0x7FFFFF00);
             return at;
         },
         "first"},
        {"next block with a wrong own offset",
         [](DbxBuilder& b) {
             const qint32 at = b.textChain({"first", "second"});
             // The second block's first word, its own offset, is set to 4, so it no longer matches
             // where the block lies and the chain ends after "first".
             b.put32(b.get32(at + 12), 4);
             return at;
         },
         "first"},
        {"used count larger than a block",
         [](DbxBuilder& b) { return b.textChain({QByteArray(512, 'z')}, {0xFFFFFFFFu}); }, QByteArray(512, 'z')},
        {"last block cut by the file's end",
         [](DbxBuilder& b) {
             const qint32 at = b.textChain({"first", "second"});
             // Chopping one byte leaves the last block short of the file's end, so only the
             // complete first block is returned.
             b.bytes().chop(1);
             return at;
         },
         "first"},
        {"item count 0",
         [](DbxBuilder& b) {
             // With the item count at 0, even a well-formed chain yields nothing.
             b.setItemCount(0);
             return b.textChain({"hidden"});
         },
         {}},
    };
    // A fresh store per case keeps one case's damage out of the next.
    for (const Case& c : cases) {
        TextStore s;
        const qint32 pointer = c.build(s.b);
        EXPECT_EQ(s.read(pointer), c.expected) << c.what;
    }
}

TEST(OEText, PointerZeroDoesNotOpenTheFile) {
    TempRoot env;
    // Pointer 0 answers empty before any file is needed, so a name that does not exist gives no
    // error.
    EXPECT_TRUE(ReadDbxMessageText(QStringLiteral("Missing.dbx"), 0).isEmpty());
}

// A folder's file opened once for all its messages: a text block serves one message only, so
// objects that share a text, or chains that run into another's blocks, cost nothing again.
TEST(OEText, AFolderFileReadsEachTextBlockOnce) {
    OEStore store;
    DbxBuilder b;
    const QByteArray one(512, '1'), two(512, '2');
    const qint32 a = b.textChain({one, two, "three"});
    // The first block's +12 word is the offset of its second block, a pointer into the middle of
    // chain a.
    const qint32 second = qint32(b.get32(a + 12));
    const qint32 own = b.textChain({"own"});
    const qint32 joining = b.textChain({"join"});
    // The "join" block's next pointer leads into chain a, whose blocks the cases below read first.
    b.put32(joining + 12, quint32(a));  // runs into the first chain
    store.save(b, QStringLiteral("Inbox.dbx"));

    TDbxFolderFile file(QStringLiteral("Inbox.dbx"));
    struct Case {
        const char* what;
        qint32 pointer;
        std::optional<QByteArray> expected;
    };
    const std::vector<Case> cases = {
        {"a whole chain", a, one + two + "three"},
        {"the same chain again", a, std::nullopt},
        {"a pointer into a chain read before", second, std::nullopt},
        {"a chain running into one read before", joining, QByteArray("join")},
        {"a chain of its own", own, QByteArray("own")},
        {"no text", 0, QByteArray()},
    };
    // The cases run in order on one TDbxFolderFile: a repeat or a pointer into blocks already read
    // gives nullopt, a chain running into such blocks keeps only its own text, and pointer 0 gives
    // an empty array rather than nullopt.
    for (const Case& c : cases)
        EXPECT_EQ(file.MessageText(c.pointer), c.expected) << c.what;
    EXPECT_THROW(TDbxFolderFile(QStringLiteral("Missing.dbx")), FileError);
}

