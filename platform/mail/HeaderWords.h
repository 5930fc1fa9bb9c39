#pragma once
// Encoded-words as we write them. GMime's encoder writes a run of non-ASCII text without blanks
// (Japanese, Chinese, a long compound name) as one encoded-word however long it gets; RFC 2047
// allows 75 characters, and readers show a longer one wrongly. Such words are written again as
// several adjacent words, each whole characters of its own, on lines of their own.
#include <QByteArray>

typedef struct _GMimeObject GMimeObject;

namespace HeaderWords {
constexpr int MaxWordLength = 75;

// A header's raw value (as GMime keeps it: from just after the colon to its line end) with every
// encoded-word over MaxWordLength split; `nameLength` places its first line. The value itself
// when no word is too long.
QByteArray splitLongWords(const QByteArray& rawValue, qsizetype nameLength);
// The same for every header of the object; whether any changed.
bool splitLongWords(GMimeObject* object);
}  // namespace HeaderWords
