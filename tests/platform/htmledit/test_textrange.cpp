// Text ranges on a real editing surface: what a search finds in small documents (words as they
// are shown, never across paragraphs, case by the suite's own mapping), scopes, replacing text as
// typing would, and walking the text for the spelling check.
#include "EditorProbe.h"
#include "HtmlEditor.h"
#include "HtmlTextRange.h"

#include <QTest>
#include <QWebEngineView>
#include <gtest/gtest.h>

using EditorProbe::eval;

namespace {

using Editor = EditorProbe::ShownEditor;

// Where a range lies in the document's text, as [start, end).
std::pair<int, int> offsets(const HtmlTextRange& range, const HtmlTextRange& scope) {
    HtmlTextRange start = range.duplicate();
    start.collapse(true);
    return {start.textAfter(scope).offset, range.textAfter(scope).offset};
}

// Every match from the start of the body on, the way "Find next" steps through them.
QList<std::pair<int, int>> allMatches(HtmlEditor& editor, const QString& text, int flags, QStringList* found) {
    const HtmlTextRange scope = HtmlTextRange::body(editor);
    HtmlTextRange range = HtmlTextRange::body(editor);
    range.collapse(true);
    QList<std::pair<int, int>> matches;
    while (range.findText(text, 0, flags) && matches.size() < 20) {
        matches << offsets(range, scope);
        range.select();
        *found << eval(editor, QStringLiteral("getSelection().toString()")).toString();
        range.collapse(false);
    }
    return matches;
}

struct FindCase {
    const char* name;
    const char* body;
    const char* text;
    int flags;
    QList<std::pair<int, int>> matches;  // offsets in the shown text
    const char* selected;                // what each match selects
};

using M = QList<std::pair<int, int>>;
constexpr int WW = HtmlTextRange::WholeWord;
constexpr int MC = HtmlTextRange::MatchCase;

const FindCase findCases[] = {
    {"whole word skips a longer word", "cat catalog cat", "cat", WW, M{{0, 3}, {12, 15}}, "cat"},
    {"part of a word without whole word", "cat catalog cat", "cat", 0, M{{0, 3}, {4, 7}, {12, 15}}, "cat"},
    {"match case", "Cat cat", "Cat", MC, M{{0, 3}}, "Cat"},
    {"ignoring case", "Cat cat", "cAT", 0, M{{0, 3}, {4, 7}}, ""},
    {"no match across paragraphs", "<p>cat</p><p>alog</p>", "catalog", 0, M{}, ""},
    {"a word ends at its paragraph's end", "<p>cat</p><p>alog</p>", "cat", WW, M{{1, 4}}, "cat"},
    {"no match across a line break", "cat<br>alog", "catalog", 0, M{}, ""},
    {"no match across a picture", "cat<img>alog", "catalog", 0, M{}, ""},
    {"no match across table cells", "<table><tr><td>cat</td><td>alog</td></tr></table>", "catalog", 0, M{}, ""},
    {"matches across formatting", "<p>the <b>qu</b><i>ick</i> fox</p>", "quick", WW, M{{5, 10}}, "quick"},
    {"style text is not searched", "<style>.cat{}</style><p>a cat</p>", "cat", 0, M{{3, 6}}, "cat"},
    {"white space counts as shown", "<p>big\n    \t cat</p>", "big cat", WW, M{{1, 8}}, ""},
    {"a non-breaking space is a blank", "big&nbsp;cat", "big cat", 0, M{{0, 7}}, ""},
    {"pre keeps its blanks and lines", "<pre>a  b\ncat</pre>", "a  b", 0, M{{1, 5}}, "a  b"},
    {"digits and _ are part of a word", "cat_x cat1 (cat) écat", "cat", WW, M{{12, 15}}, "cat"},
    {"sharp s and ligatures keep their place", "ﬁx straße cat", "CAT", 0, M{{10, 13}}, "cat"},
    {"sharp s is not SS", "STRASSE straße", "STRASSE", 0, M{{0, 7}}, "STRASSE"},
    {"umlauts ignoring case", "ÄPFEL äpfel", "äpfel", 0, M{{0, 5}, {6, 11}}, ""},
    {"dotted I has its own upper case", "İstanbul istanbul", "ISTANBUL", 0, M{{9, 17}}, "istanbul"},
    {"an empty text finds nothing", "cat", "", 0, M{}, ""},
    {"hidden text is not searched", "<span style='display:none'>cat</span>dog cat", "cat", 0, M{{4, 7}}, "cat"},
};

}  // namespace

