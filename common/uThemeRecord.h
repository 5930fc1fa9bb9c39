#pragma once
// The stored form of a stationery theme (one Themes row), shared by the theme editor and the
// message editor: the Info text (author, version, picture name) and the one rule that styles the
// message body. The rows themselves are read and written by store/ThemeRows.h.
#include "store/ThemeRows.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// The seven style values a rule is made of; an empty value stands for its default.
struct TThemeStyle {
    QString BackgroundColor;   // six hexadecimal digits, red first; default "ffffff"
    QString BackgroundRepeat;  // "repeat" or "no-repeat" (default)
    QString FontFamily;        // a family list; may stay empty
    QString FontSize;          // points; default 10
    QString FontStyle;         // "Normal" (default) or "Italic"
    QString FontColor;         // six hexadecimal digits; default "000000"
    QString FontWeight;        // "bold" or "normal"; default "Normal"
};

// "[Author]\r\nName=<author>\r\n\r\n[Version]\r\nVer=<version>\r\n\r\n[Image]\r\nName=<image>\r\n\r\n"
QString BuildThemeInfo(const QString& author, const QString& version, const QString& imageName);
// A value of the Info text: section and key ignore case, blanks around them are trimmed, ";"
// starts a comment line; empty when missing.
QString ReadThemeInfoValue(const QString& info, const QString& section, const QString& key);
QString ReadThemeAuthor(const QString& info);
QString ReadThemeVersion(const QString& info);
// The picture's name as a file name of its own (see ThemeImageBaseName); empty: no picture.
QString ReadThemeImageName(const QString& info);
// A stored picture name never becomes a path as it stands: only what follows its last "/" or "\"
// is kept, and "." or ".." count as no name.
QString ThemeImageBaseName(const QString& name);

// The body rule, every empty value replaced by its default; an empty family is written
// "inherit" (the reader's default font), which reads back as empty.
QString BuildThemeCss(const TThemeStyle& style);
// A stored rule as it goes into a message: declarations without a value ("font-family: ;",
// "clip: rect( )" of rules stored by earlier versions) are left out.
QString ThemeCssForDocument(const QString& css);

// One entry of a rule that says something the theme dialog shows.
struct TThemeCssEntry {
    enum Kind { BackgroundColor, BackgroundRepeat, FontFamily, FontSize, FontStyle, FontColor, FontWeight };
    Kind kind;
    QString value;  // colours: the text after "#"; the size: the number before "pt"
};
// The entries of the rule between its first "{" and the following "}", in their order; an entry
// is known by how it begins ("background-color" before "color"), others are left out.
QList<TThemeCssEntry> ReadThemeCss(const QString& css);
