/*
 * Checks the string helpers reached through the shared StringManager object: word-wise comparison,
 * one-based forward and backward searches, text around delimiters, trimming and case changes,
 * replacing with case and whole-word options, token cutting and list parsing, error text built up
 * by nested raises, and byte-exact file reading and writing. Most tests walk a table of cases.
 * Where a call has both a plain and a case-ignoring form, each row checks both. The inputs are
 * streamed into each failure message so a failing row can be found. Case mapping is expected to go
 * one code point to one, so lengths never change.
 */
#include "StrMan.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Every call below goes through this const reference, so each method checked here must be callable
// on a const manager.
const TStringManager& sm = StringManager;

// Converts the UTF-8 table literals to QString so non-ASCII cases keep one code point per
// character.
QString u(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Reads a whole file back as raw bytes. A failed open is recorded as a failure naming the path,
// and readAll on the unopened file then yields an empty array.
QByteArray readBytes(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

// Runs the action and returns the text of the EStringManagerError it throws. Any other exception
// type propagates out of the test. An action that throws nothing adds a failure and yields an
// empty string.
QString errorText(const std::function<void()>& action) {
    try {
        action();
    } catch (const EStringManagerError& e) {
        return e.text();
    }
    ADD_FAILURE() << "no EStringManagerError";
    return {};
}

}  // namespace

TEST(StringManager, WordWalks) {
    // Blanks at the ends are ignored, and a run of blanks stands for one separator. A separator in
    // the first string may line up with any single character of the second. An empty first string
    // is a prefix of anything. Ignoring case uses only one-to-one mapping.
    struct Case { const char* first; const char* second; bool ignoreCase; bool same; bool startsWith; };
    const Case cases[] = {
        {"a  b", "  a b  ", false, true, true},   // runs of blanks and blanks at the ends
        {"ab", "a b", false, false, false},       // letters written together vs apart
        {"a b", "axb", false, true, true},        // a blank run in the first matches any one character
        {"a b", "a\t\x01 b", false, true, true},  // control characters are blanks
        {"a b", "a", false, false, false},        // second runs out
        {"ab", "abc", false, false, true},
        {"abc", "ab", false, false, false},
        {"", " \t ", false, true, true},
        {"", "x", false, false, true},
        {"Hello World", "hello world", true, true, true},
        {"Hello World", "hello world", false, false, false},
        {"straße", "STRAßE", true, true, true},
        {"strasse", "STRAßE", true, false, false},  // no folding of ß to SS
        {"Func: ", "Func: Parse", false, false, true},
        {"Func: ", "func: Parse", false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sm.SameWords(u(c.first), u(c.second), c.ignoreCase), c.same) << c.first << " | " << c.second;
        EXPECT_EQ(sm.StartsWithWords(u(c.first), u(c.second), c.ignoreCase), c.startsWith)
            << c.first << " | " << c.second;
    }
}

TEST(StringManager, PositionsCountFromOne) {
    // Positions are one-based and 0 means not found. A start below 1 acts as 1, a start past the
    // end finds nothing, and an empty sought string is never found. For example, 'b' in 'abcb'
    // from 3 gives 4, the second b. Case-ignoring matches only through one-to-one case pairs, so
    // 'B' finds 2 but 'SS' never matches ß.
    struct Case { const char* sought; const char* text; int start; int plain; int ignoringCase; };
    const Case cases[] = {
        {"b", "abcb", 1, 2, 2},   {"b", "abcb", 0, 2, 2},    {"b", "abcb", -5, 2, 2}, {"b", "abcb", 3, 4, 4},
        {"b", "abcb", 4, 4, 4},   {"b", "abcb", 5, 0, 0},    {"", "abc", 1, 0, 0},    {"", "", 1, 0, 0},
        {"x", "abc", 1, 0, 0},    {"abc", "ab", 1, 0, 0},    {"B", "abcb", 1, 0, 2},  {"ß", "STRAßE", 1, 5, 5},
        {"ä", "XÄ", 1, 0, 2},     {"SS", "straße", 1, 0, 0}, {"k", "\u212A", 1, 0, 0},  // Kelvin sign is not K
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sm.PosFrom(u(c.sought), u(c.text), c.start), c.plain) << c.sought << " in " << c.text;
        EXPECT_EQ(sm.PosFromIgnoreCase(u(c.sought), u(c.text), c.start), c.ignoringCase)
            << c.sought << " in " << c.text;
    }
}

