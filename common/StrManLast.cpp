// The string toolkit's searches from the end, used where a field's last entry matters (address
// completion), and its plain trim.
#include "StrMan.h"

namespace {

// The 1-based position of the last match of `pattern` in `buffer` at or before `start`; 0 when none.
int SearchBackward(const QChar* buffer, const QChar* pattern, int bufferLength, int start, int patternLength) {
    if (patternLength <= 0 || patternLength > bufferLength)
        return 0;
    const int lastFit = bufferLength - patternLength + 1;
    int pos = start <= 0 ? lastFit : std::min(start, lastFit);
    for (; pos >= 1; --pos) {
        if (buffer[pos - 1] != pattern[0])
            continue;
        int i = 1;
        while (i < patternLength && buffer[pos - 1 + i] == pattern[i])
            ++i;
        if (i == patternLength)
            return pos;
    }
    return 0;
}

bool isBlank(QChar c) { return c.unicode() <= 32; }

}  // namespace

int TStringManager::LastPos(const QString& subStr, const QString& text, int startPos) const {
    return SearchBackward(text.constData(), subStr.constData(), int(text.size()), startPos, int(subStr.size()));
}

QString TStringManager::TextBeforeLast(const QString& delimiter, const QString& text) const {
    const int pos = LastPos(delimiter, text, -1);
    return pos > 0 ? text.left(pos - 1) : text;
}

QString TStringManager::TextAfterLast(const QString& delimiter, const QString& text) const {
    const int pos = LastPos(delimiter, text, -1);
    return pos > 0 ? text.mid(pos - 1 + delimiter.size()) : QString();
}

QString TStringManager::Trim(const QString& text, bool upperCase) const {
    qsizetype first = 0;
    qsizetype last = text.size() - 1;
    while (first <= last && isBlank(text[first]))
        ++first;
    while (last >= first && isBlank(text[last]))
        --last;
    QString result = text.mid(first, last - first + 1);
    if (upperCase)
        UpperCaseText(result);
    return result;
}