TEST(HtmlTextRange, FindsTextAsItIsShown) {
    Editor e;
    for (const FindCase& c : findCases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(e.loadBody(QString::fromUtf8(c.body)));
        QStringList selected;
        EXPECT_EQ(allMatches(e.editor, QString::fromUtf8(c.text), c.flags, &selected), c.matches);
        if (*c.selected) {
            for (const QString& s : selected)
                EXPECT_EQ(s, QString::fromUtf8(c.selected));
        }
    }

    // The count limits how far a search reaches from the range's start.
    ASSERT_TRUE(e.loadBody(QStringLiteral("xxxxxx cat")));
    HtmlTextRange range = HtmlTextRange::body(e.editor);
    range.collapse(true);
    EXPECT_FALSE(range.findText(QStringLiteral("cat"), 9, 0));
    EXPECT_TRUE(range.findText(QStringLiteral("cat"), 10, 0));
    EXPECT_EQ(range.text(), QStringLiteral("cat"));
    // A failed search leaves the range where it was.
    EXPECT_FALSE(range.findText(QStringLiteral("dog"), 0, 0));
    EXPECT_EQ(range.text(), QStringLiteral("cat"));
}

TEST(HtmlTextRange, ScopesAndReplacingAsTyping) {
    Editor e;
    ASSERT_TRUE(e.loadBody(QStringLiteral("<p>cat <b>catalog cat</b> dog cat</p>")));

    // The selection as a scope: matches outside it do not count.
    ASSERT_TRUE(EditorProbe::select(e.editor, QStringLiteral("catalog cat")));
    bool hasText = false;
    const HtmlTextRange scope = HtmlTextRange::selection(e.editor, &hasText);
    EXPECT_TRUE(hasText);
    EXPECT_EQ(scope.text(), QStringLiteral("catalog cat"));
    HtmlTextRange range = scope.duplicate();
    range.collapse(true);
    ASSERT_TRUE(range.findText(QStringLiteral("cat"), scope.text().size(), WW));
    EXPECT_TRUE(scope.inRange(range));
    range.collapse(false);
    ASSERT_TRUE(range.findText(QStringLiteral("cat"), scope.text().size(), WW));  // within the count,
    EXPECT_FALSE(scope.inRange(range));                                           // but outside the selection

    // Replacing keeps the style of the first replaced character, is one undo step, and leaves the
    // range behind the new text, so a longer replacement is not found again. The scope that ended
    // with the replaced word ends with the new one.
    range = scope.duplicate();
    range.collapse(true);
    ASSERT_TRUE(range.findText(QStringLiteral("cat"), 0, WW));
    range.setText(QStringLiteral("cats"));
    EXPECT_EQ(eval(e.editor, QStringLiteral("document.querySelector('b').textContent")).toString(),
              QStringLiteral("catalog cats"));
    EXPECT_EQ(scope.text(), QStringLiteral("catalog cats"));
    EXPECT_TRUE(range.findText(QStringLiteral("cat"), 0, WW));
    EXPECT_EQ(range.text(), QStringLiteral("cat"));
    EXPECT_FALSE(scope.inRange(range));
    e.editor.execCommand(EditCmd::Undo);
    EXPECT_EQ(eval(e.editor, QStringLiteral("document.querySelector('b').textContent")).toString(),
              QStringLiteral("catalog cat"));

    // Replacing everything within the whole body, after the first match.
    ASSERT_TRUE(e.loadBody(QStringLiteral("<p>cat catalog</p><p>cat <i>cat</i></p>")));
    const HtmlTextRange body = HtmlTextRange::body(e.editor);
    range = HtmlTextRange::body(e.editor);
    range.collapse(true);
    ASSERT_TRUE(range.findText(QStringLiteral("cat"), 0, WW));
    range.setText(QStringLiteral("dog cat"));
    EXPECT_EQ(range.replaceAll(body, QStringLiteral("cat"), 0, WW, QStringLiteral("dog cat")), 2);
    EXPECT_EQ(e.editor.bodyText().simplified(), QStringLiteral("dog cat catalog dog cat dog cat"));
    EXPECT_EQ(eval(e.editor, QStringLiteral("document.querySelector('i').textContent")).toString(),
              QStringLiteral("dog cat"));
    // Each replacement is its own undo step.
    e.editor.execCommand(EditCmd::Undo);
    EXPECT_EQ(e.editor.bodyText().simplified(), QStringLiteral("dog cat catalog dog cat cat"));

    // A whole-body range keeps covering what is typed at the end.
    ASSERT_TRUE(e.loadBody(QStringLiteral("<p>one</p>")));
    const HtmlTextRange whole = HtmlTextRange::body(e.editor);
    e.editor.view()->setFocus();
    ASSERT_TRUE(EditorProbe::caretIn(e.editor, QStringLiteral("one"), 3));
    EditorProbe::type(e.editor, QStringLiteral(" two"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return e.editor.bodyText().contains(QStringLiteral("two")); }, 20000));
    EXPECT_EQ(whole.text().trimmed(), QStringLiteral("one two"));

    // Replacing is refused where the document cannot be edited.
    e.editor.setBrowseMode(true);
    HtmlTextRange fixed = HtmlTextRange::body(e.editor);
    fixed.collapse(true);
    ASSERT_TRUE(fixed.findText(QStringLiteral("two"), 0, 0));
    EXPECT_THROW(fixed.setText(QStringLiteral("three")), HtmlEditError);
    EXPECT_TRUE(e.editor.bodyText().contains(QStringLiteral("two")));
}

