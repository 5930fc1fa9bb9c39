/*
 * Reduces HTML to plain text line by line. HtmlToText splits on any line end, strips tags with
 * StripHtmlTags and drops lines left without text, then decodes entities with DecodeHtmlEntities
 * and HtmlEntityChar. No state carries from one line to the next.
 */
#include "uGeneralUtils.h"

#include <QRegularExpression>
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

}  // namespace

QString HtmlToText(const QString& html) {
    QString result;
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    for (const QString& line : html.split(lineBreak)) {
        const QString stripped = StripHtmlTags(line);
        // The check runs before decoding, so a line holding only "&nbsp;" is kept and becomes a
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
        // The tests of '<' and '>' sit on either side of the append, so both brackets are dropped,
        // while a '>' outside a tag is kept: "a<b>c > d" gives "ac > d".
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
        // A new '&' discards an open entity, so "&x&amp;" gives "&", and in "AT&T" everything from
        // the "&" on is dropped.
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
