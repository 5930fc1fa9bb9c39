/*
 * Implements TStringManager's string helpers on top of CaseMap: searching with 1-based positions,
 * prefix and word comparison, case-keeping replacement, tokenizing, blank handling, Latin-1 text
 * files and error raising. Any character below code 33 counts as a blank throughout. TextAfter,
 * TextBefore and CutToken rely on PosFrom's rule that 0 means not found. RaiseError folds the text
 * of an exception being handled into the one it throws, merging the "Func:" and "Class:" lines so
 * that rethrown failures build one message.
 */
#include "StrMan.h"

#include "core/CaseMap.h"
#include "files/AtomicFile.h"

#include <QFile>

#include <algorithm>
#include <exception>

// The shared instance; collectNames uses it for NormalizeBlanks.
const TStringManager StringManager;

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kFuncPrefix = QStringLiteral("Func: ");
const QString kClassPrefix = QStringLiteral("Class: ");
const QString kClassName = QStringLiteral("TStringManager");

// The space and every control code below it count as blank; other Unicode white space does not.
bool isBlank(QChar c) {
    return c.unicode() < 33;
}

QString trimBlanks(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

// Mismatch means a character differed or the second text ran out; FirstUsedUp means the first text
// matched a leading part of the second; BothUsedUp means both ended together.
enum class WalkEnd { Mismatch, FirstUsedUp, BothUsedUp };

// The word-by-word walk behind SameWords and StartsWithWords: a run of blanks in the first text
// matches a run of blanks in the second, or any one character there.
WalkEnd walkWords(const QString& first, const QString& second, bool ignoreCase) {
    QString a = trimBlanks(first);
    QString b = trimBlanks(second);
    if (ignoreCase) {
        a = CaseMap::upper(a);
        b = CaseMap::upper(b);
    }
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size()) {
        if (!isBlank(a[i])) {
            if (j >= b.size() || a[i] != b[j])
                return WalkEnd::Mismatch;
            ++i;
            ++j;
            continue;
        }
        while (i < a.size() && isBlank(a[i]))
            ++i;
        // A blank run in the first text skips a whole blank run in the second, or else exactly one
        // character there, so "a b" matches both "a-b" and "a   b".
        if (j < b.size() && isBlank(b[j])) {
            while (j < b.size() && isBlank(b[j]))
                ++j;
        } else if (j < b.size()) {
            ++j;
        }
    }
    // Example: StartsWithWords("Func:", "Func: x") stops with j at 5 of 7, which gives
    // FirstUsedUp, so it counts as a start.
    return j == b.size() ? WalkEnd::BothUsedUp : WalkEnd::FirstUsedUp;
}

