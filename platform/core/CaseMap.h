#pragma once
// The one case mapping of the suite: one code point to one code point (simple Unicode mapping),
// so "ß" stays "ß" and the UTF-16 length never changes. The string toolkit, the settings store's
// name lookup and the store's SQL upper() all go through it, so they agree on every letter.
#include <QByteArray>
#include <QString>

namespace CaseMap {
QString upper(const QString& text);
// The same mapping on UTF-8 text, read the way the SQL engine reads UTF-8 (a malformed sequence,
// a surrogate or a non-character reads as U+FFFD), so that the store's upper() gives exactly what
// mapping the engine's UTF-16 form of the text would give. Appends the result to `out`.
void upperUtf8(const char* text, qsizetype bytes, QByteArray& out);
QString lower(const QString& text);
// Same text after upper-casing both sides with the mapping above (exact compare, no folding).
bool sameIgnoringCase(const QString& a, const QString& b);
}  // namespace CaseMap
