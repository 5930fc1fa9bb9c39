// Shell paths as programs pass them, item ID lists, and the registration entries of a namespace
// class as the browser reads them back.
#include "ShellPath.h"
#include "ShellRegistration.h"
#include "TempRoot.h"

#include "settings/Registry.h"

#include <gtest/gtest.h>

namespace {
// The class ids are kept in the "::{id}" form a shell path uses; kNuvixId is the same id as
// kNuvix, held as a QUuid so it can be compared with what the parser returns.
const QString kMyComputer = QStringLiteral("::{20D04FE0-3AEA-1069-A2D8-08002B30309D}");
const QString kNuvix = QStringLiteral("::{70E0AFE5-8896-4D41-A7B6-9AADE72F4F8D}");
const QUuid kNuvixId{QStringLiteral("{70E0AFE5-8896-4D41-A7B6-9AADE72F4F8D}")};
}  // namespace

// The arguments are joined with spaces before they are split at backslashes, so {"...\\Address",
// "Book"} gives the single name "Address Book". A leading "/e," is optional and its case does not
// matter, and neither does the case of a class id. A trailing backslash adds no empty name. A
// "::{...}" that is no valid id after the classes stays a name. Without any "::" part there are no
// classes, and no arguments give nothing.
TEST(ShellPath, ArgumentsJoinedAndSplitAtBackslashes) {
    const QString base = "/e," + kMyComputer + "\\" + kNuvix;
    const struct {
        QStringList args;
        int classes;
        QStringList names;
    } cases[] = {
        {{base + "\\InBox"}, 2, {"InBox"}},
        {{base + "\\Address", "Book"}, 2, {"Address Book"}},  // cut by a shell-like split
        {{"/E," + kMyComputer.toLower() + "\\" + kNuvix.toLower() + "\\Sent"}, 2, {"Sent"}},
        {{base + "\\InBox\\Work\\"}, 2, {"InBox", "Work"}},
        {{base}, 2, {}},
        {{kMyComputer + "\\" + kNuvix + "\\Draft"}, 2, {"Draft"}},  // without "/e,"
        {{base + "\\::{not-a-class}"}, 2, {"::{not-a-class}"}},
        {{"InBox"}, 0, {"InBox"}},
        {{}, 0, {}},
    };
    for (const auto& c : cases) {
        const Shell::ShellPath p = Shell::ParseShellPath(c.args);
        EXPECT_EQ(p.classIds.size(), c.classes) << c.args.join('|').toStdString();
        EXPECT_EQ(p.names, c.names) << c.args.join('|').toStdString();
        // Order is checked only for the full paths: the computer's class first, then the one under
        // it.
        if (c.classes == 2) {
            EXPECT_EQ(p.classIds[0], Shell::MyComputerClassId);
            EXPECT_EQ(p.classIds[1], kNuvixId);
        }
    }
}

// A list is a root class id plus a list of payloads. child appends one payload and parent drops
// the last, and the root is its own parent. isWithin compares whole payloads, not string prefixes,
// so "ab" is not within "a". A list under another class id is never within one under this class.
TEST(ShellPath, ItemIdListsNestByPayloads) {
    const Shell::ItemIdList root{kNuvixId, {}};
    const Shell::ItemIdList a = root.child("a"), ab = a.child("b");
    EXPECT_TRUE(root.isRoot());
    EXPECT_EQ(ab.parent(), a);
    EXPECT_EQ(a.parent(), root);
    EXPECT_EQ(root.parent(), root);
    EXPECT_EQ(ab.payload(), "b");
    EXPECT_TRUE(ab.isWithin(a));
    EXPECT_TRUE(ab.isWithin(root));
    EXPECT_TRUE(a.isWithin(a));
    EXPECT_FALSE(a.isWithin(ab));
    EXPECT_FALSE(root.child("ab").isWithin(a));
    EXPECT_FALSE((Shell::ItemIdList{QUuid::createUuid(), {"a"}}).isWithin(a));
}

