/*
 * Writes and reads the stored parts of a theme. The Info text is an ini-style block with Author,
 * Version and Image sections, read back through TIniFile. The body rule comes from one CSS
 * pattern, with every empty style value replaced by its default. ReadThemeCss turns a stored rule
 * back into kind/value entries for the dialog, and ThemeCssForDocument drops the empty
 * declarations before a rule goes into a message.
 */
#include "uThemeRecord.h"

#include "IniFile.h"
#include "StrMan.h"

#include <QRegularExpression>

namespace {

// The placeholders %1 to %7 are, in order, background colour, repeat, family, size, style, font
// colour and weight. The pattern itself adds "#" and "pt", which ReadThemeCss strips again.
const QString CssPattern = QStringLiteral(
    "body {  background-color: #%1; background-repeat: %2;background-position: center center;font-family: %3;"
    "font-size: %4pt; background-attachment: scroll;left: auto; font-style: %5; color: #%6;"
    "font-weight: %7}");

// The family of a theme that keeps the reader's default font: a value a browser understands,
// where an empty one made the whole entry invalid.
const QString DefaultFamily = QStringLiteral("inherit");

QString OrDefault(const QString& value, const char* fallback) {
    return value.isEmpty() ? QString::fromLatin1(fallback) : value;
}

QString TrimBlanks(const QString& text) { return StringManager.Trim(text, false); }

// Only the first mark counts, and the result is empty when the mark is absent: TextAfter("color:
// #000000", ':') gives " #000000".
QString TextAfter(const QString& text, QChar mark) {
    const qsizetype at = text.indexOf(mark);
    return at < 0 ? QString() : text.mid(at + 1);
}

}  // namespace

// The three-argument arg fills %1 to %3 in one pass, so a "%2" typed into the author name is not
// replaced by the version.
QString BuildThemeInfo(const QString& author, const QString& version, const QString& imageName) {
    return QStringLiteral("[Author]\r\nName=%1\r\n\r\n[Version]\r\nVer=%2\r\n\r\n[Image]\r\nName=%3\r\n\r\n")
        .arg(author, version, imageName);
}

QString ReadThemeInfoValue(const QString& info, const QString& section, const QString& key) {
    return TIniFile::FromBytes(info.toUtf8()).ReadString(section, key, QString());
}

QString ReadThemeAuthor(const QString& info) { return ReadThemeInfoValue(info, "Author", "Name"); }
QString ReadThemeVersion(const QString& info) { return ReadThemeInfoValue(info, "Version", "Ver"); }
QString ReadThemeImageName(const QString& info) { return ThemeImageBaseName(ReadThemeInfoValue(info, "Image", "Name")); }

// "a/b\\c.png": '/' is at 1 and '\\' at 3, so the cut is at 3 and "c.png" is kept. With no
// separator the cut is -1, and mid(0) keeps the whole name.
QString ThemeImageBaseName(const QString& name) {
    const qsizetype cut = std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
    QString base = name.mid(cut + 1);
    base.remove(QChar(u'\0'));
    if (base == QLatin1String(".") || base == QLatin1String(".."))
        return {};
    return base;
}

// An empty FontSize becomes "10" and is written "font-size: 10pt". An empty family becomes
// "inherit".
QString BuildThemeCss(const TThemeStyle& s) {
    return CssPattern.arg(OrDefault(s.BackgroundColor, "ffffff"), OrDefault(s.BackgroundRepeat, "no-repeat"),
                          s.FontFamily.isEmpty() ? DefaultFamily : s.FontFamily, OrDefault(s.FontSize, "10"), OrDefault(s.FontStyle, "Normal"),
                          OrDefault(s.FontColor, "000000"), OrDefault(s.FontWeight, "Normal"));
}

QList<TThemeCssEntry> ReadThemeCss(const QString& css) {
    const QString afterBrace = TextAfter(css, u'{');
    const qsizetype close = afterBrace.indexOf(u'}');
    // Without a '}', everything after the first '{' is read.
    const QString inner = TrimBlanks(close < 0 ? afterBrace : afterBrace.left(close));
    QStringList entries;
    StringManager.Parse(QStringLiteral(";"), inner, true, true, &entries);
    static const std::pair<const char*, TThemeCssEntry::Kind> kinds[] = {
        {"background-color", TThemeCssEntry::BackgroundColor}, {"background-repeat", TThemeCssEntry::BackgroundRepeat},
        {"font-family", TThemeCssEntry::FontFamily},           {"font-size", TThemeCssEntry::FontSize},
        {"font-style", TThemeCssEntry::FontStyle},             {"color", TThemeCssEntry::FontColor},
        {"font-weight", TThemeCssEntry::FontWeight},
    };
    QList<TThemeCssEntry> result;
    for (const QString& entry : entries) {
        // The first prefix an entry starts with decides its kind. An entry that matches no prefix
        // adds nothing.
        for (const auto& [prefix, kind] : kinds) {
            if (!entry.startsWith(QLatin1String(prefix)))
                continue;
            // "font-size: 12pt" gives "12". "color: #000000" gives "000000", and a colour without
            // "#" gives an empty value. "inherit" reads back as an empty family.
            QString value = TrimBlanks(TextAfter(entry, u':'));
            if (kind == TThemeCssEntry::BackgroundColor || kind == TThemeCssEntry::FontColor)
                value = TextAfter(value, u'#');
            else if (kind == TThemeCssEntry::FontSize && value.contains(QLatin1String("pt")))
                value = TrimBlanks(value.left(value.indexOf(QLatin1String("pt"))));
            else if (kind == TThemeCssEntry::FontFamily && value == DefaultFamily)
                value.clear();
            result.append({kind, value});
            // Each declaration yields at most one entry.
            break;
        }
    }
    return result;
}

// "a {color: #000; font-family: ;}" splits into "color: #000", " font-family: " and "", and only
// the first is kept, giving "a { color: #000 }". Text after the '}' is appended unchanged, and a
// rule without '{' is returned as it stands.
QString ThemeCssForDocument(const QString& css) {
    const qsizetype open = css.indexOf(u'{');
    if (open < 0)
        return css;
    const qsizetype close = css.indexOf(u'}', open);
    const QString inner = css.mid(open + 1, close < 0 ? -1 : close - open - 1);
    static const QRegularExpression emptyRect(QStringLiteral("^rect\\(\\s*\\)$"), QRegularExpression::CaseInsensitiveOption);
    QStringList kept;
    for (const QString& declaration : inner.split(u';')) {
        const qsizetype colon = declaration.indexOf(u':');
        // A piece without a colon, such as the blank one after a final ';', counts as having no
        // value and is dropped.
        const QString value = colon < 0 ? QString() : declaration.mid(colon + 1).trimmed();
        if (value.isEmpty() || emptyRect.match(value).hasMatch())
            continue;  // written by earlier versions with nothing to say
        kept << declaration.trimmed();
    }
    return css.left(open).trimmed() + QStringLiteral(" { ") + kept.join(QStringLiteral("; ")) + QStringLiteral(" }") +
           (close < 0 ? QString() : css.mid(close + 1));
}
