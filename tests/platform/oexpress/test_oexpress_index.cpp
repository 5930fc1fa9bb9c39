// Folder and message lists read from hand-built store files.
#include "DbxBuilder.h"
#include "OEStore.h"
#include "TempRoot.h"
#include "core/NuvixError.h"
#include "settings/Registry.h"
#include "uoexpress.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

// Joins each folder's name and file name with '|' so that one list comparison checks both fields.
QStringList folderNames(const TDbxIndex& list) {
    QStringList names;
    for (const Toe5_FolderInfo& f : list.folders)
        names << f.Name + u'|' + f.FileName;
    return names;
}

}  // namespace

TEST(OEIndex, FolderObjectsKeptByTheirAttributes) {
    OEStore store;
    DbxBuilder b;
    const qint32 inbox = b.object({DbxAttr::value(0x80, 5), DbxAttr::value(0x81, 9), DbxAttr::string(0x02, "Inbox"),
                                   DbxAttr::string(0x03, "Inbox.dbx")});
    // This object has attribute 0x06 but no 0x03, and it is kept with an empty file name;
    // `notFolder` has neither and is dropped.
    const qint32 noFile = b.object({DbxAttr::string(0x02, "Local Folders"), DbxAttr::value(0x06, 1)});
    const qint32 notFolder = b.object({DbxAttr::string(0x02, "Dropped"), DbxAttr::value(0x80, 1)});
    // The name bytes are Latin-1 and are expected to come back as "Entwürfe".
    const qint32 latin = b.folder("Entw\xFC" "rfe", "Entw\xFC" "rfe.dbx");
    // A file name from the store never leaves the store directory.
    const qint32 escaping = b.folder("Evil", "..\\..\\etc\\passwd");
    const qint32 dots = b.folder("Dots", "..");
    b.index({inbox, noFile, notFolder, latin, escaping, dots});
    store.save(b, QStringLiteral("folders.dbx"));

    TDbxIndex list;
    ReadDbxIndex(QStringLiteral("folders.dbx"), &list);
    // The escaping file name keeps only its last component, "passwd", and ".." leaves nothing.
    EXPECT_EQ(folderNames(list), (QStringList{QStringLiteral("Inbox|Inbox.dbx"), QStringLiteral("Local Folders|"),
                                              QStringLiteral(u"Entwürfe|Entwürfe.dbx"), QStringLiteral("Evil|passwd"),
                                              QStringLiteral("Dots|")}));
    ASSERT_FALSE(list.folders.empty());
    EXPECT_EQ(list.folders[0].Attr80, 5);
    EXPECT_EQ(list.folders[0].Attr81, 9);
    EXPECT_TRUE(list.messages.empty());

    // A null list must be accepted without throwing.
    ReadDbxIndex(QStringLiteral("folders.dbx"), nullptr);  // no list: nothing happens
}

// Attribute 0x02 or 0x80 alone does not make a folder; only 0x03 or 0x06 does.
TEST(OEIndex, FoldersWithoutAttribute3Or6GiveAnEmptyList) {
    OEStore store;
    DbxBuilder b;
    b.index({b.object({DbxAttr::string(0x02, "A")}), b.object({DbxAttr::value(0x80, 2)})});
    store.save(b, QStringLiteral("folders.dbx"));
    TDbxIndex list;
    ReadDbxIndex(QStringLiteral("folders.dbx"), &list);
    EXPECT_TRUE(list.folders.empty());
}

TEST(OEIndex, ModeFollowsTheNameAsGivenAndFilesAreFoundIgnoringCase) {
    OEStore store;
    DbxBuilder b;
    b.index({b.folder("Inbox", "Inbox.dbx")});
    // The stored spelling differs in case from both names read below.
    store.save(b, QStringLiteral("Folders.DBX"));

    TDbxIndex asFolders;
    ReadDbxIndex(QStringLiteral("folders.dbx"), &asFolders);
    EXPECT_EQ(folderNames(asFolders), QStringList{QStringLiteral("Inbox|Inbox.dbx")});

    TDbxIndex asMessages;  // another spelling reads the same file as a message file
    ReadDbxIndex(QStringLiteral("Folders.dbx"), &asMessages);
    EXPECT_TRUE(asMessages.folders.empty());
    ASSERT_EQ(asMessages.messages.size(), 1u);
    // Header word 0x30 is the root, and root+24 is its first entry's object, so the single record
    // points at the Inbox folder object.
    EXPECT_EQ(asMessages.messages[0].ObjectOffset, qint32(b.get32(b.get32(0x30) + 24)));
}

