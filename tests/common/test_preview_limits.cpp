// The bounds of what pages that show mail hand to the web engine: the tree a browser would build
// from real mail stays far below the bounds, the nesting and the number of elements that keep a
// renderer busy for minutes are caught however the HTML hides them, and the page shown instead
// holds the text, escaped.
#include "PreviewLimits.h"

#include <gtest/gtest.h>

using namespace PreviewLimits;

namespace {

const QString kTables = QString("<table><tr><td>").repeated(5000);

// 190 formatting elements left open in a paragraph; every later paragraph makes them all again
// (1.6 MB that builds 38 million elements).
QString FormattingMadeAgain() {
    QString html = "<p>";
    for (int i = 0; i < 190; ++i)
        html += QString("<b class=f%1>").arg(i);
    return html + "x" + QString("<p>x</p>").repeated(200000);
}

}  // namespace

TEST(PreviewLimits, TheTreeIsMeasuredAsABrowserBuildsIt) {
    struct Case {
        const char* what;
        QString html;
        int depth;  // -1: beyond the bound
    };
    const Case cases[] = {
        {"unclosed paragraphs", "<div>" + QString("<p>text").repeated(300) + "</div>", 2},
        {"unclosed list items", "<ul>" + QString("<li>item").repeated(300) + "</ul>", 2},
        {"unclosed rows and cells", "<table>" + QString("<tr><td>a<td>b").repeated(300) + "</table>", 4},
        {"unclosed definitions", "<dl>" + QString("<dt>term<dd>text").repeated(300) + "</dl>", 2},
        {"unclosed links", QString("<a href='x'>link").repeated(300), 1},
        {"void elements", QString("<br><img src='x'><hr><input>").repeated(300), 1},
        {"closed siblings", QString("<div><span>x</span></div>").repeated(300), 2},
        {"comments and script text", "<!--" + QString("<div>").repeated(300) + "--><script>" + QString("<div>").repeated(300) +
                                         "</script><style>" + QString("<div>").repeated(300) + "</style>",
         1},
        {"markup inside quoted attribute values", "<p title=\"<div><div>\" class='>'>" + QString("<b>x</b>").repeated(300), 2},
        {"self-closing svg parts", "<svg>" + QString("<g/><path d='M0 0'/>").repeated(300) + "</svg>", 2},
        {"a nested newsletter layout", QString("<table><tr><td>").repeated(12) + "<div><p><span><b>x", 52},
        {"5,000 unclosed tables", kTables, -1},
        {"tables opened through svg's self-closing tags", "<svg>" + QString("<table/><tr/><td/>").repeated(100), -1},
        {"unclosed font elements", QString("<font color=red>").repeated(250), -1},
        {"balanced divs nested 250 deep", QString("<div>").repeated(250) + QString("</div>").repeated(250), -1},
        // Each of these hid the tables from a count that read HTML its own way.
        {"tables after a comment that closes at once", "<p>a<!-->" + kTables + "-->", -1},
        {"tables after a comment of one dash that closes at once", "<p>a<!--->" + kTables + "-->", -1},
        {"tables after \"=\" where an attribute name starts", "<p =\">" + kTables + "\">", -1},
        {"tables in a style element inside svg", "<svg><style>" + kTables + "</style></svg>", -1},
        {"tables in a style element inside math", "<math><style>" + kTables + "</style></math>", -1},
        {"tables in noscript, markup where script does not run", "<noscript>" + kTables + "</noscript>", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int depth = MeasureTree(c.html).depth;
        if (c.depth < 0)
            EXPECT_GT(depth, kMaxNestingDepth);
        else
            EXPECT_EQ(depth, c.depth);
        EXPECT_EQ(HtmlFits(c.html), c.depth >= 0);
    }
}

TEST(PreviewLimits, ElementsTheHtmlMakesAreCountedAndBounded) {
    EXPECT_EQ(MeasureTree(u"<p>one<p>two<table><tr><td>cell</table>").elements, 9);  // html head body p p table tbody tr td
    // Formatting elements left open are made again in each paragraph: counted as made.
    EXPECT_EQ(MeasureTree(u"<p><b><i>x<p>y<p>z").elements, 3 + 3 * 3);

    const QString made = FormattingMadeAgain();
    ASSERT_LE(made.size(), kMaxHtmlChars);
    const TreeSize tree = MeasureTree(made);
    EXPECT_LE(tree.depth, kMaxNestingDepth);  // no deeper than the formatting elements themselves
    EXPECT_GT(tree.elements, kMaxElements);
    EXPECT_FALSE(HtmlFits(made));

    // A long page of plain paragraphs stays within the bound.
    const QString report = QString("<p>Line of the long report with <b>bold</b> words.</p>\n").repeated(20000);
    EXPECT_EQ(MeasureTree(report).elements, 3 + 2 * 20000);
    EXPECT_TRUE(HtmlFits(report));
}

TEST(PreviewLimits, SizeBoundsAndTheTextPage) {
    const QString flat = QString("<p>x</p>").repeated(kMaxHtmlChars / 8);
    EXPECT_FALSE(HtmlFits(flat + "<p>x</p>"));
    const QString words = QString("<p>a long line of plain words for the size bound</p>").repeated(kMaxHtmlChars / 52);
    ASSERT_LE(words.size(), kMaxHtmlChars);
    EXPECT_TRUE(HtmlFits(words));
    EXPECT_FALSE(HtmlFits(words + QString(kMaxHtmlChars, 'x')));
    EXPECT_TRUE(TextFits(QString(kMaxTextChars, 'x')));
    EXPECT_FALSE(TextFits(QString(kMaxTextChars + 1, 'x')));

    const QString page = TextPage("1 < 2 & <script>alert(1)</script>\nsecond line");
    EXPECT_TRUE(page.contains(TooComplexLine()));
    EXPECT_TRUE(page.contains("1 &lt; 2 &amp; &lt;script&gt;alert(1)&lt;/script&gt;\nsecond line"));
    EXPECT_FALSE(page.contains("<script>"));
    EXPECT_FALSE(page.contains("not shown"));

    const QString cut = TextPage(QString(kMaxTextChars, 'a') + "TAIL");
    EXPECT_FALSE(cut.contains("TAIL"));
    EXPECT_TRUE(cut.contains("The rest of the text is not shown here."));
    EXPECT_TRUE(TextPage("part", false).contains("The rest of the text is not shown here."));
}
