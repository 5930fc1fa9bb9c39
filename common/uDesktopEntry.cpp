/*
 * Parses and edits freedesktop key files as plain text, line by line. groupHeader and lineKey
 * classify each line. ReadValue scans for the first key in a group and decodes it with unescape,
 * and SetValue rewrites one key line (encoded with escape) while leaving every other line
 * untouched. ReadFile and WriteFile move the text as UTF-8, and a missing file reads as the empty
 * text.
 */
#include "uDesktopEntry.h"

#include "files/AtomicFile.h"

#include <QDir>
#include <QFile>

namespace DesktopEntry {

namespace {

// "[name]" (blanks around allowed) gives name; any other line gives nullopt.
std::optional<QString> groupHeader(const QString& line) {
    const QString t = line.trimmed();
    // "[]" gives the empty name.
    if (t.size() >= 2 && t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']')))
        return t.mid(1, t.size() - 2);
    return std::nullopt;
}

// The key of a "key = value" line; nullopt for comments, blank lines and headers.
std::optional<QString> lineKey(const QString& line, QString* value = nullptr) {
    const QString t = line.trimmed();
    if (t.isEmpty() || t.startsWith(QLatin1Char('#')) || t.startsWith(QLatin1Char('[')))
        return std::nullopt;
    const qsizetype eq = t.indexOf(QLatin1Char('='));
    // eq 0 is a line such as "=x" with no key, and -1 is a line without "="; neither is a key
    // line.
    if (eq <= 0)
        return std::nullopt;
    if (value)
        *value = t.mid(eq + 1).trimmed();
    return t.left(eq).trimmed();
}

QString unescape(const QString& raw) {
    QString out;
    out.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw.at(i);
        // A backslash that ends the text has nothing to escape and is kept as it is.
        if (c != QLatin1Char('\\') || i + 1 == raw.size()) {
            out += c;
            continue;
        }
        // Example: "a\sb" gives "a b"; an unknown pair keeps both characters.
        const QChar n = raw.at(++i);
        switch (n.unicode()) {
        case 's': out += QLatin1Char(' '); break;
        case 'n': out += QLatin1Char('\n'); break;
        case 't': out += QLatin1Char('\t'); break;
        case 'r': out += QLatin1Char('\r'); break;
        case '\\': out += QLatin1Char('\\'); break;
        default: out += QLatin1Char('\\'); out += n; break;  // e.g. "\;" in lists stays for the list reader
        }
    }
    return out;
}

// Undoes unescape for backslash, line end, tab and carriage return; a newline inside a value would
// otherwise split the key line.
QString escape(const QString& value) {
    QString out;
    out.reserve(value.size());
    for (const QChar c : value) {
        switch (c.unicode()) {
        case '\\': out += QStringLiteral("\\\\"); break;
        case '\n': out += QStringLiteral("\\n"); break;
        case '\t': out += QStringLiteral("\\t"); break;
        case '\r': out += QStringLiteral("\\r"); break;
        default: out += c; break;
        }
    }
    return out;
}

}  // namespace


QStringList CurrentDesktops() {
    QStringList out;
    // "GNOME:Unity" gives gnome and unity; empty parts such as those from "::" are skipped.
    for (const QString& d : qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'), Qt::SkipEmptyParts))
        out << d.toLower();
    return out;
}

QString QuoteExecArgument(const QString& argument) {
    QString out = QStringLiteral("\"");
    for (const QChar c : argument) {
        // Example: /opt/My App/50%$x becomes "/opt/My App/50%%\$x" inside double quotes.
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        else if (c == QLatin1Char('%'))
            out += QLatin1Char('%');
        out += c;
    }
    return out + QLatin1Char('"');
}

std::optional<QString> ReadValue(const QString& text, const QString& group, const QString& key) {
    bool inGroup = false;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (const auto g = groupHeader(line)) {
            // A repeated header of the same group switches the scan back in, so a key there is
            // found too.
            inGroup = (*g == group);
            continue;
        }
        QString value;
        // A line that is not a key line gives nullopt, which never equals key.
        if (inGroup && lineKey(line, &value) == key)
            return unescape(value);
    }
    return std::nullopt;
}

QString SetValue(const QString& text, const QString& group, const QString& key, const QString& value) {
    QStringList lines = text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
    // A final line end leaves one empty element; it is put back when joining.
    const bool endsWithNewline = !lines.isEmpty() && lines.last().isEmpty();
    if (endsWithNewline)
        lines.removeLast();
    const QString newLine = key + QLatin1Char('=') + escape(value);

    // groupStart is the header's line; lastKeyLine is the group's last non-blank line, after which
    // a new key goes.
    qsizetype groupStart = -1, lastKeyLine = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (const auto g = groupHeader(lines[i])) {
            if (groupStart >= 0)
                break;  // the group ended
            if (*g == group)
                groupStart = lastKeyLine = i;
            continue;
        }
        if (groupStart < 0)
            continue;
        if (lineKey(lines[i]) == key) {
            lines[i] = newLine;
            return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
        }
        if (!lines[i].trimmed().isEmpty())
            lastKeyLine = i;
    }
    if (groupStart >= 0) {
        lines.insert(lastKeyLine + 1, newLine);
    } else {
        // A blank line separates an appended group from text that ends in a non-blank line.
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
            lines << QString();
        lines << QLatin1Char('[') + group + QLatin1Char(']') << newLine;
    }
    // The result always ends in one line end, whether or not the input had one.
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QString ReadFile(const QString& path) {
    QFile f(path);
    // A missing file and an unreadable file both give the empty text, which SetValue treats as a
    // new file.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

void WriteFile(const QString& path, const QString& text) { AtomicFile::write(path, text.toUtf8()); }

}  // namespace DesktopEntry
