/*
 * Turns HTML into plain text line by line. splitLines cuts the input, StripHtmlTags drops tags,
 * lines left with only blanks are skipped, and DecodeHtmlEntities replaces entities in the lines
 * that remain.
 */
#include "uGeneralUtils.h"

#include <QStringList>

namespace {

// Blanks and control characters: every code up to U+0020 (so a no-break space is text).
bool isBlank(QChar c) { return c.unicode() <= 0x20; }

bool hasText(const QString& s) {
    for (QChar c : s)
        if (!isBlank(c))
            return true;
    return false;
}

// Splits at CR LF, a lone CR or a lone LF.
QStringList splitLines(const QString& text) {
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(text.mid(start, i - start));
        // CR followed by LF counts as one break: "a\r\nb" gives "a","b", while "a\r\rb" gives
        // "a","","b".
        if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    // A trailing break adds no empty last line: "a\n" gives just "a".
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

}  // namespace

QString HtmlToText(const QString& html) {
    QString result;
    for (const QString& line : splitLines(html)) {
        const QString stripped = StripHtmlTags(line);
        // Checked before decoding, so a line holding only "&nbsp;" is kept and comes out as a
        // single blank.
        if (!hasText(stripped))
            continue;
        result += DecodeHtmlEntities(stripped);
        result += QLatin1String("\r\n");
    }
    return result;
}

QString StripHtmlTags(const QString& line) {
    QString result;
    result.reserve(line.size());
    bool inTag = false;
    for (QChar c : line) {
        // inTag is set before the copy and cleared after it, so both brackets of a tag are
        // dropped. A stray ">" outside a tag is kept.
        if (c == u'<')
            inTag = true;
        if (!inTag)
            result += c;
        if (c == u'>')
            inTag = false;
    }
    return result;
}

QString DecodeHtmlEntities(const QString& line) {
    QString result;
    result.reserve(line.size());
    QString entity;
    bool inEntity = false;
    for (QChar c : line) {
        // A second "&" inside an open entity restarts it and drops what was gathered so far:
        // "&a&lt;" gives "<".
        if (c == u'&') {
            entity.clear();
            inEntity = true;
        }
        if (!inEntity) {
            result += c;
            continue;
        }
        entity += c;
        if (c == u';') {
            result += HtmlEntityChar(entity);
            inEntity = false;
        }
    }
    return result;
}

QChar HtmlEntityChar(const QString& entity) {
    if (entity == QLatin1String("&gt;"))
        return u'>';
    if (entity == QLatin1String("&lt;"))
        return u'<';
    if (entity == QLatin1String("&amp;"))
        return u'&';
    if (entity == QLatin1String("&quot;"))
        return u'"';
    return u' ';
}
