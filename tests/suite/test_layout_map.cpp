// The map of the tree in CONTRIBUTING.md keeps up with the tree: every library and program that a
// CMakeLists.txt of ours adds is named in the row of the layout table for its folder, and the
// table names none that is gone. The tests' and the benchmarks' own helpers are not mapped (their
// rows say they may use anything).
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

const QString kRoot = QStringLiteral(NUVIX_SOURCE_ROOT);

QString ReadText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(file.readAll());
}

struct Target {
    QString name;
    QString folder;  // relative to the source root, ending with "/"
};

// The targets that `add_library` and `add_executable` make in one CMakeLists.txt; names made of
// variables and imported or alias targets are not ours to map.
QList<Target> TargetsOf(const QString& cmakeText, const QString& folder) {
    static const QRegularExpression added(
        QStringLiteral(R"(^[ \t]*add_(?:library|executable)\([ \t]*([A-Za-z0-9_.+-]+)([^)\n]*))"),
        QRegularExpression::MultilineOption);
    QList<Target> targets;
    for (auto it = added.globalMatch(cmakeText); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QStringList words = m.captured(2).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (!words.contains(QLatin1String("IMPORTED")) && !words.contains(QLatin1String("ALIAS")))
            targets << Target{m.captured(1), folder};
    }
    return targets;
}

// Every target of the suite's own folders, walked from the root; build trees (a CMakeCache.txt at
// their top), hidden folders, tests/ and bench/ are left out.
void CollectTargets(const QDir& dir, const QString& folder, QList<Target>& targets) {
    if (dir.exists(QStringLiteral("CMakeCache.txt")))
        return;
    if (!folder.isEmpty() && dir.exists(QStringLiteral("CMakeLists.txt")))
        targets << TargetsOf(ReadText(dir.filePath(QStringLiteral("CMakeLists.txt"))), folder);
    for (const QString& child : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString sub = folder + child + QLatin1Char('/');
        if (sub == QLatin1String("tests/") || sub == QLatin1String("bench/"))
            continue;
        CollectTargets(QDir(dir.filePath(child)), sub, targets);
    }
}

QList<Target> OurTargets() {
    QList<Target> targets;
    CollectTargets(QDir(kRoot), QString(), targets);
    return targets;
}

struct Row {
    QStringList folders;  // the folders its first column names ("platform/mail/")
    QString targets;      // its second column, where the libraries and programs are named
};

// The rows of the table headed "| Folder | Library or program | May use |".
QList<Row> LayoutRows(const QString& contributing) {
    QList<Row> rows;
    const QStringList lines = contributing.split(QLatin1Char('\n'));
    const qsizetype header = lines.indexOf(QStringLiteral("| Folder | Library or program | May use |"));
    if (header < 0)
        return rows;
    static const QRegularExpression folderName(QStringLiteral("`([^`]+/)`"));
    for (qsizetype i = header + 2; i < lines.size() && lines[i].startsWith(QLatin1Char('|')); ++i) {
        const QStringList cells = lines[i].split(QLatin1Char('|'));
        if (cells.size() < 4)
            continue;
        Row row;
        for (auto it = folderName.globalMatch(cells[1]); it.hasNext();)
            row.folders << it.next().captured(1);
        row.targets = cells[2];
        rows << row;
    }
    return rows;
}

// The row of the folder itself, else of the nearest folder above it that has one.
const Row* RowFor(const QList<Row>& rows, const QString& folder) {
    const Row* best = nullptr;
    qsizetype bestLength = 0;
    for (const Row& row : rows)
        for (const QString& f : row.folders)
            if (folder.startsWith(f) && f.size() > bestLength) {
                best = &row;
                bestLength = f.size();
            }
    return best;
}

QString Mention(const QString& name) { return QLatin1Char('`') + name + QLatin1Char('`'); }

TEST(LayoutMap, EveryLibraryAndProgramIsNamedInTheRowOfItsFolder) {
    const QList<Row> rows = LayoutRows(ReadText(kRoot + QStringLiteral("/CONTRIBUTING.md")));
    ASSERT_FALSE(rows.isEmpty()) << "CONTRIBUTING.md has no layout table";
    const QList<Target> targets = OurTargets();
    ASSERT_GT(targets.size(), 10) << "no CMakeLists.txt found under " << kRoot.toStdString();
    for (const Target& t : targets) {
        const Row* row = RowFor(rows, t.folder);
        if (!row)
            ADD_FAILURE() << "CONTRIBUTING.md's layout table has no row for " << t.folder.toStdString() << " ("
                          << t.name.toStdString() << ")";
        else
            EXPECT_TRUE(row->targets.contains(Mention(t.name)))
                << t.name.toStdString() << " (" << t.folder.toStdString()
                << "CMakeLists.txt) is not named in its row of CONTRIBUTING.md's layout table";
    }
}

TEST(LayoutMap, TheTableNamesNoLibraryOrProgramThatIsGone) {
    QStringList names;
    for (const Target& t : OurTargets())
        names << t.name;
    static const QRegularExpression ours(QStringLiteral("`(nuvix[_-][A-Za-z0-9_-]+)`"));
    for (const Row& row : LayoutRows(ReadText(kRoot + QStringLiteral("/CONTRIBUTING.md"))))
        for (auto it = ours.globalMatch(row.targets); it.hasNext();) {
            const QString name = it.next().captured(1);
            EXPECT_TRUE(names.contains(name)) << name.toStdString() << " is in CONTRIBUTING.md's layout table but no "
                                              << "CMakeLists.txt of ours adds it";
        }
}

// The reading of the CMake files and of the table, on small texts.
TEST(LayoutMap, TargetsAndRowsAreReadAsWritten) {
    const QList<Target> targets = TargetsOf(QStringLiteral("add_library(nuvix_a STATIC a.cpp)\n"
                                                            "  add_executable(tool main.cpp)\n"
                                                            "# add_library(nuvix_commented a.cpp)\n"
                                                            "add_library(Other::lib ALIAS nuvix_a)\n"
                                                            "add_library(sys SHARED IMPORTED)\n"
                                                            "add_executable(${T_NAME} ${T_SOURCES})\n"),
                                            QStringLiteral("a/"));
    QStringList names;
    for (const Target& t : targets)
        names << t.name;
    EXPECT_EQ(names, QStringList({"nuvix_a", "tool"}));

    const QList<Row> rows = LayoutRows(QStringLiteral("text\n\n| Folder | Library or program | May use |\n|---|---|---|\n"
                                                      "| `a/` | `nuvix_a` and `tool` | Qt |\n"
                                                      "| `a/b/`, `c/` | `nuvix_b` | `nuvix_a` |\n\nafter\n| `d/` | x | y |\n"));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1].folders, QStringList({"a/b/", "c/"}));
    EXPECT_EQ(RowFor(rows, QStringLiteral("a/b/")), &rows[1]);
    EXPECT_EQ(RowFor(rows, QStringLiteral("a/x/y/")), &rows[0]);
    EXPECT_EQ(RowFor(rows, QStringLiteral("c/d/")), &rows[1]);
    EXPECT_EQ(RowFor(rows, QStringLiteral("d/")), nullptr);
}

}  // namespace