TEST(StringManager, TextAroundADelimiter) {
    // The split is at the first delimiter at or after start, and a start below 1 acts as 1.
    // 'Before' always runs from the text's beginning. For example, '=' in 'a=b=c' from 3 finds
    // position 4, giving 'a=b' and 'c'. With no delimiter found, an empty delimiter or a start
    // past it, the whole text is 'before' and 'after' is empty.
    struct Case { const char* delimiter; const char* text; int start; const char* before; const char* after; };
    const Case cases[] = {
        {"=", "a=b=c", 1, "a", "b=c"}, {"=", "a=b=c", 3, "a=b", "c"}, {"=", "a=b=c", 0, "a", "b=c"},
        {"#", "abc", 1, "abc", ""},    {"", "abc", 1, "abc", ""},      {"=", "a=", 1, "a", ""},
        {"::", "x::y", 1, "x", "y"},   {"=", "a=b", 9, "a=b", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sm.TextBefore(u(c.delimiter), u(c.text), c.start), u(c.before)) << c.text << " @" << c.start;
        EXPECT_EQ(sm.TextAfter(u(c.delimiter), u(c.text), c.start), u(c.after)) << c.text << " @" << c.start;
    }
}

TEST(StringManager, SearchesFromTheEnd) {
    // LastPos gives the one-based position of the last occurrence beginning at or before start. A
    // start of -1, 0 or past the end searches the whole text, and 0 means none. For example, 'ab'
    // in 'abab' from 2 gives 1, because the match at 3 begins after 2. The last row shows
    // positions count characters, not the input's UTF-8 bytes.
    struct Pos { const char* sub; const char* text; int start; int pos; };
    const Pos positions[] = {
        {";", "a;b;c", -1, 4}, {";", "abc", -1, 0}, {"", "abc", -1, 0}, {"abcd", "abc", -1, 0},
        {"ab", "abab", 0, 3},  {"ab", "abab", 2, 1}, {"ab", "abab", 99, 3}, {"a", "a", -1, 1},
        {"\xc3\xa4", "\xc3\xa4x\xc3\xa4", -1, 3},
    };
    for (const Pos& p : positions)
        EXPECT_EQ(sm.LastPos(u(p.sub), u(p.text), p.start), p.pos) << p.sub << " in " << p.text << " @" << p.start;

    // Both split at the last delimiter, and a multi-character delimiter such as '; ' is removed
    // whole. A delimiter at the very start or end leaves that side empty. With no delimiter found,
    // or an empty one, the whole text is 'before'.
    struct Around { const char* delimiter; const char* text; const char* before; const char* after; };
    const Around around[] = {
        {";", "a; b; c", "a; b", " c"}, {";", "abc", "abc", ""}, {";", ";x", "", "x"},
        {";", "abc;", "abc", ""},       {"; ", "x; y", "x", "y"}, {"", "abc", "abc", ""},
    };
    for (const Around& a : around) {
        EXPECT_EQ(sm.TextBeforeLast(u(a.delimiter), u(a.text)), u(a.before)) << a.text;
        EXPECT_EQ(sm.TextAfterLast(u(a.delimiter), u(a.text)), u(a.after)) << a.text;
    }

    // Trim drops space and control characters at both ends and upper-cases the result when its
    // flag is true. A text of blanks only trims to an empty string.
    EXPECT_EQ(sm.Trim(u(" \t\r\n "), false), QString());
    EXPECT_EQ(sm.Trim(u(" a b "), false), u("a b"));
    EXPECT_EQ(sm.Trim(u(" abc "), true), u("ABC"));
    EXPECT_EQ(sm.Trim(u("\x01\xc2\xa0x\xc2\xa0\x1f"), false), u("\xc2\xa0x\xc2\xa0"));  // above 127 is no blank
    EXPECT_EQ(sm.Trim(u(" stra\xc3\x9f\xc3\xa9 "), true), u("STRA\xc3\x9f\xc3\x89"));  // one code point each
}

