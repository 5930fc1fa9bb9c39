#pragma once
// Cuts text into the words a spelling check looks at, leaving out what a dictionary cannot judge:
// internet and e-mail addresses, words with digits, and lines quoted from an earlier message.
#include <QList>
#include <QString>

struct SpellOptions {
    bool liveSpelling = true;     // misspelled words underlined as they are typed
    bool liveCorrect = true;      // a plain slip ("teh") corrected as the word ends
    bool ignoreInternet = true;   // "http://...", "www....", "name@host.org"
    bool ignoreNumbers = true;    // words holding a digit
    bool ignoreQuoted = true;     // lines that start with the quote character
    QChar quoteChar = QLatin1Char('>');
    bool reportRepeated = true;   // "the the"
};

struct SpellWord {
    int start = 0;  // in the text given
    int end = 0;
    QString word;
    bool repeated = false;  // the same word as the one before, with only blanks between
};

// The words of `text` in order. `linePrefix` is the text of the line before `text` (it decides
// whether the first line is quoted and which word comes first).
QList<SpellWord> SpellWords(const QString& linePrefix, const QString& text, const SpellOptions& options = {});