// Length in UTF-16 units of the code point starting at index i.
qsizetype codePointLength(const QString& text, qsizetype i) {
    // An unpaired surrogate counts as one unit, so loops that step by this length still move
    // forward.
    return (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ? 2 : 1;
}

bool isUpperAt(const QString& text, qsizetype i) {
    if (codePointLength(text, i) == 2)
        return QChar::isUpper(QChar::surrogateToUcs4(text[i], text[i + 1]));
    return text[i].isUpper();
}

QString capitalized(const QString& text) {
    if (text.isEmpty())
        return text;
    const qsizetype n = codePointLength(text, 0);
    // The first code point, which may be two units, goes to upper case and the rest to lower case,
    // so "hELLO" gives "Hello".
    return CaseMap::upper(text.left(n)) + CaseMap::lower(text.mid(n));
}

// Gives the replacement the case pattern of the text it replaces.
QString withCaseOf(const QString& matched, const QString& replacement) {
    if (matched.isEmpty())
        return replacement;
    const qsizetype firstLength = codePointLength(matched, 0);
    const bool firstUpper = isUpperAt(matched, 0);
    // For a one-character match only its case decides: upper capitalizes the replacement, lower
    // leaves it as given.
    if (firstLength == matched.size())
        return firstUpper ? capitalized(replacement) : replacement;

    bool anyUpper = firstUpper;
    bool allUpper = firstUpper;
    bool upperRunThenOther = false;  // upper characters at the start, then one that is not
    bool inLeadingRun = firstUpper;
    for (qsizetype i = firstLength; i < matched.size(); i += codePointLength(matched, i)) {
        const bool upper = isUpperAt(matched, i);
        anyUpper = anyUpper || upper;
        allUpper = allUpper && upper;
        // Only the first character that is not upper ends the leading run; later case changes do
        // not reset it.
        if (inLeadingRun && !upper) {
            upperRunThenOther = true;
            inLeadingRun = false;
        }
    }
    // Worked cases: "FOO" upper-cases the replacement, "foo" lower-cases it, "Foo" and "FOo"
    // capitalize it, and "fOO" keeps it as given.
    if (allUpper)
        return CaseMap::upper(replacement);
    if (!anyUpper)
        return CaseMap::lower(replacement);
    if (upperRunThenOther)
        return capitalized(replacement);
    return replacement;  // starts lower, upper further on
}

// Method or class names from the rest of a "Func: "/"Class: " line, in order.
void collectNames(const QString& names, QStringList& into) {
    for (const QString& part : names.split(QLatin1Char(','))) {
        const QString name = StringManager.NormalizeBlanks(part, false);
        if (name.isEmpty())
            continue;
        // Names are compared ignoring case, so "parse" after "Parse" is dropped and the first
        // spelling stays.
        const bool known = std::any_of(into.cbegin(), into.cend(),
                                       [&](const QString& n) { return CaseMap::sameIgnoringCase(n, name); });
        if (!known)
            into.append(name);
    }
}

// Text of the exception being handled, empty when there is none.
QString currentExceptionText() {
    // Gives text only while a catch block is running; RaiseError uses it to pick up the message it
    // is about to replace.
    const std::exception_ptr current = std::current_exception();
    if (!current)
        return {};
    try {
        // Rethrowing is how the type behind an exception_ptr is learned; each handler turns one
        // kind into text, and an unknown kind gives an empty string.
        std::rethrow_exception(current);
    } catch (const NuvixError& e) {
        return e.text();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return {};
    }
}

}  // namespace

const TCharSet& TStringManager::StandardDelimiters() {
    // Built once on first use. It holds every ASCII code from 1 to 126 that is neither a letter
    // nor a digit; codes 0 and 127 are also left out.
    static const TCharSet set = [] {
        TCharSet s;
        // The backquote (96) is not among them.
        const ushort ranges[][2] = {{1, 47}, {58, 64}, {91, 95}, {123, 126}};
        for (const auto& range : ranges)
            for (ushort c = range[0]; c <= range[1]; ++c)
                s.insert(QChar(c));
        return s;
    }();
    return set;
}

void TStringManager::UpperCaseText(QString& text) const {
    text = CaseMap::upper(text);
}

void TStringManager::LowerCaseText(QString& text) const {
    text = CaseMap::lower(text);
}

void TStringManager::UpperChar(QChar& c) const {
    c = CaseMap::upper(QString(c)).at(0);
}

int TStringManager::PosFrom(const QString& sought, const QString& text, int start) const {
    // Positions start at 1 and 0 means not found. A start below 1 is raised to 1, and an empty
    // sought text or a start past the end gives 0. Example: PosFrom("b", "abc", 1) is indexOf 1
    // plus 1, so 2.
    if (start < 1)
        start = 1;
    if (sought.isEmpty() || text.size() < start)
        return 0;
    return int(text.indexOf(sought, start - 1)) + 1;
}

int TStringManager::PosFromIgnoreCase(const QString& sought, const QString& text, int start) const {
    // Both texts are upper-cased before the search, so the position is the one found in the
    // upper-cased copies.
    return PosFrom(CaseMap::upper(sought), CaseMap::upper(text), start);
}

QString TStringManager::TextAfter(const QString& delimiter, const QString& text, int start) const {
    const int p = PosFrom(delimiter, text, start);
    // When nothing is found this gives an empty string, while TextBefore gives the whole text.
    // Example: TextAfter("=", "a=b", 1) finds p=2 and returns mid(2), which is "b".
    return p == 0 ? QString() : text.mid(p - 1 + delimiter.size());
}

QString TStringManager::TextBefore(const QString& delimiter, const QString& text, int start) const {
    const int p = PosFrom(delimiter, text, start);
    return p == 0 ? text : text.left(p - 1);
}

bool TStringManager::SameWords(const QString& first, const QString& second, bool ignoreCase) const {
    // Equal only when both walks end together: "a  b" and "a b" are the same words, but "a b" and
    // "a bc" are not.
    return walkWords(first, second, ignoreCase) == WalkEnd::BothUsedUp;
}