TEST(StringManager, PrefixesCharactersAndCase) {
    // StartsWith takes the prefix first. An empty prefix matches any text, including an empty one,
    // and a prefix longer than the text never matches. DeletePrefix removes the prefix only when
    // it matches under the given case flag, and otherwise returns the text unchanged.
    EXPECT_TRUE(sm.StartsWith("", "abc", false));
    EXPECT_TRUE(sm.StartsWith("", "", false));
    EXPECT_FALSE(sm.StartsWith("abcd", "abc", true));
    EXPECT_TRUE(sm.StartsWith("RE:", "re: hi", true));
    EXPECT_FALSE(sm.StartsWith("RE:", "re: hi", false));
    EXPECT_EQ(sm.DeletePrefix("RE:", "Re: hi", true), " hi");
    EXPECT_EQ(sm.DeletePrefix("RE:", "Re: hi", false), "Re: hi");
    // With ignoreCase, ReplaceChar replaces both case forms of the sought character but not its
    // accented relatives. Without it, only the exact character is replaced.
    EXPECT_EQ(sm.ReplaceChar('a', '-', true, "aAbä"), u("--bä"));
    EXPECT_EQ(sm.ReplaceChar(QChar(0xE4), '-', true, u("aÄä")), u("a--"));
    EXPECT_EQ(sm.ReplaceChar('a', '-', false, "aAb"), "-Ab");

    // Both calls change the string in place. The round trip restores the original because every
    // letter here either has a one-to-one case pair or is left as it is.
    QString text = u("straße ärger ǆ");
    sm.UpperCaseText(text);
    EXPECT_EQ(text, u("STRAßE ÄRGER Ǆ"));  // one code point to one: the length never changes
    sm.LowerCaseText(text);
    EXPECT_EQ(text, u("straße ärger ǆ"));
    // UpperChar edits its argument in place. As the first check shows, it may also leave the
    // character unchanged.
    QChar c(0xDF);
    sm.UpperChar(c);
    EXPECT_EQ(c, QChar(0xDF));
    c = 'q';
    sm.UpperChar(c);
    EXPECT_EQ(c, QChar('Q'));

    // The standard set is codes 1-47, 58-64, 91-95 and 123-126. Code 0, the digits, the letters,
    // the backquote (96) and every code from 127 to 255 are outside it.
    const TCharSet& set = TStringManager::StandardDelimiters();
    for (ushort code = 0; code < 256; ++code) {
        const bool expected = (code >= 1 && code <= 47) || (code >= 58 && code <= 64) || (code >= 91 && code <= 95) ||
                              (code >= 123 && code <= 126);
        EXPECT_EQ(set.contains(QChar(code)), expected) << code;
    }
}

