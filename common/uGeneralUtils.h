#pragma once
// Small value routines: the text of a stored date and the orders the mail list sorts by (the
// mail list and the folder view), and the plain text of an HTML body (storing received mail). Every comparer returns only a sign (-1, 0 or 1) except
// CompareIntValues, whose callers use only the sign as well.
#include <QChar>
#include <QString>

// The empty text for NoDate; otherwise the system locale's short date, a blank and its long time
// (without the time-zone name); the time is left out when the value is exactly midnight.
QString DateToText(double dateTime);

// False sorts before true.
int CompareBoolValues(bool first, bool second);
// Ordinal by UTF-16 unit, letter case significant ("Zed" before "apple").
int CompareTextValues(const QString& first, const QString& second);
// Dates: NoDate sorts before every real date.
int CompareFloatValues(double first, double second);
// The sign of first minus second, without the overflow a plain difference can have.
int CompareIntValues(qint64 first, qint64 second);

// The plain text of an HTML body, for FilterMsg (rules and the search match against it). The
// conversion is deliberately simple and line based: tags are dropped, four named entities are
// decoded, every other entity becomes a blank, lines left empty are dropped.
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
