#include "TempRoot.h"
#include "core/NuvixError.h"
#include "settings/Registry.h"
#include "settings/RegistryFile.h"
#include "settings/RegistryTree.h"

#include <QFile>
#include <QJsonDocument>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

TEST(Registry, NamesIgnoreCaseKeepSpellingAndOrder) {
    TempRoot env(false);
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\Software\\Morvane\\Nuvix", true));
    reg.WriteString("zeta", "1");
    reg.WriteString("Alpha", "2");
    reg.WriteInteger("beta", 3);
    reg.WriteString("ALPHA", "changed");  // same value, other spelling
    EXPECT_EQ(reg.GetValueNames(), QStringList({"zeta", "Alpha", "beta"}));
    EXPECT_EQ(reg.ReadString("alpha"), "changed");

    TRegistry other;
    // The three spellings of one key path.
    for (const char* path : {"\\software\\MORVANE\\nuvix", "Software\\Morvane\\Nuvix", "Software\\Morvane\\Nuvix\\"}) {
        ASSERT_TRUE(other.OpenKey(path, false)) << path;
        EXPECT_EQ(other.ReadInteger("BETA"), 3);
        other.CloseKey();
    }
}

TEST(Registry, WrongTypeAndMissingValues) {
    TempRoot env(false);
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\Software\\Morvane\\Nuvix", true));
    reg.WriteString("Text", "5");
    reg.WriteInteger("Number", 5);
    EXPECT_THROW(reg.ReadInteger("Text"), RegistryError);
    EXPECT_THROW(reg.ReadString("Number"), RegistryError);
    EXPECT_THROW(reg.ReadInteger("Missing"), RegistryError);
    EXPECT_EQ(reg.ReadString("Missing"), QString());
    EXPECT_FALSE(reg.ValueExists("Missing"));
}

TEST(Registry, OpenWithoutCreateFailsAndIniAccessCreates) {
    TempRoot env(false);
    TRegistry reg;
    EXPECT_FALSE(reg.OpenKey("\\Software\\Morvane\\Nuvix\\DB", false));
    EXPECT_FALSE(reg.KeyExists("\\Software\\Morvane\\Nuvix\\DB"));
    TRegIniFile ini("\\Software\\Morvane\\Nuvix");
    EXPECT_EQ(ini.ReadString("DB", "path", "dflt"), "dflt");
    EXPECT_TRUE(reg.KeyExists("\\Software\\Morvane\\Nuvix\\DB"));
    ini.WriteString("DB", "path", "/data");
    ini.WriteInteger("DB", "Pages", 7);
    EXPECT_EQ(ini.ReadString("db", "PATH", "dflt"), "/data");
    EXPECT_EQ(ini.ReadInteger("DB", "Pages", 1), 7);
    EXPECT_EQ(ini.ReadInteger("DB", "Missing", 3), 3);
    EXPECT_THROW(ini.ReadInteger("DB", "path", 3), RegistryError);
    EXPECT_THROW(ini.ReadString("DB", "Pages", "x"), RegistryError);
}

TEST(Registry, RelativeOpenAndDelete) {
    TempRoot env(false);
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\Software\\Morvane", true));
    ASSERT_TRUE(reg.OpenKey("Nuvix\\MV", true));  // relative to the open key
    EXPECT_EQ(reg.CurrentPath(), "Software\\Morvane\\Nuvix\\MV");
    reg.WriteInteger("MV_HEIGHT", 120);
    EXPECT_TRUE(reg.DeleteValue("mv_height"));
    EXPECT_FALSE(reg.DeleteValue("mv_height"));
    EXPECT_TRUE(reg.DeleteKey("\\Software\\Morvane\\Nuvix"));
    EXPECT_FALSE(reg.KeyExists("\\Software\\Morvane\\Nuvix\\MV"));
}

// Names are found through an index beside the ordered lists: after removals the later entries
// still answer with their own values, and a name removed and written again goes to the end.
TEST(Registry, LookupsStayRightAfterRemovals) {
    TempRoot env(false);
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\Software\\Morvane\\Many", true));
    QStringList names;
    for (int i = 0; i < 10; ++i) {
        reg.WriteString(QStringLiteral("v%1").arg(i), QStringLiteral("text %1").arg(i));
        ASSERT_TRUE(TRegistry().OpenKey(QStringLiteral("\\Software\\Morvane\\Many\\k%1").arg(i), true));
        names << QStringLiteral("v%1").arg(i);
    }
    EXPECT_TRUE(reg.DeleteValue("V3"));
    EXPECT_TRUE(reg.DeleteKey("K5"));
    names.removeOne("v3");
    EXPECT_EQ(reg.GetValueNames(), names);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(reg.ValueExists(QStringLiteral("V%1").arg(i)), i != 3) << i;
        if (i != 3) {
            EXPECT_EQ(reg.ReadString(QStringLiteral("V%1").arg(i)), QStringLiteral("text %1").arg(i));
        }
        EXPECT_EQ(reg.KeyExists(QStringLiteral("K%1").arg(i)), i != 5) << i;
    }
    reg.WriteString("V3", "again");
    EXPECT_EQ(reg.GetValueNames().last(), "V3");
    EXPECT_EQ(reg.ReadString("v9"), "text 9");
}