TEST(StringManager, ReplaceOptions) {
    // In whole-word rows a match counts only when the characters on both sides are delimiters or
    // the text's ends. That is why 'ab' inside 'abab' is passed over.
    const TCharSet& words = TStringManager::StandardDelimiters();
    const TCharSet none;
    struct Case {
        // The fields follow Replace's argument order, except that Replace takes the set before the
        // three flags.
        const char* oldText; const char* newText; bool keepCase; bool wholeWord; bool ignoreCase;
        const TCharSet* set; const char* source; const char* expected;
    };
    const Case cases[] = {
        // ignoring case, through the one-to-one mapping
        {"#ToAddress#", "x@y", false, false, true, &none, "To: #toaddress#, #TOADDRESS#", "To: x@y, x@y"},
        {"#ToAddress#", "x@y", false, false, false, &none, "To: #toaddress#", "To: #toaddress#"},
        {"ß", "ss", false, false, true, &none, "STRAßE", "STRAssE"},
        {"ä", "ae", false, false, true, &none, "ÄRGER ärger", "aeRGER aerger"},
        {"SS", "x", false, false, true, &none, "straße", "straße"},
        // whole words with the standard set
        {"cc", "X", false, true, false, &words, "cc,bcc,cc", "X,bcc,X"},
        {"cc", "X", false, true, false, &words, "cc", "X"},
        {"ab", "X", false, true, false, &words, "abab ab", "abab X"},
        {"ab", "X", false, true, false, &words, "éab ab_", "éab X_"},  // letters above 126 are not delimiters
        {"ab", "X", false, true, false, &words, "`ab` ab", "`ab` X"},  // nor is the backquote
        {"cc", "X", false, true, false, &none, "bcc", "bX"},            // an empty set: whole word has no effect
        // the character before a candidate is the working text's, replacement included
        {",a", "x;", false, true, false, &words, ",a,a", "x;x;"},
        // keep case: upper, capitalized, lower, lower-then-upper
        {"name", "vaLue", true, false, true, &none, "NAME Name NAme name nAME nAme",
         "VALUE Value Value value vaLue vaLue"},
        {"a", "xY", true, false, true, &none, "A a", "Xy xY"},   // one character
        {"a1", "bc", true, false, true, &none, "A1", "Bc"},      // a digit is not upper
        {"ä", "öl", true, false, true, &none, "Ä ä", "Öl öl"},
        // replacements are never searched again, occurrences do not overlap
        {"a", "aa", false, false, false, &none, "aaa", "aaaaaa"},
        {"ab", "b", false, false, false, &none, "aabb", "abb"},
        {"aa", "b", false, false, false, &none, "aaa", "ba"},
        // nothing to do
        {"", "x", false, false, false, &none, "abc", "abc"},
        {"abcd", "x", false, false, false, &none, "abc", "abc"},
        {"a", "x", false, false, false, &none, "", ""},
    };
    // Matches are found left to right without overlap, and the search resumes after each inserted
    // replacement. For 'aa' in 'aaa', positions 1-2 are replaced and the last 'a' stays. For 'ab'
    // in 'aabb', the match at 2 becomes 'b', giving 'abb', and the new 'ab' that forms is not
    // matched. With keepCase, 'NAme' turns 'vaLue' into 'Value', while 'nAME' leaves 'vaLue' as
    // written.
    for (const Case& c : cases) {
        EXPECT_EQ(sm.Replace(u(c.oldText), u(c.newText), *c.set, c.keepCase, c.wholeWord, c.ignoreCase, u(c.source)),
                  u(c.expected))
            << c.oldText << " in " << c.source;
    }
    // DeleteAll takes the text to remove first and drops every occurrence, adjacent ones included.
    EXPECT_EQ(sm.DeleteAll(";", "a;b;c;;"), "abc");
}

TEST(StringManager, ReplaceGrowsForLongReplacements) {
    // Ten matches, each replaced by 70000 characters plus the kept '-', give 700010 characters.
    // This checks the result can grow far beyond the source length.
    const QString huge(70000, QChar('y'));
    const QString source = QStringLiteral("x-").repeated(10);
    EXPECT_EQ(sm.Replace("x", huge, TCharSet(), false, false, false, source), (huge + "-").repeated(10));

    // Each of the 1000 two-character matches grows to 100 characters, so the result is 50 times
    // the 2000-character source.
    const QString hundred(100, QChar('z'));
    EXPECT_EQ(sm.Replace("ab", hundred, TCharSet(), false, false, false, QStringLiteral("ab").repeated(1000)),
              hundred.repeated(1000));
}