TEST(OEIndex, WalkOrderLinksAndLoops) {
    OEStore store;
    DbxBuilder b;
    auto obj = [&](const char* name) { return b.folder(name, QByteArray(name) + ".dbx"); };
    // root: +12 -> first, +8 -> second, entries (A, child C) and (B); C links back to the root
    // and to `first`, which are walked already; a node with a wrong own offset is skipped.
    const qint32 first = b.node({{obj("First"), 0}});
    const qint32 second = b.node({{obj("Second"), 0}});
    const qint32 wrong = b.node({{obj("Wrong"), 0}});
    // Overwriting the own-offset word makes it disagree with the node's position, so the child's
    // second entry leads nowhere.
    b.put32(wrong, quint32(wrong + 4));
    const qint32 a = obj("A");
    const qint32 bb = obj("B");
    // The root is reserved before `child` because the child's link points back to it, and it is
    // filled by hand afterwards.
    const qint32 root = b.reserve(24 + 2 * 12);
    const qint32 child = b.node({{obj("C"), root}, {0, wrong}}, first, root);
    b.put32(root, quint32(root));
    b.put32(root + 8, quint32(second));
    b.put32(root + 12, quint32(first));
    // The count is 2 in the bits above the low byte, and the low byte is left at 0.
    b.put32(root + 16, 2u << 8);
    b.put32(root + 24, quint32(a));
    b.put32(root + 28, quint32(child));
    b.put32(root + 36, quint32(bb));
    b.put32(root + 40, quint32(-5));  // negative links are none
    b.setRoot(root);
    b.setItemCount(6);
    store.save(b, QStringLiteral("folders.dbx"));

    TDbxIndex list;
    ReadDbxIndex(QStringLiteral("folders.dbx"), &list);
    EXPECT_EQ(folderNames(list), (QStringList{QStringLiteral("First|First.dbx"), QStringLiteral("Second|Second.dbx"),
                                              QStringLiteral("A|A.dbx"), QStringLiteral("C|C.dbx"),
                                              QStringLiteral("B|B.dbx")}));
}

// A damaged index may list one object many times, in one node and through child nodes: each
// object gives one record, in the order it is first reached.
TEST(OEIndex, EntriesPointingAtOneObjectGiveOneRecord) {
    OEStore store;
    DbxBuilder b;
    const qint32 a = b.message("Subject: a\r\n\r\na\r\n");
    const qint32 other = b.message("Subject: other\r\n\r\nother\r\n");
    const qint32 repeated = b.node({{a, 0}, {other, 0}, {a, 0}});
    // Each of the 5000 entries reaches `a` and then `repeated`, which holds `a`, `other`, `a`. The
    // first entry alone already yields both records, and every later visit adds none.
    std::vector<DbxEntry> entries(5000, DbxEntry{a, repeated});
    entries.push_back({other, 0});
    b.setRoot(b.node(entries));
    b.setItemCount(5000);
    store.save(b, QStringLiteral("Inbox.dbx"));

    TDbxIndex list;
    ReadDbxIndex(QStringLiteral("Inbox.dbx"), &list);
    ASSERT_EQ(list.messages.size(), 2u);
    EXPECT_EQ(list.messages[0].ObjectOffset, a);
    EXPECT_EQ(list.messages[1].ObjectOffset, other);

    DbxBuilder f;
    const qint32 inbox = f.folder("Inbox", "Inbox.dbx");
    // `inbox` is listed three times around Sent, and the result keeps first-reached order: Inbox,
    // Sent.
    f.index({inbox, inbox, f.folder("Sent", "Sent.dbx"), inbox});
    store.save(f, QStringLiteral("folders.dbx"));
    TDbxIndex folders;
    ReadDbxIndex(QStringLiteral("folders.dbx"), &folders);
    EXPECT_EQ(folderNames(folders), (QStringList{QStringLiteral("Inbox|Inbox.dbx"), QStringLiteral("Sent|Sent.dbx")}));
}

