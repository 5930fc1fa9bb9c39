// The stored theme: Info text and body rule, written and read back exactly, and the rows in order.
#include "QtPrinters.h"
#include "TempRoot.h"
#include "uThemeRecord.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// Author, Version and Image each become a section with one key, CRLF line ends and a blank line
// after each section.
TEST(ThemeInfo, IsWrittenExactlyAndReadByTheIniRules) {
    EXPECT_EQ(BuildThemeInfo("Ann", "1.2", "sky.jpg"),
              "[Author]\r\nName=Ann\r\n\r\n[Version]\r\nVer=1.2\r\n\r\n[Image]\r\nName=sky.jpg\r\n\r\n");
    // A non-ASCII author round-trips unchanged, and an empty image name reads back as empty.
    const QString info = BuildThemeInfo("Zoë Ünal", "2", "");
    EXPECT_EQ(ReadThemeAuthor(info), "Zoë Ünal");
    EXPECT_EQ(ReadThemeVersion(info), "2");
    EXPECT_EQ(ReadThemeImageName(info), "");

    // Written by hand: case, blanks, comments, LF only, a missing section.
    const QString handMade = "; a comment\n[author]\n  NAME =  Bob  \n[IMAGE]\nname=waves.png\n;name=other.png\n";
    // Section and key names match without regard to case, and the blanks around the key and the
    // value are trimmed: "  NAME =  Bob  " gives "Bob".
    EXPECT_EQ(ReadThemeAuthor(handMade), "Bob");
    // A missing [Version] section reads as an empty string.
    EXPECT_EQ(ReadThemeVersion(handMade), "");
    // The line starting with ";" is a comment, so "other.png" does not replace "waves.png".
    EXPECT_EQ(ReadThemeImageName(handMade), "waves.png");
}

// Only the last path part after "/" or "\" is kept. A name that ends in a separator, or that is
// "." or "..", gives an empty string.
TEST(ThemeInfo, PictureNamesNeverLeaveTheirDirectory) {
    const std::pair<const char*, const char*> cases[] = {
        {"sky.jpg", "sky.jpg"},          {"../../.bashrc", ".bashrc"}, {"/etc/passwd", "passwd"},
        {"C:\\pics\\sky.jpg", "sky.jpg"}, {"a/b\\c.gif", "c.gif"},      {"dir/", ""},
        {"..", ""},                      {"x/.", ""},                  {"", ""},
    };
    // Each stored name goes through both the writer and the reader, so the whole round trip is
    // checked.
    for (const auto& [stored, base] : cases)
        EXPECT_EQ(ReadThemeImageName(BuildThemeInfo("a", "v", stored)), base) << stored;
}

TEST(ThemeCss, BuildsTheRuleWithDefaultsAndReadsItBack) {
    // An empty style gives a white background, black text, 10pt, family inherit, and Normal style
    // and weight. The spacing is pinned character for character.
    EXPECT_EQ(BuildThemeCss({}),
              "body {  background-color: #ffffff; background-repeat: no-repeat;background-position: center center;"
              "font-family: inherit;font-size: 10pt; background-attachment: scroll;left: auto; "
              "font-style: Normal; color: #000000;font-weight: Normal}");
    // The default family reads back as no family, as the empty value of older rules does.
    for (const char* css : {"body { font-family: inherit; color: #000000}", "body { font-family: ; color: #000000}"}) {
        // Both "inherit" and an empty value give two entries, with the family first and its value
        // empty.
        const QList<TThemeCssEntry> family = ReadThemeCss(css);
        ASSERT_EQ(family.size(), 2) << css;
        EXPECT_EQ(family[0].kind, TThemeCssEntry::FontFamily);
        EXPECT_TRUE(family[0].value.isEmpty()) << css;
    }
    const TThemeStyle style{"A0B1C2", "repeat", "Arial, Helvetica, sans-serif", "8", "Italic", "0000FF", "bold"};
    // The entries come back as kinds 0 to 6 in the order of the style's fields. The colors lose
    // their "#" and the size loses its "pt".
    const QList<TThemeCssEntry> entries = ReadThemeCss(BuildThemeCss(style));
    QStringList read;
    for (const TThemeCssEntry& e : entries)
        read << QString::number(e.kind) + "=" + e.value;
    EXPECT_EQ(read, QStringList({"0=A0B1C2", "1=repeat", "2=Arial, Helvetica, sans-serif", "3=8", "4=Italic",
                                 "5=0000FF", "6=bold"}));
    // Entries of other kinds, outer blanks and odd spacing.
    const QList<TThemeCssEntry> odd = ReadThemeCss("  body{ left: auto ;color:#123456;  font-size : 12 pt ; x }");
    // The unknown declarations "left" and "x" are skipped. Color comes before size because the
    // entries follow the rule's order, not the kind numbers.
    ASSERT_EQ(odd.size(), 2);
    EXPECT_EQ(odd[0].kind, TThemeCssEntry::FontColor);
    EXPECT_EQ(odd[0].value, "123456");
    // "12 pt", with a blank before the unit, still reads as "12".
    EXPECT_EQ(odd[1].value, "12");
    // Empty CSS gives no entries.
    EXPECT_TRUE(ReadThemeCss("").isEmpty());
}

