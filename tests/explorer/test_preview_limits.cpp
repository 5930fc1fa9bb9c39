// The bounds of what the preview hands to the web engine: the nesting a browser would build from
// real mail stays far below the bound, the nesting that keeps a renderer busy for minutes is
// caught, and the page shown instead holds the text, escaped.
#include "PreviewLimits.h"

#include <gtest/gtest.h>

using namespace PreviewLimits;

// Each row gives the depth NestingDepth must report for markup a browser would build. Closes a
// browser implies (a new p, li, td or dt ending the open one), void and self-closing tags,
// comments, script and style text, and markup inside quoted attribute values add no level. Tables
// count four levels per repeat, since a tbody comes between table and tr. So the newsletter row's
// 12 repeats give 48, and div, p, span and b bring it to 52.
TEST(PreviewLimits, NestingDepthCountsWhatABrowserNests) {
    struct Case {
        const char* what;
        QString html;
        // For rows marked -1 the loop checks only that the depth passes kMaxNestingDepth, not an
        // exact count.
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
        {"5,000 unclosed tables", QString("<table><tr><td>").repeated(5000), -1},
        {"tables opened through svg's self-closing tags", "<svg>" + QString("<table/><tr/><td/>").repeated(100), -1},
        {"unclosed font elements", QString("<font color=red>").repeated(250), -1},
        {"balanced divs nested 250 deep", QString("<div>").repeated(250) + QString("</div>").repeated(250), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int depth = NestingDepth(c.html);
        if (c.depth < 0)
            EXPECT_GT(depth, kMaxNestingDepth);
        else
            EXPECT_EQ(depth, c.depth);
        // HtmlFits is expected true exactly for the rows with a depth given, so every input here
        // must also stay within the size bound or this check fails for the wrong reason.
        EXPECT_EQ(HtmlFits(c.html), c.depth >= 0);
    }
}

TEST(PreviewLimits, SizeBoundsAndTheTextPage) {
    // kMaxHtmlChars / 8 copies of an 8-character paragraph come to at most kMaxHtmlChars
    // characters and at least kMaxHtmlChars - 7. One more paragraph always goes past the bound, so
    // the pair pins it at the character count.
    const QString flat = QString("<p>x</p>").repeated(kMaxHtmlChars / 8);
    EXPECT_TRUE(HtmlFits(flat));
    EXPECT_FALSE(HtmlFits(flat + "<p>x</p>"));
    EXPECT_TRUE(TextFits(QString(kMaxTextChars, 'x')));
    EXPECT_FALSE(TextFits(QString(kMaxTextChars + 1, 'x')));

    // <, & and a script tag each become entities while the newline stays as it is; a text this
    // short carries no cut notice.
    const QString page = TextPage("1 < 2 & <script>alert(1)</script>\nsecond line");
    EXPECT_TRUE(page.contains(TooComplexLine()));
    EXPECT_TRUE(page.contains("1 &lt; 2 &amp; &lt;script&gt;alert(1)&lt;/script&gt;\nsecond line"));
    EXPECT_FALSE(page.contains("<script>"));
    EXPECT_FALSE(page.contains("not shown"));

    // Four characters past kMaxTextChars are cut away with the tail and replaced by the notice.
    const QString cut = TextPage(QString(kMaxTextChars, 'a') + "TAIL");
    EXPECT_FALSE(cut.contains("TAIL"));
    EXPECT_TRUE(cut.contains("The rest of the text is not shown here."));
    // With false as the second argument the notice appears even though "part" fits the bound.
    EXPECT_TRUE(TextPage("part", false).contains("The rest of the text is not shown here."));
}