TEST(StringManager, CutToken) {
    // CutToken moves the text before the first delimiter into token and leaves what follows in
    // text. The 'stale' start value shows the token is overwritten even when the result is empty.
    // Skip drops only one leading delimiter, so ';;a' still yields an empty token with rest 'a'.
    // With no delimiter found, the whole text becomes the token and text is emptied.
    struct Case { const char* delimiter; const char* text; bool skip; const char* token; const char* rest; };
    const Case cases[] = {
        {";", "a;b", false, "a", "b"},  {";", ";a;b", false, "", "a;b"}, {";", ";a;b", true, "a", "b"},
        {";", ";;a", true, "", "a"},    {";", "abc", false, "abc", ""},  {";", ";", true, "", ""},
        {"", "abc", true, "abc", ""},   {"::", "a::b", false, "a", "b"}, {";", "a;", false, "a", ""},
    };
    for (const Case& c : cases) {
        QString text = u(c.text);
        QString token = "stale";
        sm.CutToken(u(c.delimiter), text, token, c.skip);
        EXPECT_EQ(token, u(c.token)) << c.text;
        EXPECT_EQ(text, u(c.rest)) << c.text;
    }
}

TEST(StringManager, Parse) {
    // Parse appends to the list and keeps what was there. Its rows match cutting one token at a
    // time as in CutToken, so skip drops one delimiter before each token: 'a;;;b' keeps one of its
    // two empty tokens. A trailing delimiter adds no empty token, and an empty text adds nothing.
    struct Case { const char* text; bool skip; bool trim; QStringList expected; };
    const Case cases[] = {
        {";a; b ;;c;", true, true, {"a", "b", "c"}},
        {";a; b ;;c;", false, true, {"", "a", "b", "", "c"}},
        {";a; b ;;c;", false, false, {"", "a", " b ", "", "c"}},
        {";a; b ;;c;", true, false, {"a", " b ", "c"}},
        {"a;;;b", true, false, {"a", "", "b"}},
        {"a;b;", false, false, {"a", "b"}},
        {"", false, false, {}},
    };
    for (const Case& c : cases) {
        QStringList list{"kept"};
        sm.Parse(";", u(c.text), c.skip, c.trim, &list);
        EXPECT_EQ(list, QStringList{"kept"} + c.expected) << c.text << " skip=" << c.skip << " trim=" << c.trim;
    }
}