TEST(ThemeCss, ARuleGoesIntoAMessageWithoutEmptyValues) {
    const char* older = "body {  background-color: #A0B1C2; background-repeat: repeat;background-position: center center;"
                        "font-family: ;font-size: 12pt; background-attachment: scroll;left: auto; clip:  rect(   ); "
                        "font-style: Italic; color: #0000FF;font-weight: bold}";
    // Declarations with empty values, here "font-family:" and "clip: rect( )", are dropped. The
    // rest are joined with "; " and closed with " }".
    EXPECT_EQ(ThemeCssForDocument(older),
              "body { background-color: #A0B1C2; background-repeat: repeat; background-position: center center; "
              "font-size: 12pt; background-attachment: scroll; left: auto; font-style: Italic; color: #0000FF; "
              "font-weight: bold }");
    const QString current = ThemeCssForDocument(BuildThemeCss({}));
    // The rule built from defaults must leave no declaration with an empty value, and it keeps
    // "font-family: inherit".
    EXPECT_FALSE(current.contains(QRegularExpression(":\\s*;"))) << current.toStdString();
    EXPECT_TRUE(current.contains("font-family: inherit")) << current.toStdString();
}

TEST(ThemeRows, ComeGroupedByMoodThenId) {
    TempRoot env;
    // Inserted in ID order: b, none, a, c, empty. All of them have NULL Info and a two-byte image.
    const QVariantList rows[] = {{"Sea", "b"}, {QVariant(), "none"}, {"Autumn", "a"}, {"Sea", "c"}, {"", "empty"}};
    for (const QVariantList& r : rows)
        env.exec("insert into Themes (Mood, Name, Info, CSS, Image) values (?, ?, NULL, 'css', x'0102')", r);
    QStringList names;
    // With false, the rows come back with an empty Image even though bytes are stored, and a NULL
    // Info reads as "".
    for (const TThemeRow& row : LoadThemeRows(false)) {
        names << row.Name;
        EXPECT_TRUE(row.Image.isEmpty());
        EXPECT_EQ(row.Info, "");
    }
    // A NULL mood sorts before "", then "Autumn", then "Sea". Within "Sea", b comes before c by
    // ID.
    EXPECT_EQ(names, QStringList({"none", "empty", "a", "b", "c"}));
    // There is one entry per stored mood, and NULL and "" both read as an empty string.
    EXPECT_EQ(LoadThemeMoods(), QStringList({"", "", "Autumn", "Sea"}));
    // Row 2 of the list is "a". Loading that one row by ID returns its image bytes.
    const std::optional<TThemeRow> row = LoadThemeRow(LoadThemeRows(false)[2].ID);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->Name, "a");
    EXPECT_EQ(row->Image, QByteArray("\x01\x02"));
    // An unknown ID gives no row.
    EXPECT_FALSE(LoadThemeRow(999));
}

}  // namespace
