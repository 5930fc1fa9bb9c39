/*
 * Pins what HtmlToText gives for a table of HTML inputs. Each row runs as its own parameterized
 * case named after the row. A second test then checks the pieces StripHtmlTags, DecodeHtmlEntities
 * and HtmlEntityChar on their own.
 */
#include "QtPrinters.h"
#include "uGeneralUtils.h"

#include <gtest/gtest.h>

namespace {
// name is the case name, html is the input and text is the pinned output, both as null-terminated
// UTF-16 literals.
struct Row {
    const char* name;
    const char16_t* html;
    const char16_t* text;
};
// Lets gtest print a failing row by its name instead of its raw bytes.
void PrintTo(const Row& r, std::ostream* os) { *os << r.name; }

// Real-world shapes: what each gives is pinned, quirks of the line-by-line rule included.
const Row rows[] = {
    {"paragraph_with_amp", u"<p>Tom &amp; Jerry</p>", u"Tom & Jerry\r\n"},
    {"less_than", u"1 &lt; 2", u"1 < 2\r\n"},
    {"br_only_line", u"<br>", u""},
    {"entity_never_closes", u"AT&T rocks", u"AT\r\n"},
    {"nbsp_line_stays", u"&nbsp;", u" \r\n"},
    {"upper_case_entity", u"a &GT; b", u"a   b\r\n"},
    {"numeric_entity", u"caf&#233;", u"caf \r\n"},
    {"quot_and_gt", u"say &quot;hi&quot; &gt;", u"say \"hi\" >\r\n"},
    {"gt_outside_tag_stays", u"a > b", u"a > b\r\n"},
    {"open_tag_cuts_rest", u"keep <a href=", u"keep \r\n"},
    {"all_tags", u"<html><body>\r\n<div></div>\r\n</body></html>", u""},
    {"plain_lines_blank_removed", u"one\r\n\r\n  two  \n\rthree\r", u"one\r\n  two  \r\nthree\r\n"},
    {"blanks_inside_kept", u"<td>a</td>   <td>b</td>", u"a   b\r\n"},
    {"tag_split_over_lines", u"<a\r\nhref=\"x\">link</a>", u"href=\"x\">link\r\n"},
    {"block_elements", u"<div>first</div><div>second</div>\r\n<ul><li>item</li></ul>",
     u"firstsecond\r\nitem\r\n"},
    {"script_text_stays", u"<script>\r\nvar a = 1;\r\n</script>", u"var a = 1;\r\n"},
    {"style_text_stays", u"<style>p { color: red; }</style>", u"p { color: red; }\r\n"},
    {"comment_dropped_on_one_line", u"<!-- note -->text", u"text\r\n"},
    {"control_only_line_dropped", u"<b>\t\x01</b>", u""},
    {"nbsp_character_is_text", u"<p>\u00a0</p>", u"\u00a0\r\n"},
    {"second_amp_restarts", u"a &x &amp; b", u"a & b\r\n"},
    {"non_ascii", u"<p>Grüße &amp; ß</p>", u"Grüße & ß\r\n"},
};
}  // namespace

class HtmlToTextRows : public ::testing::TestWithParam<Row> {};

TEST_P(HtmlToTextRows, GivesPinnedText) {
    const Row& r = GetParam();
    EXPECT_EQ(HtmlToText(QString::fromUtf16(r.html)), QString::fromUtf16(r.text));
}

// The name generator uses each row's name, so the names must be unique and use only letters,
// digits and underscores, as gtest requires.
INSTANTIATE_TEST_SUITE_P(Html, HtmlToTextRows, ::testing::ValuesIn(rows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HtmlToText, PiecesBehaveOnTheirOwn) {
    EXPECT_EQ(StripHtmlTags("x</b> y <i>z"), "x y z");
    // An entity that never closes drops the rest of the line, as in the row entity_never_closes.
    EXPECT_EQ(DecodeHtmlEntities("a&b"), "a");
    EXPECT_EQ(HtmlEntityChar("&amp;"), QChar(u'&'));
    // Entity names are case-sensitive, and an unknown one becomes a space, as in
    // upper_case_entity.
    EXPECT_EQ(HtmlEntityChar("&Amp;"), QChar(u' '));
    // A null string gives a null string.
    EXPECT_EQ(HtmlToText(QString()), QString());
}
