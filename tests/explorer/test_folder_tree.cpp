// The folder tree: payloads, levels, icons, the menu by folder type, refused deletes and the
// first-run actions of the first listing.
#include "FolderFixture.h"
#include "uFolderNameDlg.h"

#include "settings/Registry.h"

#include <QAction>
#include <QDesktopServices>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QUrl>

namespace {

// Item names in the order Populate returned them.
QStringList Names(const QList<Shell::ItemData>& items) {
    QStringList names;
    for (const Shell::ItemData& i : items)
        names << i.name;
    return names;
}

// Texts of the visible, non-separator entries in menu order; entries hidden for a folder type drop
// out.
QStringList VisibleEntries(const QMenu* menu) {
    QStringList names;
    for (const QAction* a : menu->actions())
        if (a->isVisible() && !a->isSeparator())
            names << a->text();
    return names;
}

// Receives the addresses the desktop would open.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // Registers this object for http and https, so QDesktopServices::openUrl calls open() instead
    // of starting a browser.
    UrlCatcher() {
        QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open");
    }
    // Removes both handlers, so other tests get the desktop's default handling back.
    ~UrlCatcher() override {
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    }
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened << url; }
};

// Opens the given subkey of the application's Software key, creating it if needed. Int values are
// written as integers and everything else as strings.
void SetNuvixValue(const QString& key, const QString& name, const QVariant& value) {
    TRegistry reg;
    reg.OpenKey(QStringLiteral("\\Software\\Morvane\\Nuvix") + key, true);
    if (value.typeId() == QMetaType::Int)
        reg.WriteInteger(name, value.toInt());
    else
        reg.WriteString(name, value.toString());
}

// Reads from the top key without creating it.
int NuvixInteger(const QString& name) {
    TRegistry reg;
    reg.OpenKey(QStringLiteral("\\Software\\Morvane\\Nuvix"), false);
    return reg.ReadInteger(name);
}

}  // namespace

TEST(MailGrain, EightLittleEndianBytesAndShortPayloads) {
    // The array is aligned to 8, so kUnaligned + 1 sits one byte past an 8-byte boundary.
    alignas(8) static const char kUnaligned[] = "\x00\x2c\x01\x00\x00\x09\x00\x00\x00";
    // ToBytes writes FolderId and then FolderType, four bytes each, low byte first. 300 is 0x012C,
    // so it becomes 2c 01 00 00, and 9 becomes 09 00 00 00.
    EXPECT_EQ((TMailGrain{300, 9}.ToBytes()), QByteArray::fromHex("2c01000009000000"));
    EXPECT_EQ((TMailGrain{-1, 0x01020304}.ToBytes()), QByteArray::fromHex("ffffffff04030201"));
    // Anything shorter than eight bytes reads as 0 and 0; anything longer reads only its first
    // eight bytes.
    const struct {
        QByteArray bytes;
        qint32 id, type;
    } cases[] = {
        {QByteArray(), 0, 0},                                      // the namespace root carries none
        {QByteArray::fromHex("2c010000090000"), 0, 0},             // seven bytes: too short
        {QByteArray::fromHex("2c01000009000000"), 300, 9},
        {QByteArray::fromHex("2c01000009000000ffff"), 300, 9},     // longer: its first eight
        {QByteArray::fromRawData(kUnaligned + 1, 8), 300, 9},     // not aligned in memory
    };
    for (const auto& c : cases) {
        const TMailGrain g = TMailGrain::CreateFromBytes(c.bytes);
        EXPECT_EQ(g.FolderId, c.id) << c.bytes.toHex().constData();
        EXPECT_EQ(g.FolderType, c.type) << c.bytes.toHex().constData();
    }
}

class FolderTree : public FolderFixture {};

