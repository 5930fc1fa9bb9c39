/*
 * Finds and rewrites the few HTML constructs the mail code needs using regular expressions over
 * the raw text, not a parser. Two shared expressions, one for a whole <meta> tag and one for the
 * charset value inside it, serve both metaCharset, which reads the first declaration, and
 * setMetaCharset, which rewrites every declaration or adds one. rewriteReferences copies the text
 * piece by piece and splices in only the attribute values its callback answers. contentIdOf turns
 * a cid: value into the Content-ID that callers look up.
 */
#include "HtmlText.h"

#include <QRegularExpression>
#include <QUrl>

namespace HtmlText {
namespace {

// Static, so each expression is compiled once and shared by every call; the \b keeps a tag such as
// <metadata> from matching.
const QRegularExpression& metaTagRx() {
    static const QRegularExpression rx(QStringLiteral("<meta\\b[^>]*>"), QRegularExpression::CaseInsensitiveOption);
    return rx;
}
// Group 2 is the charset name alone, so callers read or replace just that span and keep the quote
// and the "charset=" prefix. For content="text/html; charset=iso-8859-1", group 1 is "charset="
// and group 2 is "iso-8859-1".
const QRegularExpression& charsetInTagRx() {
    // charset="x" or ...;charset=x inside a content attribute
    static const QRegularExpression rx(QStringLiteral("(charset\\s*=\\s*[\"']?)([A-Za-z0-9_.:+-]+)"),
                                       QRegularExpression::CaseInsensitiveOption);
    return rx;
}

}  // namespace

QByteArray metaCharset(const QByteArray& html) {
    // Latin-1 maps each byte to one character, so any bytes convert without error and the ASCII
    // tag text stays readable whatever the document's real charset.
    const QString head = QString::fromLatin1(html.left(4096));
    auto it = metaTagRx().globalMatch(head);
    while (it.hasNext()) {
        const QString tag = it.next().captured(0);
        // A <meta> tag without a charset, such as a description or viewport tag, is passed over
        // and the search goes on to the next tag.
        const auto m = charsetInTagRx().match(tag);
        if (m.hasMatch())
            return m.captured(2).toLatin1();
    }
    return {};
}

QString setMetaCharset(const QString& html, const QString& charset) {
    QString out;
    out.reserve(html.size() + 40);
    qsizetype last = 0;
    bool found = false;
    auto it = metaTagRx().globalMatch(html);
    while (it.hasNext()) {
        const auto m = it.next();
        QString tag = m.captured(0);
        const auto cm = charsetInTagRx().match(tag);
        if (!cm.hasMatch())
            continue;
        // The positions from cm lie within the copied tag, so the edit is made there; then the
        // text since the previous match and the edited tag are appended.
        tag.replace(cm.capturedStart(2), cm.capturedLength(2), charset);
        out += QStringView(html).mid(last, m.capturedStart(0) - last);
        out += tag;
        last = m.capturedEnd(0);
        found = true;
    }
    out += QStringView(html).mid(last);
    if (found)
        return out;
    const QString meta = QStringLiteral("<meta charset=\"%1\">").arg(charset);
    static const QRegularExpression headRx(QStringLiteral("<head\\b[^>]*>"), QRegularExpression::CaseInsensitiveOption);
    const auto hm = headRx.match(out);
    // The new tag goes just after the opening <head ...> tag, and in front of everything when
    // there is no head.
    if (hm.hasMatch())
        return out.insert(hm.capturedEnd(0), meta);
    return meta + out;
}

QString plainToHtml(const QString& text, const QString& charset) {
    return QStringLiteral("<html><head><meta charset=\"%1\"></head><body><pre>%2</pre></body></html>")
        .arg(charset, text.toHtmlEscaped());
}

QString rewriteReferences(const QString& html, const ReferenceMap& map) {
    static const QRegularExpression attrRx(
        QStringLiteral("(\\b(src|background|href)\\s*=\\s*)(\"([^\"]*)\"|'([^']*)'|([^\\s>\"']+))"),
        QRegularExpression::CaseInsensitiveOption);
    QString out;
    out.reserve(html.size());
    qsizetype last = 0;
    auto it = attrRx.globalMatch(html);
    while (it.hasNext()) {
        const auto m = it.next();
        QString raw = m.captured(4);
        // A group that took no part in the match gives a null string, so isNull tells an absent
        // alternative from an empty quoted value such as src="".
        if (raw.isNull())
            raw = m.captured(5);
        if (raw.isNull())
            raw = m.captured(6);
        QString value = raw;
        value.replace(QStringLiteral("&amp;"), QStringLiteral("&")).replace(QStringLiteral("&quot;"), QStringLiteral("\""));
        const auto replacement = map(m.captured(2).toLower(), value.trimmed());
        if (!replacement)
            continue;
        out += QStringView(html).mid(last, m.capturedStart(3) - last);
        // The answer is always written escaped and double-quoted, whatever quoting the old value
        // had; src='a.png' becomes src="cid:...".
        out += QLatin1Char('"') + replacement->toHtmlEscaped() + QLatin1Char('"');
        last = m.capturedEnd(3);
    }
    out += QStringView(html).mid(last);
    return out;
}

QString contentIdOf(const QString& reference) {
    if (!reference.startsWith(QLatin1String("cid:"), Qt::CaseInsensitive))
        return {};
    // "cid:%3Cabc%40host%3E" becomes "<abc@host>" after percent-decoding, then "abc@host" once the
    // brackets are stripped.
    QString id = QUrl::fromPercentEncoding(reference.mid(4).trimmed().toUtf8());
    if (id.startsWith(QLatin1Char('<')) && id.endsWith(QLatin1Char('>')))
        id = id.mid(1, id.size() - 2);
    return id;
}

}  // namespace HtmlText