TEST(OEIndex, HeaderCountAndDamagedStructuresGiveNothing) {
    OEStore store;
    struct Case {
        const char* what;
        std::function<void(DbxBuilder&)> damage;
        int expected;
    };
    // Each case starts from two fresh messages. Damage to the header or root yields nothing, while
    // a broken object drops only that object. `b.get32(b.get32(0x30) + 24)` is the first object
    // and `+ 36` the second.
    const std::vector<Case> cases = {
        {"intact", [](DbxBuilder&) {}, 2},
        {"item count 0", [](DbxBuilder& b) { b.setItemCount(0); }, 0},
        {"item count negative", [](DbxBuilder& b) { b.setItemCount(-3); }, 0},
        {"no root", [](DbxBuilder& b) { b.setRoot(0); }, 0},
        {"root beyond the end", [](DbxBuilder& b) { b.setRoot(0x7FFFFFF0); }, 0},
        {"root with a wrong own offset", [](DbxBuilder& b) { b.put32(b.get32(0x30), 12); }, 0},
        {"entry count beyond the file", [](DbxBuilder& b) { b.put32(b.get32(0x30) + 16, 0xFFFFFF00u); }, 0},
        {"object length beyond the file",
         [](DbxBuilder& b) { b.put32(b.get32(b.get32(0x30) + 24) + 4, 0x7FFFFFFF); }, 1},
        {"object length below its table",
         [](DbxBuilder& b) { b.put32(b.get32(b.get32(0x30) + 24) + 4, 4); }, 1},
        {"object with a wrong own offset", [](DbxBuilder& b) { b.put32(b.get32(b.get32(0x30) + 24), 1); }, 1},
        {"second object one byte longer than the file",
         [](DbxBuilder& b) {
             const qint64 second = b.get32(b.get32(0x30) + 36);
             // The length counts the bytes after the 12-byte head, so second+12+length lands one
             // byte past the file's end. The next case lands exactly on it and is accepted.
             b.put32(second + 4, quint32(b.bytes().size() - second - 12 + 1));
         },
         1},
        {"second object ending exactly at the file's end",
         [](DbxBuilder& b) {
             const qint64 second = b.get32(b.get32(0x30) + 36);
             b.put32(second + 4, quint32(b.bytes().size() - second - 12));
         },
         2},
        {"file cut inside the header", [](DbxBuilder& b) { b.bytes().truncate(0x40); }, 0},
        {"empty file", [](DbxBuilder& b) { b.bytes().clear(); }, 0},
    };
    for (const Case& c : cases) {
        DbxBuilder b;
        b.index({b.message("Subject: one\r\n\r\n"), b.message("Subject: two\r\n\r\n")});
        c.damage(b);
        store.save(b, QStringLiteral("Inbox.dbx"));
        TDbxIndex list;
        ReadDbxIndex(QStringLiteral("Inbox.dbx"), &list);
        EXPECT_EQ(int(list.messages.size()), c.expected) << c.what;
    }
}

TEST(OEIndex, MessageFields) {
    OEStore store;
    DbxBuilder b;
    // The data area holds the indirect values in table order. Attribute 0x01's four bytes 01 02 03
    // 04 are expected as 0x030201. Each 8-byte pair is read as two little-endian words, and 0x84's
    // direct value 0x1234 is 4660.
    const qint32 full = b.object({
        DbxAttr::value(0x80, 11), DbxAttr::bytes(0x01, QByteArray("\x01\x02\x03\x04", 4)),
        DbxAttr::string(0x1B, "1B"), DbxAttr::string(0x1A, "1A"), DbxAttr::string(0x07, "07"),
        DbxAttr::bytes(0x02, QByteArray("\x01\0\0\0\x02\0\0\0", 8)), DbxAttr::bytes(0x12, QByteArray("\x03\0\0\0\x04\0\0\0", 8)),
        DbxAttr::string(0x08, "Subject"), DbxAttr::string(0x0D, "Sender"), DbxAttr::string(0x09, "09"),
        DbxAttr::string(0x13, "13"), DbxAttr::string(0x0E, "0E"), DbxAttr::string(0x0A, "0A"),
        DbxAttr::string(0x0B, "comp.lang"), DbxAttr::value(0x91, 77), DbxAttr::value(0x84, 0x1234),
        DbxAttr::value(0x77, 1),  // unknown IDs are ignored
    });
    // Later attributes win; 0x81 and 0x01 fill one field, 0x04 and 0x84 the other. Values that
    // lie outside the data area leave their fields cleared; a string ends at the area's end.
    const qint32 overrides = b.object({
        DbxAttr::value(0x84, 99), DbxAttr::word(0x04, 0x5678), DbxAttr::bytes(0x01, QByteArray("\x05\x06\x07", 3)),
        DbxAttr::value(0x81, 0x42), DbxAttr::at(0x08, 0xFFFF), DbxAttr::at(0x02, 8), DbxAttr::bytes(0x1A, "open"),
    });
    b.index({full, overrides});
    store.save(b, QStringLiteral("Inbox.dbx"));

    TDbxIndex list;
    ReadDbxIndex(QStringLiteral("Inbox.dbx"), &list);
    ASSERT_EQ(list.messages.size(), 2u);
    const Toe5_MessageInfo& m = list.messages[0];
    EXPECT_EQ(m.Attr80, 11);
    EXPECT_EQ(m.Attr01, 0x030201);
    EXPECT_EQ(m.Text1B, "1B");
    EXPECT_EQ(m.Text1A, "1A");
    EXPECT_EQ(m.Text07, "07");
    EXPECT_EQ(m.Pair02[0], 1);
    EXPECT_EQ(m.Pair02[1], 2);
    EXPECT_EQ(m.Pair12[0], 3);
    EXPECT_EQ(m.Pair12[1], 4);
    EXPECT_EQ(m.Text08, "Subject");
    EXPECT_EQ(m.Text0D, "Sender");
    EXPECT_EQ(m.Text09, "09");
    EXPECT_EQ(m.Text13, "13");
    EXPECT_EQ(m.Text0E, "0E");
    EXPECT_EQ(m.Text0A, "0A");
    EXPECT_EQ(m.Text0B, "comp.lang");
    EXPECT_EQ(m.Attr91, 77);
    EXPECT_EQ(m.TextPointer, 4660);
    EXPECT_EQ(m.ObjectOffset, full);

    const Toe5_MessageInfo& o = list.messages[1];
    EXPECT_EQ(o.TextPointer, 0x5678);
    EXPECT_EQ(o.Attr01, 0x42);
    EXPECT_EQ(o.Text08, "");
    EXPECT_EQ(o.Pair02[0], 0);  // the pair would end 5 bytes past the area
    EXPECT_EQ(o.Text1A, "open");
}