TEST_F(FolderTree, LevelsInIdOrderWithPayloadsAndIcons) {
    const int work = AddFolder(InBox, "Work");
    const int archive = AddFolder(InBox, "Archive");
    AddFolder(work, "Deep");
    // The third argument is the folder type: 12 is outside the known types, and an empty QVariant
    // stores NULL.
    const int odd = AddFolder(InBox, "Odd", 12);
    const int untyped = AddFolder(InBox, "Untyped", QVariant());

    const QList<Shell::ItemData> top = Populate(RootItem());
    EXPECT_EQ(Names(top), QStringList({"InBox", "OutBox", "Draft", "Deleted", "Sent", "Address Book"}));
    // Top-level folders get IDs i + 2, so InBox is 2 and Address Book is 7. The icon index equals
    // the type for both the closed and the open icon.
    const int types[] = {1, 2, 3, 4, 5, 7};
    for (int i = 0; i < top.size(); ++i) {
        EXPECT_EQ(top[i].payload, (TMailGrain{i + 2, types[i]}.ToBytes())) << i;
        EXPECT_EQ(top[i].iconIndex, types[i]);
        EXPECT_EQ(top[i].openIconIndex, types[i]);
        EXPECT_TRUE(top[i].isFolder);
    }

    const QList<Shell::ItemData> below = Populate(ItemOf(InBox, 1, "InBox"));
    // Children come in ID order, so Archive follows Work although it sorts first by name.
    EXPECT_EQ(Names(below), QStringList({"Work", "Archive", "Odd", "Untyped"}));
    EXPECT_EQ(TMailGrain::CreateFromBytes(below[1].payload).FolderId, archive);
    EXPECT_EQ(below[2].iconIndex, 12);
    EXPECT_EQ(TMailGrain::CreateFromBytes(below[2].payload).FolderId, odd);
    EXPECT_EQ(below[3].iconIndex, 0);  // a NULL type reads as 0
    EXPECT_EQ(TMailGrain::CreateFromBytes(below[3].payload).FolderId, untyped);
    EXPECT_EQ(Names(Populate(ItemOf(work, 9, "Work", {InBox}))), QStringList({"Deep"}));

    // Ten icons, one per type; a type outside them shows the user folder's icon.
    EXPECT_EQ(TSxPermanentDataModule::FolderIcon(12, false).cacheKey(), TSxPermanentDataModule::FolderIcon(9, false).cacheKey());
    EXPECT_NE(TSxPermanentDataModule::FolderIcon(4, false).cacheKey(), TSxPermanentDataModule::FolderIcon(9, false).cacheKey());
    EXPECT_EQ(box.count(), 0);
}

// Types 0, 6, 7 and 8 get no menu; 1 to 5 get it without delete and move; 9 and the out-of-range
// 12 and -3 get every entry.
TEST_F(FolderTree, MenuEntriesByFolderType) {
    const struct {
        int type;
        bool menu;
        bool deleteAndMove;
    } cases[] = {{0, false, false}, {1, true, false}, {2, true, false}, {3, true, false}, {4, true, false},
                 {5, true, false},  {6, false, false}, {7, false, false}, {8, false, false}, {9, true, true},
                 {12, true, true},  {-3, true, true}};
    for (const auto& c : cases) {
        // Every case uses ID 40, so only the type varies.
        QMenu* menu = dm.SxByHandProviderGetFolderContextMenu(&host, ItemOf(40, c.type, "F"));
        ASSERT_EQ(menu != nullptr, c.menu) << c.type;
        if (!menu)
            continue;
        QStringList expected{"Add Folder"};
        if (c.deleteAndMove)
            expected << "Delete Folder";
        expected << "Rename Folder";
        if (c.deleteAndMove)
            expected << "Move Folder...";
        expected << "Mark as read" << "Mark as unread" << "Mark with color" << "Refresh";
        EXPECT_EQ(VisibleEntries(menu), expected) << c.type;
    }
    // The namespace root gets no menu at all.
    EXPECT_EQ(dm.SxByHandProviderGetFolderContextMenu(&host, RootItem()), nullptr);

    QStringList colors;
    for (const QAction* a : dm.MarkWithColor1->actions())
        colors << a->objectName() + '=' + a->text();
    EXPECT_EQ(colors, QStringList({"N19=Red ", "N18=Yellow", "N17=Lime", "N16=Aqua", "N15=Blue", "N14=Fuchsia",
                                   "N13=Maroon", "N12=Olive", "N11=Green", "N10=Navy", "N9=Purple", "N8=Teal",
                                   "N7=Gray", "N6=Silver", "N5=Black", "N4=Other..."}));
    // Fixed colours carry a swatch icon; Other... carries none.
    EXPECT_FALSE(dm.ColorAction("N5")->icon().isNull());
    EXPECT_TRUE(dm.ColorAction("N4")->icon().isNull());
}

