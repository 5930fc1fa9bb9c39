#pragma once
// The few things the mail component must know about HTML text: the charset a document declares,
// replacing that declaration, a plain text shown as HTML, and the resource references (src,
// background, href) that pictures and parts are found by.
#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

namespace HtmlText {
// The charset of the first <meta charset=...> or <meta http-equiv content="...; charset=...">,
// looked for in the first 4 KiB; empty when none.
QByteArray metaCharset(const QByteArray& html);
// Every charset declaration of <meta> tags names `charset`; a document without one gets
// <meta charset="..."> at the start of its head (or in front of everything).
QString setMetaCharset(const QString& html, const QString& charset);
// A plain text as an HTML document: escaped into <pre>.
QString plainToHtml(const QString& text, const QString& charset = QStringLiteral("utf-8"));
// Calls `map` with the attribute name (lower case) and value of every src, background and href
// (entities &amp; &quot; undone); a value it answers replaces the old one in the text.
using ReferenceMap = std::function<std::optional<QString>(const QString& attribute, const QString& value)>;
QString rewriteReferences(const QString& html, const ReferenceMap& map);
// The Content-ID a "cid:" reference names (brackets and %-escapes undone); null for other values.
QString contentIdOf(const QString& reference);
}  // namespace HtmlText
