#pragma once
// What the preview hands to the web engine is bounded. A renderer lays out a page in time that
// grows with its size and, past a few hundred open elements, far faster than its size: a small
// mail of a few thousand unclosed tables keeps it busy for minutes. A body beyond these bounds is
// shown as its text, under a line that says why.
#include <QString>
#include <QStringView>

namespace PreviewLimits {

// Elements open at once; mail written by people and their programs stays far below.
constexpr int kMaxNestingDepth = 200;
// Characters of HTML handed over as it is.
constexpr qsizetype kMaxHtmlChars = 2 * 1024 * 1024;
// Characters of text on a page of text; a longer text is cut there.
constexpr qsizetype kMaxTextChars = 1024 * 1024;

// The deepest nesting of elements in `html` as a browser builds its tree (void elements, the
// ends that paragraphs, list items and table cells imply, comments and the text of script and
// style count for nothing). Counting stops once it exceeds `limit`.
int NestingDepth(QStringView html, int limit = kMaxNestingDepth);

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

}  // namespace PreviewLimits
