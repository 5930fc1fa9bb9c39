// The ELF section reader on sound, damaged and hostile files: it answers, never reads outside
// the file and never allocates what a header merely claims.
#include "ElfImage.h"
#include "QtPrinters.h"
#include "ElfSection.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

using ElfSection::Status;

namespace {

const QByteArray kName(".nuvix_version");
// 42 bytes, with a NUL before the last few. A reader that stopped at the NUL would fail the
// equality checks.
const QByteArray kText("CompanyName=Morvane\nFileVersion=1.0.0\n\0pad", 42);

// .text, a decoy whose name starts with ours, the version section, a section without bytes.
ElfImage Fixture() {
    // The built image holds the null section at 0, then .text, the decoy, the version section (3),
    // .bss, and the name table (5). count is 6 and namesIndex is 5.
    return ElfImage({{".text", "code"}, {".nuvix_version_old", "decoy"}, {kName, kText}, {".bss", "", SHT_NOBITS}});
}
// Must follow the order of the sections in Fixture.
constexpr int kVersionIndex = 3;

// Statuses are compared as names, so a failure shows which status came back.
const char* StatusName(Status s) {
    switch (s) {
    case Status::Found: return "Found";
    case Status::NoSection: return "NoSection";
    case Status::NotElf: return "NotElf";
    case Status::Damaged: return "Damaged";
    case Status::Unreadable: return "Unreadable";
    }
    return "?";
}

}  // namespace

TEST(ElfSection, FindsTheNamedSectionExactly) {
    const ElfImage image = Fixture();
    const ElfSection::Result r = ElfSection::ReadFromImage(image.bytes, kName);
    ASSERT_EQ(r.status, Status::Found);
    EXPECT_EQ(r.bytes, kText);  // the whole content; cutting at the NUL is the caller's business
    // A name that is only a prefix does not match. The decoy is found only by its full name.
    EXPECT_EQ(ElfSection::ReadFromImage(image.bytes, ".nuvix_versio").status, Status::NoSection);
    EXPECT_EQ(ElfSection::ReadFromImage(image.bytes, ".nuvix_version_old").bytes, QByteArray("decoy"));
    // The third argument caps the bytes returned; 5 gives the first five.
    EXPECT_EQ(ElfSection::ReadFromImage(image.bytes, kName, 5).bytes, QByteArray("Compa"));
}

TEST(ElfSection, AnswersForEveryDamage) {
    struct Case {
        const char* what;
        std::function<void(ElfImage&)> damage;
        Status expected;
        QByteArray bytes;
    };
    // All bits set. Values just below it make offset + size wrap around in 64-bit arithmetic.
    const quint64 all = ~quint64(0);
    const std::vector<Case> cases = {
        {"empty file", [](ElfImage& e) { e.bytes.clear(); }, Status::NotElf, {}},
        {"shorter than the file header", [](ElfImage& e) { e.bytes.truncate(63); }, Status::NotElf, {}},
        {"wrong magic", [](ElfImage& e) { e.bytes[1] = 'e'; }, Status::NotElf, {}},
        {"32-bit class", [](ElfImage& e) { e.bytes[EI_CLASS] = ELFCLASS32; }, Status::NotElf, {}},
        {"big-endian", [](ElfImage& e) { e.bytes[EI_DATA] = ELFDATA2MSB; }, Status::NotElf, {}},
        {"section header size 40", [](ElfImage& e) { e.SetHeader(EH(e_shentsize), 40); }, Status::NotElf, {}},
        {"no section header table", [](ElfImage& e) { e.SetHeader(EH(e_shoff), 0); }, Status::NoSection, {}},
        {"table beyond the end", [](ElfImage& e) { e.SetHeader(EH(e_shoff), quint64(e.bytes.size())); },
         Status::Damaged, {}},
        {"table offset wraps around", [all](ElfImage& e) { e.SetHeader(EH(e_shoff), all - 16); }, Status::Damaged, {}},
        {"file cut inside the table", [](ElfImage& e) { e.bytes.chop(10); }, Status::Damaged, {}},
        {"more sections than the file holds", [](ElfImage& e) { e.SetHeader(EH(e_shnum), 0xfeff); },
         Status::Damaged, {}},
        {"name table index out of range", [](ElfImage& e) { e.SetHeader(EH(e_shstrndx), quint64(e.count)); },
         Status::Damaged, {}},
        {"name table offset wraps around",
         [all](ElfImage& e) { e.SetSection(e.namesIndex, SH(sh_offset), all - 2); }, Status::Damaged, {}},
        {"name table longer than the file",
         [](ElfImage& e) { e.SetSection(e.namesIndex, SH(sh_size), quint64(e.bytes.size())); }, Status::Damaged, {}},
        {"name table without bytes",
         [](ElfImage& e) { e.SetSection(e.namesIndex, SH(sh_type), SHT_NOBITS); }, Status::Damaged, {}},
        {"name table of 16 MB claimed",
         [](ElfImage& e) { e.SetSection(e.namesIndex, SH(sh_size), 16u << 20); }, Status::Damaged, {}},
        {"name offset beyond the name table",
         [](ElfImage& e) { e.SetSection(kVersionIndex, SH(sh_name), 0xfffffff0u); }, Status::NoSection, {}},
        {"name runs to the table's end without its NUL",
         [](ElfImage& e) {
             // Cut the name table right after ".nuvix_version" (its NUL falls outside).
             const quint64 nameOffset = e.SectionField(kVersionIndex, offsetof(Elf64_Shdr, sh_name)) & 0xffffffffu;  // sh_name is 32 bits
             e.SetSection(e.namesIndex, SH(sh_size), nameOffset + quint64(kName.size()));
         },
         Status::NoSection, {}},
        {"section offset wraps around", [all](ElfImage& e) { e.SetSection(kVersionIndex, SH(sh_offset), all - 3); },
         Status::Damaged, {}},
        {"section size wraps around", [all](ElfImage& e) { e.SetSection(kVersionIndex, SH(sh_size), all); },
         Status::Damaged, {}},
        {"section longer than the file",
         [](ElfImage& e) { e.SetSection(kVersionIndex, SH(sh_size), quint64(e.bytes.size()) + 1); },
         Status::Damaged, {}},
        {"section without bytes",
         [](ElfImage& e) { e.SetSection(kVersionIndex, SH(sh_type), SHT_NOBITS); }, Status::Found, {}},
        {"count kept in section 0",
         [](ElfImage& e) {
             // With e_shnum 0, the real count of section headers is kept in section 0's sh_size,
             // and the reader must use it.
             e.SetHeader(EH(e_shnum), 0);
             e.SetSection(0, SH(sh_size), quint64(e.count));
         },
         Status::Found, kText},
        {"name table index kept in section 0",
         [](ElfImage& e) {
             // SHN_XINDEX in e_shstrndx sends the reader to section 0's sh_link for the real index
             // of the name table.
             e.SetHeader(EH(e_shstrndx), SHN_XINDEX);
             e.SetSection(0, SH(sh_link), quint64(e.namesIndex));
         },
         Status::Found, kText},
        {"no count anywhere", [](ElfImage& e) { e.SetHeader(EH(e_shnum), 0); }, Status::Damaged, {}},
        {"a billion sections claimed in section 0",
         [](ElfImage& e) {
             // A billion headers of 64 bytes each cannot fit in the image. The reader must answer
             // Damaged instead of allocating for them.
             e.SetHeader(EH(e_shnum), 0);
             e.SetSection(0, SH(sh_size), 1000000000u);
         },
         Status::Damaged, {}},
        {"index in section 0 out of range",
         [](ElfImage& e) {
             // 0xffffffff is far past count, so the index is out of range.
             e.SetHeader(EH(e_shstrndx), SHN_XINDEX);
             e.SetSection(0, SH(sh_link), 0xffffffffu);
         },
         Status::Damaged, {}},
    };
    for (const Case& c : cases) {
        // Each case damages a fresh image, so damages never add up.
        ElfImage image = Fixture();
        c.damage(image);
        const ElfSection::Result r = ElfSection::ReadFromImage(image.bytes, kName);
        EXPECT_EQ(StatusName(r.status), std::string(StatusName(c.expected))) << c.what;
        EXPECT_EQ(r.bytes, c.bytes) << c.what;
    }
}

