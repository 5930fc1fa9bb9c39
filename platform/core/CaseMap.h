#pragma once
// The one case mapping of the suite: one code point to one code point (simple Unicode mapping),
// so "ß" stays "ß" and the UTF-16 length never changes. The string toolkit, the settings store's
// name lookup and the store's SQL upper() all go through it, so they agree on every letter.
#include <QString>

namespace CaseMap {
QString upper(const QString& text);
QString lower(const QString& text);
// Same text after upper-casing both sides with the mapping above (exact compare, no folding).
bool sameIgnoringCase(const QString& a, const QString& b);
}  // namespace CaseMap