TEST(OEIndex, StoreRootFromTheSettings) {
    TempRoot env;
    // The variable gives "%NUVIX_OE_TEST_HOME%" a known value. "%NO_SUCH_VARIABLE_HERE%" is
    // expected to stay as written.
    qputenv("NUVIX_OE_TEST_HOME", "/home/ann");
    struct Case {
        const char* mainRoot;
        const char* identity;
        const char* identityRoot;
        const char* expected;
    };
    // Backslashes become slashes. The identity's root is used when the main root is missing or
    // empty, the main root wins when it is set, and an identity without a root gives "".
    const std::vector<Case> cases = {
        {nullptr, nullptr, nullptr, ""},
        {"C:\\Store", nullptr, nullptr, "C:/Store"},
        {"%NUVIX_OE_TEST_HOME%\\oe\\%NO_SUCH_VARIABLE_HERE%", nullptr, nullptr, "/home/ann/oe/%NO_SUCH_VARIABLE_HERE%"},
        {nullptr, "{ID-1}", "/data/id1", "/data/id1"},
        {"", "{ID-1}", "/data/id1", "/data/id1"},
        {"/main", "{ID-1}", "/data/id1", "/main"},
        {nullptr, "{ID-2}", nullptr, ""},
    };
    for (const Case& c : cases) {
        TRegistry reg;
        // Both keys are deleted first so that no case sees values left by the previous one.
        reg.DeleteKey(QStringLiteral("\\Software\\Microsoft\\Outlook Express"));
        reg.DeleteKey(QStringLiteral("\\Identities"));
        if (c.mainRoot) {
            reg.OpenKey(QStringLiteral("\\Software\\Microsoft\\Outlook Express"), true);
            reg.WriteString(QStringLiteral("Store Root"), QString::fromUtf8(c.mainRoot));
        }
        if (c.identity) {
            reg.OpenKey(QStringLiteral("\\Identities"), true);
            reg.WriteString(QStringLiteral("Default User ID"), QString::fromUtf8(c.identity));
        }
        if (c.identityRoot) {
            reg.OpenKey(QStringLiteral("\\Identities\\") + QString::fromUtf8(c.identity) +
                            QStringLiteral("\\Software\\Microsoft\\Outlook Express\\5.0"),
                        true);
            reg.WriteString(QStringLiteral("Store Root"), QString::fromUtf8(c.identityRoot));
        }
        EXPECT_EQ(GetOEStoreRoot(), QString::fromUtf8(c.expected)) << (c.mainRoot ? c.mainRoot : "-");
    }
    qunsetenv("NUVIX_OE_TEST_HOME");
}

TEST(OEIndex, AFileThatCannotBeOpenedRaises) {
    OEStore store;
    TDbxIndex list;
    // An unopened file raises FileError for the index and the message text alike, even with an
    // empty name, and the list stays untouched.
    EXPECT_THROW(ReadDbxIndex(QStringLiteral("Missing.dbx"), &list), FileError);
    EXPECT_THROW(ReadDbxMessageText(QStringLiteral("Missing.dbx"), 600), FileError);
    EXPECT_THROW(ReadDbxIndex(QString(), &list), FileError);
    EXPECT_TRUE(list.messages.empty());
}