TEST(StringManager, NormalizeBlanks) {
    // Blanks are space and control characters only. Each run becomes one space, and runs at the
    // ends vanish. The flag upper-cases with the same one-to-one mapping, so ß stays.
    struct Case { QString text; bool upper; QString expected; };
    const Case cases[] = {
        {u("\x01 a\t\n b \x20"), false, "a b"},
        {u("a\x1F\x1F" "b"), false, "a b"},
        {u("\u00A0a\u00A0"), false, u("\u00A0a\u00A0")},  // NBSP is not a blank
        {u("a\u2028b"), false, u("a\u2028b")},
        {u(" \t "), false, ""},
        {u(""), false, ""},
        {u(" straße  x "), true, u("STRAßE X")},
        {u("!a!"), false, "!a!"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sm.NormalizeBlanks(c.text, c.upper), c.expected) << c.text.toStdString();
}

TEST(StringManager, RaiseErrorBuildsItsLines) {
    // Error text is the message, then a 'Func:' line and a 'Class:' line, joined by CR LF, and an
    // empty message leaves its line out. Parse reports a null list as 'aList=nil'.
    EXPECT_EQ(errorText([] { sm.Parse(";", "a", false, false, nullptr); }),
              "aList=nil\r\nFunc: Parse\r\nClass: TStringManager");
    EXPECT_EQ(errorText([] { sm.RaiseError("Bad", "Load"); }), "Bad\r\nFunc: Load\r\nClass: TStringManager");
    EXPECT_EQ(errorText([] { sm.RaiseError("", "Load"); }), "Func: Load\r\nClass: TStringManager");

    // A caller that catches and raises again adds its name to the Func line.
    const auto nested = [](const QString& outerName) {
        return errorText([&] {
            try {
                sm.Parse(";", "a", false, false, nullptr);
            } catch (const EStringManagerError&) {
                sm.RaiseError("Loading failed", outerName);
            }
        });
    };
    EXPECT_EQ(nested("Load"), "Loading failed\r\naList=nil\r\nFunc: Parse,Load\r\nClass: TStringManager");
    EXPECT_EQ(nested("parse"), "Loading failed\r\naList=nil\r\nFunc: Parse\r\nClass: TStringManager");
    EXPECT_EQ(nested("ParseAll"), "Loading failed\r\naList=nil\r\nFunc: Parse,ParseAll\r\nClass: TStringManager");

    // Three levels, and an earlier error of another kind whose lines are kept as written.
    EXPECT_EQ(errorText([] {
                  try {
                      try {
                          sm.RaiseError("inner", "A");
                      } catch (...) {
                          sm.RaiseError("middle", "B");
                      }
                  } catch (...) {
                      sm.RaiseError("outer", "C");
                  }
              }),
              "outer\r\nmiddle\r\ninner\r\nFunc: A,B,C\r\nClass: TStringManager");
    // The caught FileError's text is merged too. Lines of blanks only are dropped, other lines
    // keep their inner spaces, and its Class line joins the class list ahead of TStringManager.
    // The result is still an EStringManagerError, since errorText catches only that type.
    EXPECT_EQ(errorText([] {
                  try {
                      throw FileError(" disk  full \r\n \t \r\nClass: TStore\r\nretry");
                  } catch (const FileError&) {
                      sm.RaiseError("Save failed", "Save");
                  }
              }),
              "Save failed\r\n disk  full \r\nretry\r\nFunc: Save\r\nClass: TStore,TStringManager");
}

TEST(StringManager, WriteTextFileWritesBytesExactly) {
    // QTemporaryDir removes itself and its files when it goes out of scope.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("out.txt");

    // The explicit length of 13 keeps the embedded zero byte and the bytes after it.
    const QByteArray bytes("line\r\n\0\xff end", 13);
    sm.WriteTextFile(path, bytes);
    EXPECT_EQ(readBytes(path), bytes);  // no line end added

    // A QString is written one byte per character, taking that character's code.
    sm.WriteTextFile(path, u("\u00FF\u00E9x"));
    EXPECT_EQ(readBytes(path), QByteArray("\xff\xe9x"));

    sm.WriteTextFile(path, QString());  // an existing file is left empty
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(readBytes(path), QByteArray());

    // A file under a directory that does not exist cannot be opened, so the call throws FileError
    // instead of creating the directory.
    EXPECT_THROW(sm.WriteTextFile(dir.filePath("missing/out.txt"), bytes), FileError);
}

TEST(StringManager, ReadTextFileKeepsEveryByte) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("all.bin");
    QByteArray all;
    // Read back, each of the 256 byte values becomes the character with the same code. Writing
    // that text again reproduces the bytes, so the round trip loses nothing.
    for (int i = 0; i < 256; ++i)
        all.append(char(i));
    sm.WriteTextFile(path, all);

    QString text = sm.ReadTextFile(path);
    ASSERT_EQ(text.size(), 256);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(text[i].unicode(), i);
    sm.WriteTextFile(path, text);
    EXPECT_EQ(readBytes(path), all);

    // The second argument caps how many bytes are read: 2 gives 'ab', 0 gives nothing, and a cap
    // past the end gives the whole file.
    sm.WriteTextFile(path, QByteArray("abcd"));
    EXPECT_EQ(sm.ReadTextFile(path, 2), "ab");
    EXPECT_EQ(sm.ReadTextFile(path, 0), "");
    EXPECT_EQ(sm.ReadTextFile(path, 99), "abcd");
    sm.WriteTextFile(path, QByteArray());
    EXPECT_EQ(sm.ReadTextFile(path), "");
    // A missing file throws FileError rather than returning an empty string.
    EXPECT_THROW(sm.ReadTextFile(dir.filePath("none")), FileError);
}
