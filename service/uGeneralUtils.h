#pragma once
// The plain text of an HTML body, for FilterMsg (rules and the search match against it). The
// conversion is deliberately simple and line based: tags are dropped, four named entities are
// decoded, every other entity becomes a blank, lines left empty are dropped.
#include <QChar>
#include <QString>

// The text without tags, with entities decoded and without lines that were empty after removing
// the tags; every kept line ends with CR LF.
QString HtmlToText(const QString& html);
// One line without tags: "<" up to and including the next ">" goes; a "<" without a later ">"
// removes the rest of the line.
QString StripHtmlTags(const QString& line);
// One line with each entity ("&" to ";") replaced by one character; an entity still open at the
// end of the line is dropped.
QString DecodeHtmlEntities(const QString& line);
// &gt; &lt; &amp; &quot; (exact case); a blank for any other.
QChar HtmlEntityChar(const QString& entity);