TEST_F(FolderTree, DeletingThroughTheBrowserIsRefused) {
    const int work = AddFolder(InBox, "Work");
    AddMail(work);
    // ConfirmDelete refuses a user folder with an owner and the Deleted folder without one; the
    // row and its mail stay.
    EXPECT_FALSE(dm.SxByHandProviderConfirmDelete({ItemOf(work, 9, "Work", {InBox})}, &host.owner));
    EXPECT_FALSE(dm.SxByHandProviderConfirmDelete({ItemOf(Deleted, 4, "Deleted")}, nullptr));
    EXPECT_EQ(Count("select count(*) from Folder where ID=?", {work}), 1);
    EXPECT_EQ(Count("select count(*) from Mail where ID_Folder=?", {work}), 1);
}

TEST_F(FolderTree, FirstListingRunsTheFirstRunCommandsAndOpensTheHelpPageOnce) {
    UrlCatcher urls;
    const QString marker = env.dir() + "/ran";
    // The setup command appends a line to the marker through /bin/sh, so the number of lines
    // counts the runs.
    SetNuvixValue("\\OfficeParams", "setup", QString("/bin/sh -c \"echo x >> '%1'\"").arg(marker));
    SetNuvixValue("", "FirstRun", 1);
    SetNuvixValue("", "StartOnlineHelp", 1);
    SetNuvixValue("", "OnlineHelpURL", "www.example.org/help");  // no scheme, as the shell took it

    // The first listing of the root returns the six top-level folders while running the first-run
    // steps.
    EXPECT_EQ(Populate(RootItem()).size(), 6);
    // The listings that follow must not run the command again.
    Populate(ItemOf(InBox, 1, "InBox"));
    Populate(RootItem());
    QFile f(marker);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // A single line, read right after listing, shows the command ran once and had finished before
    // Populate returned.
    EXPECT_EQ(f.readAll(), "x\n");  // ran once, and had ended before the listing returned
    ASSERT_EQ(urls.opened.size(), 1);
    EXPECT_EQ(urls.opened[0], QUrl("http://www.example.org/help"));
    // Both flags are reset to 0 once their steps have run.
    EXPECT_EQ(NuvixInteger("FirstRun"), 0);
    EXPECT_EQ(NuvixInteger("StartOnlineHelp"), 0);

    // The flag without an address is still taken, and nothing opens.
    SetNuvixValue("", "StartOnlineHelp", 1);
    SetNuvixValue("", "OnlineHelpURL", "");
    Populate(ItemOf(InBox, 1, "InBox"));
    EXPECT_EQ(NuvixInteger("StartOnlineHelp"), 0);
    EXPECT_EQ(urls.opened.size(), 1);
}

// With the store missing, the root lists nothing and one box names the path. StartOnlineHelp stays
// 1, and no URL is opened.
TEST_F(FolderTree, WithoutAStoreNothingIsListedAndTheFlagsWait) {
    UrlCatcher urls;
    SetNuvixValue("", "StartOnlineHelp", 1);
    SetNuvixValue("", "OnlineHelpURL", "https://example.org");
    SetNuvixValue("\\DB", "path", env.dir() + "/gone");
    EXPECT_TRUE(Populate(RootItem()).isEmpty());
    EXPECT_EQ(box.texts(), QStringList({QString("Database \"%1\" is missing!").arg(env.dir() + "/gone")}));
    EXPECT_EQ(NuvixInteger("StartOnlineHelp"), 1);
    EXPECT_TRUE(urls.opened.isEmpty());
}

TEST(FolderNameDialog, OkNeedsMoreThanBlanks) {
    TNewFolderNameDlg dialog;
    EXPECT_EQ(dialog.windowTitle(), "Folder name...");
    // OK starts disabled because the edit starts empty.
    EXPECT_FALSE(dialog.Button1()->isEnabled());
    const struct {
        QString text;
        bool enabled;
    } cases[] = {{"Work", true},       {"   ", false},    {"\t\r\n", false},
                 {" Work ", true},     {"", false},       {QString(QChar(0xA0)), true}};
    for (const auto& c : cases) {
        dialog.FolderNameEdit()->setText(c.text);
        EXPECT_EQ(dialog.Button1()->isEnabled(), c.enabled) << c.text.toStdString();
    }
    // OK is the default button; Button2 closes with Rejected and Button1 with Accepted.
    EXPECT_TRUE(dialog.Button1()->isDefault());
    dialog.Button2()->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    dialog.FolderNameEdit()->setText("x");
    dialog.Button1()->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

#include "test_folder_tree.moc"