TEST(Registry, RootsAreSeparate) {
    TempRoot env(false);
    TRegistry cu(RegRoot::CurrentUser), cr(RegRoot::ClassesRoot);
    cu.OpenKey("\\mailto", true);
    cu.WriteString("a", "user");
    EXPECT_FALSE(cr.OpenKey("\\mailto", false));
}

TEST(Registry, SeesChangesOfOtherWritersAndSurvivesDamagedFile) {
    TempRoot env(false);
    TRegistry reg;
    reg.OpenKey("\\K", true);
    reg.WriteString("v", "one");
    EXPECT_EQ(reg.ReadString("v"), "one");
    // Another program replaces the file (new inode): the reader sees it.
    QByteArray json;
    {
        QFile f(RegistryFile::path());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        json = f.readAll().replace("\"one\"", "\"two\"");
    }
    QFile::remove(RegistryFile::path());
    {
        QFile f(RegistryFile::path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(json);
    }
    EXPECT_EQ(reg.ReadString("v"), "two");

    // A damaged file reads as empty, is kept aside on the next write, and never crashes.
    {
        QFile f(RegistryFile::path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("{ this is not json");
    }
    EXPECT_FALSE(reg.OpenKey("\\K", false));
    reg.OpenKey("\\K", true);
    reg.WriteString("v", "fresh");
    EXPECT_EQ(reg.ReadString("v"), "fresh");
    EXPECT_TRUE(QFile::exists(RegistryFile::path() + ".damaged"));
}

// What is wrong with a damaged file is named: the error of text that is no JSON, the shape of
// JSON that holds no settings.
TEST(Registry, ADamagedFileSaysWhatIsWrong) {
    const struct {
        const char* file;
        const char* says;
    } cases[] = {
        {"{ this is not json", "The settings file is damaged: "},
        {"5", "The settings file is damaged: "},
        {"null", "The settings file is damaged: "},
        {"[]", "The settings file is damaged: it holds a list where its settings belong"},
        {"[{\"roots\": []}]", "The settings file is damaged: it holds a list where its settings belong"},
        {"{\"roots\": [{\"values\": []}]}", "The settings file is damaged: a key without a name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        try {
            RegTree::fromJson(c.file);
            ADD_FAILURE() << "taken for settings";
        } catch (const RegistryError& e) {
            EXPECT_TRUE(e.text().startsWith(QLatin1String(c.says))) << e.text().toStdString();
            EXPECT_FALSE(e.text().contains(QLatin1String("no error"))) << e.text().toStdString();
        }
    }
}

// A file or a text value far beyond what settings hold is refused like a damaged file: read as
// empty, kept aside whole on the next write; and no program writes such a value.
TEST(Registry, OversizedFileOrValueIsRefusedAndKeptAside) {
    TempRoot env(false);
    TRegistry reg;
    reg.OpenKey("\\K", true);
    reg.WriteString("v", "small");
    QByteArray json;
    {
        QFile f(RegistryFile::path());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        json = f.readAll();
    }
    const struct {
        const char* what;
        QByteArray file;
    } cases[] = {
        {"one value of 2 MB", QByteArray(json).replace("\"small\"", "\"" + QByteArray(2 << 20, 'x') + "\"")},
        {"a file of 17 MB", json + QByteArray(17 << 20, ' ')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(RegistryFile::path() + ".damaged");
        {
            QFile f(RegistryFile::path());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(f.write(c.file), c.file.size());
        }
        TRegistry reader;
        EXPECT_FALSE(reader.OpenKey("\\K", false));
        reader.OpenKey("\\K", true);
        reader.WriteString("v", "fresh");
        EXPECT_EQ(reader.ReadString("v"), "fresh");
        QFile aside(RegistryFile::path() + ".damaged");
        ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
        EXPECT_EQ(aside.size(), c.file.size());
        EXPECT_LT(QFile(RegistryFile::path()).size(), 4096);
    }
    EXPECT_THROW(reg.WriteString("v", QString(2 << 20, QLatin1Char('x'))), RegistryError);
    EXPECT_EQ(reg.ReadString("v"), "fresh");
}

TEST(Registry, ExchangeIntegerTakesOnce) {
    TempRoot env(false);
    TRegistry reg;
    reg.OpenKey("\\Software\\Morvane\\Nuvix", true);
    reg.WriteInteger("FirstRun", 1);
    EXPECT_TRUE(RegistryExchangeInteger(RegRoot::CurrentUser, "\\Software\\Morvane\\Nuvix", "FirstRun", 1, 0));
    EXPECT_FALSE(RegistryExchangeInteger(RegRoot::CurrentUser, "\\Software\\Morvane\\Nuvix", "FirstRun", 1, 0));
    EXPECT_EQ(reg.ReadInteger("FirstRun"), 0);
}

// Many changes in one batch (the setup writes all its settings so): this thread reads them at
// once, the file is replaced once at the commit, and a batch dropped halfway writes nothing.
TEST(Registry, ABatchReplacesTheFileOnceAndOnlyOnCommit) {
    TempRoot env(false);
    TRegistry reg;
    reg.OpenKey("\\K", true);
    reg.WriteString("old", "kept");
    auto inode = [] {
        struct stat st {};
        return ::stat(QFile::encodeName(RegistryFile::path()).constData(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    {
        RegistryFile::Batch batch;
        const ino_t before = inode();
        reg.WriteString("a", "1");
        reg.WriteInteger("b", 2);
        ASSERT_TRUE(reg.OpenKey("\\K\\Sub", true));
        reg.WriteString("c", "3");
        EXPECT_EQ(reg.ReadString("c"), "3") << "this thread reads its own changes";
        EXPECT_EQ(inode(), before) << "nothing written before the commit";
        std::thread([] {
            TRegistry other;
            ASSERT_TRUE(other.OpenKey("\\K", false));
            EXPECT_FALSE(other.ValueExists("a")) << "other readers see the file as it is";
            EXPECT_FALSE(other.KeyExists("\\K\\Sub"));
        }).join();
        batch.commit();
        EXPECT_NE(inode(), before);
    }
    TRegistry after;
    ASSERT_TRUE(after.OpenKey("\\K", false));
    EXPECT_EQ(after.ReadString("old"), "kept");
    EXPECT_EQ(after.ReadString("a"), "1");
    EXPECT_EQ(after.ReadInteger("b"), 2);
    EXPECT_TRUE(after.KeyExists("\\K\\Sub"));

    const ino_t committed = inode();
    {
        RegistryFile::Batch dropped;
        after.WriteString("a", "changed");
        after.DeleteValue("old");
    }
    EXPECT_EQ(inode(), committed);
    EXPECT_EQ(after.ReadString("a"), "1");
    EXPECT_EQ(after.ReadString("old"), "kept");
}

// The settings file is written as text straight from the tree: every text comes back as it was
// written, from a fresh read of the file by another reader, and the file stays valid JSON.
TEST(Registry, EveryTextSurvivesTheFile) {
    TempRoot env(false);
    const QString texts[] = {"plain", "quote \" and backslash \\", "lines\r\nand\ttabs", QString(QChar(1)) + "\x1f",
                             "Grüße 😀 ẞ", "", "trailing\\", QStringLiteral("del \x7f"), "/slashes/"};
    TRegistry reg;
    reg.OpenKey("\\Text \"keys\" \\ Ünïcode", true);
    for (int i = 0; i < int(std::size(texts)); ++i) {
        reg.WriteString(QStringLiteral("v%1 \"%2\"").arg(i).arg(texts[i]), texts[i]);
        reg.WriteInteger(QStringLiteral("n%1").arg(i), -2147483647 + i);
    }
    QFile f(RegistryFile::path());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray json = f.readAll();
    f.close();
    QJsonParseError error;
    QJsonDocument::fromJson(json, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    // The same bytes under a new inode: readers parse the file again.
    QFile::remove(RegistryFile::path());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(json);
    f.close();
    TRegistry again;
    ASSERT_TRUE(again.OpenKey("\\Text \"keys\" \\ Ünïcode", false));
    for (int i = 0; i < int(std::size(texts)); ++i) {
        EXPECT_EQ(again.ReadString(QStringLiteral("v%1 \"%2\"").arg(i).arg(texts[i])), texts[i]) << i;
        EXPECT_EQ(again.ReadInteger(QStringLiteral("n%1").arg(i)), -2147483647 + i);
    }
}

// A change starts from what the file holds now, even when another program rewrote it in place
// so that its inode, size and time stamps look unchanged.
TEST(Registry, AChangeKeepsWhatAnotherProgramWroteMeanwhile) {
    TempRoot env(false);
    TRegistry reg;
    reg.OpenKey("\\K", true);
    reg.WriteString("v", "one");
    const QByteArray path = QFile::encodeName(RegistryFile::path());
    struct stat before {};
    ASSERT_EQ(::stat(path.constData(), &before), 0);
    {
        QFile f(RegistryFile::path());
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        const QByteArray json = f.readAll().replace("\"one\"", "\"two\"");
        f.seek(0);
        f.write(json);
    }
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.constData(), times, 0), 0);
    reg.WriteString("w", "added");
    TRegistry other;
    ASSERT_TRUE(other.OpenKey("\\K", false));
    EXPECT_EQ(other.ReadString("v"), "two");
    EXPECT_EQ(other.ReadString("w"), "added");
}