TEST(HtmlTextRange, WalkingTheTextAndDocumentChanges) {
    Editor e;
    ASSERT_TRUE(e.loadBody(QStringLiteral("<p>&gt; quoted line</p><p>first <b>seco</b>nd happy</p>")));
    const HtmlTextRange body = HtmlTextRange::body(e.editor);
    HtmlTextRange walker = HtmlTextRange::body(e.editor);
    walker.collapse(true);
    HtmlTextRange::TextAfter after = walker.textAfter(body);
    EXPECT_EQ(after.offset, 0);
    EXPECT_EQ(after.text, QStringLiteral("\n> quoted line\n\nfirst second happy\n"));

    // A word chosen by its offsets is selected whole, across formatting.
    const int second = after.text.indexOf(QStringLiteral("second"));
    ASSERT_TRUE(walker.setTextOffsets(second, second + 6, after.generation));
    EXPECT_EQ(walker.text(), QStringLiteral("second"));
    walker.collapse(false);
    after = walker.textAfter(body);
    EXPECT_EQ(after.linePrefix, QStringLiteral("first second"));
    EXPECT_EQ(after.text, QStringLiteral(" happy\n"));

    // Offsets read before a change are refused afterwards.
    e.editor.insertHtml(QStringLiteral("x"));
    EXPECT_FALSE(walker.setTextOffsets(0, 1, after.generation));

    // A caret grows to the word it stands in; a selection stays as it is.
    ASSERT_TRUE(EditorProbe::caretIn(e.editor, QStringLiteral("happy"), 2));
    HtmlTextRange word = HtmlTextRange::selection(e.editor);
    EXPECT_EQ(word.expandToWord(), QStringLiteral("happy"));
    EXPECT_EQ(word.text(), QStringLiteral("happy"));
    EXPECT_FALSE(word.screenRect().isEmpty());
    ASSERT_TRUE(EditorProbe::select(e.editor, QStringLiteral("uoted li")));
    EXPECT_EQ(HtmlTextRange::selection(e.editor).expandToWord(), QStringLiteral("uoted li"));

    // Ranges are released when their last copy goes.
    const int before = HtmlTextRange::liveCount(e.editor);
    {
        HtmlTextRange a = HtmlTextRange::body(e.editor);
        HtmlTextRange b = a;
        HtmlTextRange c = a.duplicate();
        EXPECT_EQ(HtmlTextRange::liveCount(e.editor), before + 2);
    }
    EXPECT_EQ(HtmlTextRange::liveCount(e.editor), before);

    // A range belongs to its document.
    ASSERT_TRUE(e.loadBody(QStringLiteral("<p>new</p>")));
    EXPECT_THROW(walker.text(), HtmlEditError);
    EXPECT_THROW(walker.duplicate(), HtmlEditError);
}
