/*
 * Splits text into the words a spell check looks at, with start and end positions relative to
 * text, not to linePrefix. It walks blank-separated chunks line by line, skipping quoted lines and
 * internet addresses when the options ask. Each remaining chunk is cut into runs of word
 * characters joined by inner hyphens and trimmed of edge apostrophes and hyphens. The prefix only
 * gives context: words starting in it are not returned, but can be the first word of a repeat.
 */
#include "SpellWords.h"

#include <QRegularExpression>

namespace {

bool isWordChar(QChar c) { return c.isLetterOrNumber() || c.isMark() || c == QLatin1Char('\'') || c == QChar(0x2019); }
bool isJoiner(QChar c) { return c == QLatin1Char('-'); }
// Apostrophes count as word characters, so "don't" stays whole, but are trimmed from the ends:
// "'tis'" gives "tis".
bool isTrimmed(QChar c) { return c == QLatin1Char('\'') || c == QChar(0x2019) || c == QLatin1Char('-'); }

bool isInternet(const QString& chunk) {
    static const QRegularExpression address(QStringLiteral(R"(^[^@\s]+@[^@\s]+\.[^@\s]+$)"));
    static const QRegularExpression scheme(QStringLiteral(R"(^[A-Za-z][A-Za-z0-9+.-]*:(//)?\S)"));
    const QString lower = chunk.toLower();
    return lower.startsWith(QLatin1String("www.")) || lower.startsWith(QLatin1String("mailto:")) ||
           chunk.contains(QLatin1String("://")) || address.match(chunk).hasMatch() ||
           (scheme.match(chunk).hasMatch() && chunk.contains(QLatin1String("://")));
}

}  // namespace

QList<SpellWord> SpellWords(const QString& linePrefix, const QString& text, const SpellOptions& options) {
    const QString all = linePrefix + text;
    const int base = int(linePrefix.size());
    QList<SpellWord> words;
    QString previous;      // the last word of the line, while only blanks follow it
    bool quoted = false;   // the current line is quoted
    bool lineStart = true; // nothing but blanks since the line began
    int i = 0;
    const int n = int(all.size());
    while (i < n) {
        const QChar c = all[i];
        if (c == QLatin1Char('\n')) {
            quoted = false;
            lineStart = true;
            previous.clear();
            ++i;
            continue;
        }
        if (c.isSpace()) {
            ++i;
            continue;
        }
        if (lineStart) {
            lineStart = false;
            // The first non-blank character of a line decides quoting, even when it lies in
            // linePrefix.
            quoted = options.ignoreQuoted && c == options.quoteChar;
        }
        // One chunk between blanks.
        int chunkEnd = i;
        while (chunkEnd < n && !all[chunkEnd].isSpace())
            ++chunkEnd;
        const QString chunk = all.mid(i, chunkEnd - i);
        if (quoted || (options.ignoreInternet && isInternet(chunk))) {
            previous.clear();
            i = chunkEnd;
            continue;
        }
        bool punctuated = false;  // something other than blanks stands between two words
        int j = i;
        while (j < chunkEnd) {
            if (!isWordChar(all[j])) {
                punctuated = true;
                ++j;
                continue;
            }
            int end = j;
            // A hyphen joins only between word characters and never first in a run: "well-known"
            // is one word, "a--b" gives "a" and "b".
            while (end < chunkEnd && (isWordChar(all[end]) || (isJoiner(all[end]) && end + 1 < chunkEnd &&
                                                                  isWordChar(all[end + 1]) && end > j)))
                ++end;
            int s = j, e = end;
            while (s < e && isTrimmed(all[s]))
                ++s;
            while (e > s && isTrimmed(all[e - 1]))
                --e;
            const QString word = all.mid(s, e - s);
            const bool hasDigit = std::any_of(word.begin(), word.end(), [](QChar ch) { return ch.isDigit(); });
            // With ignoreNumbers, "mp3" is dropped and also breaks any repeat chain.
            if (!word.isEmpty() && !(options.ignoreNumbers && hasDigit)) {
                // Example: "the The" flags the second word; in "the, the" the comma clears
                // previous first, so nothing is flagged.
                const bool repeated = options.reportRepeated && !punctuated && !previous.isEmpty() &&
                                      previous.compare(word, Qt::CaseInsensitive) == 0;
                // A word starting inside the prefix is not returned but still becomes previous.
                if (s >= base)
                    words.append({s - base, e - base, word, repeated});
                previous = word;
            } else {
                previous.clear();
            }
            punctuated = false;
            // Punctuation right after a word, as in "the." or "the,", stops that word from
            // starting a repeat.
            if (end < chunkEnd && !all[end].isSpace() && !isWordChar(all[end])) {
                punctuated = true;
                previous.clear();
            }
            j = end;
        }
        if (punctuated)
            previous.clear();
        i = chunkEnd;
    }
    return words;
}