TEST(ShellRegistration, WrittenReadBackAndRemoved) {
    TempRoot env(false);
    Shell::FolderClassRegistration r;
    r.classId = kNuvixId;
    r.name = "Nuvix";
    r.infoTip = "Nuvix by Morvane AB";
    r.attributes = Shell::AttrBrowsable | Shell::AttrFolder | Shell::AttrHasSubfolder;
    r.hideFolderVerbs = true;
    r.iconHandlerClassId = QUuid(QStringLiteral("{7CE82A62-D9B2-4BB6-AB12-E55F47F09002}"));
    r.libraryPath = "/opt/x/libfoldrin.so";
    r.typeLibId = QUuid(QStringLiteral("{0ABF1DA8-8D7E-492A-A4AE-A5B68F457548}"));
    r.typeLibName = "Foldrin Library";
    r.typeLibVersion = "1.0";
    Shell::RegisterFolderClass(r);

    // The entries are read back raw, where the shell reads them. The attributes and the verb flag
    // sit under ShellFolder, and the icon handler's id is the default value of
    // shellex\IconHandler. The library path is the default value of InProcServer32 under the icon
    // handler's own class key, and the type library's name sits under its version key.
    TRegistry classes(RegRoot::ClassesRoot);
    ASSERT_TRUE(classes.OpenKey("\\CLSID\\{70E0AFE5-8896-4D41-A7B6-9AADE72F4F8D}\\ShellFolder", false));
    EXPECT_EQ(quint32(classes.ReadInteger("Attributes")), 0xA8000000u);  // above INT_MAX as a DWORD
    EXPECT_TRUE(classes.ValueExists("HideFolderVerbs"));
    ASSERT_TRUE(classes.OpenKey("\\CLSID\\{70E0AFE5-8896-4D41-A7B6-9AADE72F4F8D}\\shellex\\IconHandler", false));
    EXPECT_EQ(classes.ReadString(""), "{7CE82A62-D9B2-4BB6-AB12-E55F47F09002}");
    ASSERT_TRUE(classes.OpenKey("\\CLSID\\{7CE82A62-D9B2-4BB6-AB12-E55F47F09002}\\InProcServer32", false));
    EXPECT_EQ(classes.ReadString(""), "/opt/x/libfoldrin.so");
    ASSERT_TRUE(classes.OpenKey("\\TypeLib\\{0ABF1DA8-8D7E-492A-A4AE-A5B68F457548}\\1.0", false));
    EXPECT_EQ(classes.ReadString(""), "Foldrin Library");

    // Only this one class is registered in the fresh root, so exactly one junction comes back. Its
    // icon handler library path is resolved through the handler's class key, where registration
    // wrote the same library path.
    const QList<Shell::JunctionInfo> found = Shell::RegisteredJunctions();
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].classId, kNuvixId);
    EXPECT_EQ(found[0].name, "Nuvix");
    EXPECT_EQ(found[0].infoTip, "Nuvix by Morvane AB");
    EXPECT_EQ(found[0].attributes, 0xA8000000u);
    EXPECT_EQ(found[0].libraryPath, "/opt/x/libfoldrin.so");
    EXPECT_EQ(found[0].iconHandlerClassId, r.iconHandlerClassId);
    EXPECT_EQ(found[0].iconHandlerLibraryPath, "/opt/x/libfoldrin.so");

    // A junction that is not approved is not loaded.
    TRegistry machine(RegRoot::LocalMachine);
    // Registration also leaves the class id as a value under Approved in the local machine root.
    // Removing only that value hides the junction, even though every class key stays in place.
    ASSERT_TRUE(machine.OpenKey("\\Software\\Microsoft\\Windows\\CurrentVersion\\Shell Extensions\\Approved", false));
    machine.DeleteValue("{70E0AFE5-8896-4D41-A7B6-9AADE72F4F8D}");
    EXPECT_TRUE(Shell::RegisteredJunctions().isEmpty());

    // Registering again puts the approval back, so this checks that unregistering removes it as
    // well. All three key trees go too, and Approved is left with no values, so registration
    // writes nothing else there.
    Shell::RegisterFolderClass(r);
    Shell::UnregisterFolderClass(r);
    EXPECT_TRUE(Shell::RegisteredJunctions().isEmpty());
    EXPECT_FALSE(classes.KeyExists("\\CLSID\\{70E0AFE5-8896-4D41-A7B6-9AADE72F4F8D}"));
    EXPECT_FALSE(classes.KeyExists("\\CLSID\\{7CE82A62-D9B2-4BB6-AB12-E55F47F09002}"));
    EXPECT_FALSE(classes.KeyExists("\\TypeLib\\{0ABF1DA8-8D7E-492A-A4AE-A5B68F457548}"));
    ASSERT_TRUE(machine.OpenKey("\\Software\\Microsoft\\Windows\\CurrentVersion\\Shell Extensions\\Approved", false));
    EXPECT_TRUE(machine.GetValueNames().isEmpty());
}