// Random damage to every byte of the headers and tables, and random cuts: whatever the reader
// answers, it stays inside the image (the sanitizers check) and finds no bytes it should not.
TEST(ElfSection, SurvivesRandomDamage) {
    const ElfImage sound = Fixture();
    // A fixed seed makes every run go through the same rounds, so a failing round can be repeated.
    QRandomGenerator random(20240611);
    for (int round = 0; round < 20000; ++round) {
        QByteArray bytes = sound.bytes;
        // Each round changes 1 to 4 bytes, since bounded(4) gives 0 to 3.
        const int flips = 1 + int(random.bounded(4));
        for (int i = 0; i < flips; ++i) {
            // Mostly the file header and the section headers, where the offsets live.
            const bool header = random.bounded(2) == 0;
            // Half the changes land in the 64-byte file header, and the rest anywhere from
            // tableOffset to the end of the image.
            const qsizetype at = header ? qsizetype(random.bounded(64))
                                        : qsizetype(sound.tableOffset + random.bounded(quint32(bytes.size() - sound.tableOffset)));
            bytes[at] = char(random.bounded(256));
        }
        // One round in eight also cuts the image to a random length below its size, possibly to
        // nothing.
        if (random.bounded(8) == 0)
            bytes.truncate(qsizetype(random.bounded(quint32(bytes.size()))));
        const ElfSection::Result r = ElfSection::ReadFromImage(bytes, kName);
        // Any answer other than Found must come with no bytes. No answer may hold more bytes than
        // the image.
        if (r.status != Status::Found) {
            ASSERT_TRUE(r.bytes.isEmpty()) << "round " << round;
        }
        ASSERT_LE(r.bytes.size(), bytes.size()) << "round " << round;
    }
}

TEST(ElfSection, ReadsFilesOnlyWhenTheyAreRegularFiles) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString elf = dir.filePath("lib.so");
    const QString text = dir.filePath("notes.txt");
    const QString fifo = dir.filePath("pipe");
    const QString link = dir.filePath("link.so");
    // Writes the fixture image and a plain text file into the temporary directory.
    for (const auto& [path, bytes] : {std::pair{elf, Fixture().bytes}, std::pair{text, QByteArray("FileVersion=1\n")}}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(elf, link));

    EXPECT_EQ(ElfSection::Read(elf, kName).bytes, kText);
    // The reader follows a symbolic link to the regular file behind it.
    EXPECT_EQ(ElfSection::Read(link, kName).bytes, kText);
    EXPECT_EQ(ElfSection::Read(text, kName).status, Status::NotElf);
    EXPECT_EQ(ElfSection::Read(fifo, kName).status, Status::Unreadable);  // and does not wait for a writer
    // A directory, a missing path and an empty path all give Unreadable, not NotElf.
    EXPECT_EQ(ElfSection::Read(dir.path(), kName).status, Status::Unreadable);
    EXPECT_EQ(ElfSection::Read(dir.filePath("missing"), kName).status, Status::Unreadable);
    EXPECT_EQ(ElfSection::Read(QString(), kName).status, Status::Unreadable);
}