bool TStringManager::StartsWithWords(const QString& first, const QString& second, bool ignoreCase) const {
    // Also true when the first text, compared word by word, equals the whole second text.
    return walkWords(first, second, ignoreCase) != WalkEnd::Mismatch;
}

bool TStringManager::StartsWith(const QString& prefix, const QString& text, bool ignoreCase) const {
    if (text.size() < prefix.size())
        return false;
    const QString head = text.left(prefix.size());
    return ignoreCase ? CaseMap::upper(head) == CaseMap::upper(prefix) : head == prefix;
}

QString TStringManager::DeletePrefix(const QString& prefix, const QString& text, bool ignoreCase) const {
    return StartsWith(prefix, text, ignoreCase) ? text.mid(prefix.size()) : text;
}

QString TStringManager::ReplaceChar(QChar oldChar, QChar newChar, bool ignoreCase, const QString& text) const {
    QString result = text;
    // Matches are found in the upper-cased copy and written at the same index of the original, so
    // untouched characters keep their case.
    const QString probe = ignoreCase ? CaseMap::upper(text) : text;
    QChar sought = oldChar;
    if (ignoreCase)
        UpperChar(sought);
    for (qsizetype i = 0; i < probe.size(); ++i) {
        if (probe[i] == sought)
            result[i] = newChar;
    }
    return result;
}

QString TStringManager::Replace(const QString& oldText, const QString& newText, const TCharSet& delimiters,
                                bool keepCase, bool wholeWord, bool ignoreCase, const QString& source) const {
    // With nothing to do, or a sought text that cannot fit, the source comes back unchanged.
    if (source.isEmpty() || oldText.isEmpty() || oldText.size() > source.size())
        return source;
    // Upper-casing keeps the UTF-16 length, so positions found in the copies hold in the source.
    const QString haystack = ignoreCase ? CaseMap::upper(source) : source;
    const QString needle = ignoreCase ? CaseMap::upper(oldText) : oldText;
    // An empty delimiter set turns the whole-word check off even when wholeWord is asked for.
    const bool checkWords = wholeWord && !delimiters.isEmpty();
    const qsizetype oldLength = oldText.size();

    // The working text is `result` followed by source[copied..]; only the untouched rest is searched,
    // so an inserted replacement is never searched again.
    QString result;
    qsizetype copied = 0;
    qsizetype from = 0;
    while (true) {
        const qsizetype p = haystack.indexOf(needle, from);
        if (p < 0)
            break;
        if (checkWords) {
            // The character before may be the end of a replacement just inserted.
            bool startsWord = true;
            // Example: replacing "cat" in "cat catalog" with the space as a delimiter. At 0 there
            // is nothing before, so a word starts; at 4 the space before passes, but the 'a' after
            // fails.
            if (p > copied)
                startsWord = delimiters.contains(source[p - 1]);
            else if (!result.isEmpty())
                startsWord = delimiters.contains(result.back());
            const qsizetype end = p + oldLength;
            const bool endsWord = end == source.size() || delimiters.contains(source[end]);
            if (!startsWord || !endsWord) {
                // A failed word check moves on by one character, so a match that overlaps this one
                // is still found.
                from = p + 1;
                continue;
            }
        }
        result.append(QStringView(source).mid(copied, p - copied));
        result.append(keepCase ? withCaseOf(source.mid(p, oldLength), newText) : newText);
        copied = p + oldLength;
        from = copied;
    }
    // When no replacement was made, the source itself is returned.
    if (copied == 0)
        return source;
    result.append(QStringView(source).mid(copied));
    return result;
}

QString TStringManager::DeleteAll(const QString& oldText, const QString& source) const {
    // With no delimiters and exact case, every occurrence is removed, including those inside
    // words.
    return Replace(oldText, QString(), TCharSet(), false, false, false, source);
}

void TStringManager::CutToken(const QString& delimiter, QString& text, QString& token, bool skipLeading) const {
    int p = PosFrom(delimiter, text, 1);
    // skipLeading removes only one leading delimiter: with ",", the text ",,a" first becomes ",a"
    // and then gives an empty token.
    if (p == 1 && skipLeading) {
        text.remove(0, delimiter.size());
        p = PosFrom(delimiter, text, 1);
    }
    if (p > 0) {
        token = text.left(p - 1);
        // The delimiter itself is dropped. When no delimiter is left, the whole rest becomes the
        // token and the text empties, which ends Parse's loop.
        text = text.mid(p - 1 + delimiter.size());
    } else {
        token = text;
        text = QString();
    }
}

