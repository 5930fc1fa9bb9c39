#pragma once
// What a page that shows mail (the preview, the editor) hands to the web engine is bounded. A
// renderer lays out a page in time that grows with its size and, past a few hundred open
// elements, far faster than its size: a small mail of a few thousand unclosed tables keeps it
// busy for minutes, and a page of formatting elements that each new paragraph makes again builds
// millions of elements from a megabyte. A body beyond these bounds is shown as its text, under a
// line that says why.
#include <QString>
#include <QStringView>

class EmailObject;

namespace PreviewLimits {

// Elements open at once; mail written by people and their programs stays far below.
constexpr int kMaxNestingDepth = 200;
// Elements the HTML makes; a long newsletter makes some thousands, two megabytes of table rows
// a few hundred thousand.
constexpr qsizetype kMaxElements = 200000;
// Characters of HTML handed over as it is.
constexpr qsizetype kMaxHtmlChars = 2 * 1024 * 1024;
// Characters of text on a page of text; a longer text is cut there.
constexpr qsizetype kMaxTextChars = 1024 * 1024;

// The elements a browser builds from an HTML text, as the HTML standard's tokenizer and tree
// builder build them.
struct TreeSize {
    int depth = 0;           // the deepest nesting (html, head and body count for nothing)
    qsizetype elements = 0;  // every element, those the builder adds or makes again included
};
// Building stops once the tree is beyond a bound; a figure past its bound then only says so.
TreeSize MeasureTree(QStringView html);

// Whether an HTML body may go to the web engine as it is.
bool HtmlFits(const QString& html);
// Whether a plain-text body may go to the web engine whole.
bool TextFits(const QString& text);

// The page shown in place of a body beyond the bounds: the line that says so, then `text` (cut
// at kMaxTextChars), escaped and wrapped, and a line saying so when not all of the text is shown
// (`whole` false: `text` is already only a part).
QString TextPage(const QString& text, bool whole = true);

// The line at the top of that page.
QString TooComplexLine();

// Writes `email` as the web archive `path`; a body beyond the bounds becomes the page of its text
// (the plain-text body when the message has one). Whether it did. Raises the mail component's
// errors.
bool SaveMht(const EmailObject& email, const QString& path);

}  // namespace PreviewLimits
