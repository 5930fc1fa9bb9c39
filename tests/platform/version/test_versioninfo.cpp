// The version text and the version section of our own programs and libraries.
#include "QtPrinters.h"
#include "VersionInfo.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

namespace {
// The directory of the built programs and libraries comes from the NUVIX_BIN_DIR environment
// variable. When the variable is unset the result is an empty string, and a QDir made from an
// empty path is the current directory.
QString BinDir() { return qEnvironmentVariable("NUVIX_BIN_DIR"); }
}  // namespace

// Each case pairs raw bytes and a key with the value Parse must give. The cases cover CR LF
// endings, values that contain '=', keys matched regardless of case, the first of two equal keys
// winning, lines without '=' or without a key being passed over, an empty value, and a missing key
// giving a null string.
TEST(VersionInfo, ParsesKeyValueLines) {
    struct Case {
        QByteArray text;
        const char* key;
        QString expected;
    };
    // The NUL cases pass the length 12 explicitly, because a plain C string literal would stop at
    // the embedded NUL. With the full bytes, "C" after the NUL is absent while "B" before it is
    // still read.
    const std::vector<Case> cases = {
        {"CompanyName=Morvane\nFileVersion=1.0.0\n", "FileVersion", "1.0.0"},
        {"CompanyName=Morvane\r\nFileVersion=1.0.0\r\n", "CompanyName", "Morvane"},
        {"Comments=a=b=c\n", "Comments", "a=b=c"},
        {"comments=lower case key\n", "Comments", "lower case key"},
        {"FileVersion=first\nFileVersion=second\n", "FileVersion", "first"},
        {"no equals sign\n=no key\nProductName=Nuvix", "ProductName", "Nuvix"},
        {"ProductName=", "ProductName", ""},
        {QByteArray("A=1\nB=2\0C=3\n", 12), "C", QString()},  // the text ends at its first NUL
        {QByteArray("A=1\nB=2\0C=3\n", 12), "B", "2"},
        {"LegalCopyright=\xC2\xA9 Morvane\n", "LegalCopyright", QStringLiteral("\u00A9 Morvane")},
        {"Bad=\xFF\xFE\n", "Missing", QString()},
    };
    // The failure message prints the raw text only up to its first NUL, because it goes through
    // constData.
    for (const Case& c : cases)
        EXPECT_EQ(TVersionInfo::Parse(c.text).Value(QString::fromLatin1(c.key)), c.expected) << c.text.constData();
}

// Every program and library we build carries the section (every library in the output directory
// is one of ours); a system program does not.
TEST(VersionInfo, OurFilesCarryTheirVersion) {
    const QDir bin(BinDir());
    ASSERT_TRUE(bin.exists());
    // Libraries are found by pattern and programs by a fixed list of names, each kept only if
    // present. A build without some programs still passes, as long as nuvix-setup and
    // libnuvix_platform.so are there.
    QStringList files = bin.entryList({"lib*.so"}, QDir::Files);
    for (const char* program : {"nuvix", "nuvix-setup", "courlen", "quillory", "siftra", "trovik", "rostra", "inbrel",
                                "tintaro", "nuvix-pst-reader"})
        if (bin.exists(QString::fromLatin1(program)))
            files << QString::fromLatin1(program);
    ASSERT_TRUE(files.contains("nuvix-setup"));
    ASSERT_TRUE(files.contains("libnuvix_platform.so"));
    for (const QString& name : files) {
        const std::optional<TVersionInfo> info = TVersionInfo::ReadFromFile(bin.filePath(name));
        ASSERT_TRUE(info) << name.toStdString();
        EXPECT_EQ(info->Value("CompanyName"), "Morvane") << name.toStdString();
        EXPECT_EQ(info->Value("ProductName"), "Nuvix") << name.toStdString();
        // OriginalFilename must match the file's own name, e.g. "libnuvix_platform.so" for that
        // library.
        EXPECT_EQ(info->Value("OriginalFilename"), name);
        for (const char* key : {"FileDescription", "FileVersion", "InternalName", "LegalCopyright", "ProductVersion"})
            EXPECT_FALSE(info->Value(QString::fromLatin1(key)).isEmpty()) << name.toStdString() << " " << key;
    }
    // A system program without the section and a path that does not exist both give an empty
    // optional, not an exception.
    EXPECT_FALSE(TVersionInfo::ReadFromFile("/bin/sh"));
    EXPECT_FALSE(TVersionInfo::ReadFromFile(bin.filePath("no-such-program")));
}

// The section is loaded read-only: never writable, never executable.
TEST(VersionInfo, SectionIsReadOnly) {
    QProcess readelf;
    readelf.start("readelf", {"-W", "-S", QDir(BinDir()).filePath("nuvix-setup")});
    // If readelf cannot start or runs past 30 seconds, the test stops here.
    ASSERT_TRUE(readelf.waitForFinished(30000));
    const QString out = QString::fromLocal8Bit(readelf.readAllStandardOutput());
    const qsizetype at = out.indexOf(".nuvix_version");
    ASSERT_GE(at, 0) << out.toStdString();
    // Cuts the section-table row from the section name to the end of the line, so the name becomes
    // columns[0]. With -W every row stays on one line.
    const QString line = out.mid(at, out.indexOf(u'\n', at) - at);
    // Columns after the name: type, address, offset, size, entry size, flags, ...
    const QStringList columns = line.split(u' ', Qt::SkipEmptyParts);
    ASSERT_GE(columns.size(), 7) << line.toStdString();
    // Counting from the name (0), the columns are type 1, address 2, offset 3, size 4, entry size
    // 5 and flags 6. For example, "A" alone means allocated, not writable and not executable.
    const QString flags = columns[6];
    EXPECT_TRUE(flags.contains(u'A')) << line.toStdString();
    EXPECT_FALSE(flags.contains(u'W')) << line.toStdString();
    EXPECT_FALSE(flags.contains(u'X')) << line.toStdString();
}
