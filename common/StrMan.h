#pragma once
// TStringManager: the one string toolkit of every program. Positions count from 1 (0 = not
// found); case-insensitive work goes through one code-point-to-code-point mapping; "blanks" are
// the characters below code 33.
#include "core/NuvixError.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>

#include <limits>

// What RaiseError throws: the message, the earlier error's lines, then "Func: " and "Class: " lines
// naming every method and class the error passed through.
class EStringManagerError : public NuvixError {
public:
    using NuvixError::NuvixError;
};

// A set of delimiter characters for whole-word replacement.
using TCharSet = QSet<QChar>;

class TStringManager {
public:
    // Codes 1-47, 58-64, 91-95 and 123-126: punctuation, blanks and controls of ASCII, but not the
    // backquote (96), letters, digits, 0 or codes above 126.
    static const TCharSet& StandardDelimiters();

    void UpperCaseText(QString& text) const;
    void LowerCaseText(QString& text) const;
    void UpperChar(QChar& c) const;

    int PosFrom(const QString& sought, const QString& text, int start) const;
    int PosFromIgnoreCase(const QString& sought, const QString& text, int start) const;
    QString TextAfter(const QString& delimiter, const QString& text, int start) const;
    QString TextBefore(const QString& delimiter, const QString& text, int start) const;
    bool SameWords(const QString& first, const QString& second, bool ignoreCase) const;
    bool StartsWithWords(const QString& first, const QString& second, bool ignoreCase) const;
    bool StartsWith(const QString& prefix, const QString& text, bool ignoreCase) const;
    QString DeletePrefix(const QString& prefix, const QString& text, bool ignoreCase) const;
    QString ReplaceChar(QChar oldChar, QChar newChar, bool ignoreCase, const QString& text) const;
    QString Replace(const QString& oldText, const QString& newText, const TCharSet& delimiters, bool keepCase,
                    bool wholeWord, bool ignoreCase, const QString& source) const;
    QString DeleteAll(const QString& oldText, const QString& source) const;
    void CutToken(const QString& delimiter, QString& text, QString& token, bool skipLeading) const;
    // Raises (RaiseError "aList=nil", "Parse") when list is null.
    void Parse(const QString& delimiter, QString text, bool skipLeading, bool trim, QStringList* list) const;
    QString NormalizeBlanks(const QString& text, bool upperCase) const;
    // The text without the blanks (codes below 33) at either end.
    QString Trim(const QString& text) const;

    // The 1-based position of the last occurrence of `subStr` in `text`, 0 when none (or when
    // `subStr` is empty). A start position of 0 or less searches from the end; a positive one
    // searches backwards from there (or from the last position where `subStr` still fits).
    int LastPos(const QString& subStr, const QString& text, int startPos) const;
    // The part before the last `delimiter`; all of `text` when there is none.
    QString TextBeforeLast(const QString& delimiter, const QString& text) const;
    // The part after the last `delimiter`; empty when there is none.
    QString TextAfterLast(const QString& delimiter, const QString& text) const;
    // Without leading and trailing characters of code 0 to 32; upper-cased when asked.
    QString Trim(const QString& text, bool upperCase) const;

    // Replaces the file whole with the bytes (through a temporary file and rename); raises
    // FileError when it cannot be written. The text form writes one byte per character (Latin-1),
    // the inverse of ReadTextFile.
    void WriteTextFile(const QString& path, const QByteArray& bytes) const;
    void WriteTextFile(const QString& path, const QString& text) const;
    // Reads the first min(maxLength, file size) bytes, one character per byte (Latin-1), so
    // read-replace-write keeps every byte. Raises FileError when the file cannot be opened.
    QString ReadTextFile(const QString& path, qint64 maxLength = std::numeric_limits<qint64>::max()) const;

    // Throws EStringManagerError. Called inside a catch block it keeps the caught error's message
    // lines and adds methodName to its "Func: " line instead of starting a new one.
    [[noreturn]] void RaiseError(const QString& message, const QString& methodName) const;
};

// The one instance every program calls.
extern const TStringManager StringManager;