void TStringManager::Parse(const QString& delimiter, QString text, bool skipLeading, bool trim,
                           QStringList* list) const {
    // RaiseError throws, so the loop below never runs with a null list.
    if (!list)
        RaiseError(QStringLiteral("aList=nil"), QStringLiteral("Parse"));
    QString token;
    // A trailing delimiter adds no empty token: "a," gives just "a". The text "a,,b" gives "a", ""
    // and "b", unless skipLeading drops the empty token.
    while (!text.isEmpty()) {
        CutToken(delimiter, text, token, skipLeading);
        list->append(trim ? NormalizeBlanks(token, false) : token);
    }
}

QString TStringManager::Trim(const QString& text) const { return trimBlanks(text); }

QString TStringManager::NormalizeBlanks(const QString& text, bool upperCase) const {
    const QString trimmed = trimBlanks(text);
    QString result;
    result.reserve(trimmed.size());
    bool inBlanks = false;
    // Each inner blank run becomes one space; the ends were trimmed first, so " a\t\n b " gives "a
    // b".
    for (QChar c : trimmed) {
        if (isBlank(c)) {
            inBlanks = true;
            continue;
        }
        if (inBlanks)
            result.append(QLatin1Char(' '));
        inBlanks = false;
        result.append(c);
    }
    return upperCase ? CaseMap::upper(result) : result;
}

void TStringManager::WriteTextFile(const QString& path, const QByteArray& bytes) const {
    AtomicFile::write(path, bytes);
}

void TStringManager::WriteTextFile(const QString& path, const QString& text) const {
    // One byte per character, matching ReadTextFile, which reads the bytes back with fromLatin1.
    AtomicFile::write(path, text.toLatin1());
}

QString TStringManager::ReadTextFile(const QString& path, qint64 maxLength) const {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
    // At most maxLength bytes are read; a zero or negative limit, or an empty file, gives an empty
    // string without reading.
    const qint64 length = std::min(maxLength, file.size());
    if (length <= 0)
        return QString();
    const QByteArray bytes = file.read(length);
    // A short read counts as a failure only when the device reports an error.
    if (bytes.size() != length && file.error() != QFileDevice::NoError)
        throw FileError(QStringLiteral("Cannot read file \"%1\". %2").arg(path, file.errorString()));
    return QString::fromLatin1(bytes);
}

void TStringManager::RaiseError(const QString& message, const QString& methodName) const {
    QStringList lines;
    QStringList methods;
    QStringList classes;
    const QString earlier = currentExceptionText();
    if (!earlier.isEmpty()) {
        for (const QString& line : earlier.split(kCrLf)) {
            if (NormalizeBlanks(line, false).isEmpty())
                continue;
            // Earlier "Func:" and "Class:" lines are merged into the name lists and blank lines
            // are dropped, so the trailer appears once however often the error is rethrown.
            if (StartsWithWords(kFuncPrefix, line, false))
                collectNames(trimBlanks(line).mid(trimBlanks(kFuncPrefix).size()), methods);
            else if (StartsWithWords(kClassPrefix, line, false))
                collectNames(trimBlanks(line).mid(trimBlanks(kClassPrefix).size()), classes);
            else
                lines.append(line);
        }
    }
    // The current method and this class come after the earlier names, with duplicates removed
    // ignoring case.
    collectNames(methodName, methods);
    collectNames(kClassName, classes);

    QStringList parts;
    if (!message.isEmpty())
        parts.append(message);
    if (!lines.isEmpty())
        parts.append(lines.join(kCrLf));
    if (!methods.isEmpty())
        parts.append(kFuncPrefix + methods.join(QLatin1Char(',')));
    // Example: earlier text "Bad\r\nFunc: Parse\r\nClass: TStringManager" and RaiseError("x",
    // "CutToken") throw "x\r\nBad\r\nFunc: Parse,CutToken\r\nClass: TStringManager".
    parts.append(kClassPrefix + classes.join(QLatin1Char(',')));
    throw EStringManagerError(parts.join(kCrLf));
}
