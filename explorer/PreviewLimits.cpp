/*
 * Measures how deep a browser would nest an HTML body, decides whether a body stays within the
 * preview's bounds, and builds the text page shown in its place. NestingDepth scans tags without a
 * parser and skips comments, markup such as doctypes, and raw-text content. OpenElements keeps the
 * stack of open names, and OpenImplied applies the ends and table parts a browser adds before each
 * start tag. The name sets are static and built on first use.
 */
#include "PreviewLimits.h"

#include <QSet>
#include <algorithm>
#include <vector>

namespace {

using Names = QSet<QString>;

// Elements with no content and no end tag: each counts one level for itself and is never pushed.
const Names& VoidElements() {
    static const Names names{"area",  "base",  "basefont", "bgsound", "br",   "col",  "embed", "frame", "hr", "image",
                             "img",   "input", "keygen",   "link",    "meta", "param", "source", "track", "wbr"};
    return names;
}

// Elements whose content is text up to their own end tag.
const Names& RawTextElements() {
    static const Names names{"script", "style", "textarea", "title", "xmp", "iframe", "noembed", "noframes"};
    return names;
}

// Start tags that end an open paragraph.
const Names& ParagraphClosers() {
    static const Names names{"address", "article", "aside",  "blockquote", "center", "details", "dialog", "dir",  "div",
                             "dl",      "fieldset", "figcaption", "figure", "footer", "form",  "h1",     "h2",   "h3",
                             "h4",      "h5",      "h6",     "header",     "hgroup", "hr",      "li",     "dd",   "dt",
                             "main",    "menu",    "nav",    "ol",         "p",      "pre",     "listing", "section",
                             "summary", "table",   "ul"};
    return names;
}

// Elements an implied end never reaches past.
const Names& ScopeLimits() {
    static const Names names{"applet", "button", "caption", "marquee", "object", "table", "td", "th", "template"};
    return names;
}

// Start tags that leave svg and math content for HTML again.
const Names& ForeignBreakouts() {
    static const Names names{"b",   "big", "blockquote", "body", "br",   "center", "code",   "dd",     "div",    "dl",
                             "dt",  "em",  "embed",      "h1",   "h2",   "h3",     "h4",     "h5",     "h6",     "head",
                             "hr",  "i",   "img",        "li",   "listing", "menu", "meta",  "nobr",   "ol",     "p",
                             "pre", "ruby", "s",         "small", "span", "strong", "strike", "sub",   "sup",    "table",
                             "tt",  "u",   "ul",         "var"};
    return names;
}

// Where these are open, "/>" ends an element, and a tag from ForeignBreakouts closes them.
const Names& ForeignRoots() {
    static const Names names{"svg", "math"};
    return names;
}

const Names& Headings() {
    static const Names names{"h1", "h2", "h3", "h4", "h5", "h6"};
    return names;
}

// The open elements, innermost last, as far as the depth matters.
class OpenElements {
public:
    int size() const { return int(m_names.size()); }
    const QString& top() const { return m_names.back(); }
    bool empty() const { return m_names.empty(); }
    void push(const QString& name) { m_names.push_back(name); }

    // Closes the innermost open element named in `targets`, with everything inside it, unless
    // one of `limits` is reached first; whether one was closed.
    bool closeInnermost(const Names& targets, const Names& limits) {
        return closeInnermostWhere([&](const QString& n) { return targets.contains(n); }, limits);
    }
    bool closeInnermost(const QString& target, const Names& limits) {
        return closeInnermostWhere([&](const QString& n) { return n == target; }, limits);
    }
    template <typename Target>
    bool closeInnermostWhere(Target isTarget, const Names& limits) {
        // Walks outwards and tests the target before the limit, so an element that is both, such
        // as table, is still closed; e.g. closing "p" in [div, p, b] leaves [div].
        for (int i = size() - 1; i >= 0; --i) {
            if (isTarget(m_names[i])) {
                m_names.resize(i);
                return true;
            }
            if (limits.contains(m_names[i]))
                return false;
        }
        return false;
    }
    bool containsAny(const Names& names) const {
        return std::any_of(m_names.begin(), m_names.end(), [&](const QString& n) { return names.contains(n); });
    }

private:
    std::vector<QString> m_names;
};

bool IsAsciiLetter(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

bool Is(const QString& name, const char* what) { return name == QLatin1String(what); }

// The ends a browser implies before it opens `name`, and the table parts it adds.
void OpenImplied(OpenElements& open, const QString& name) {
    static const Names tableSections{"tbody", "thead", "tfoot"};
    static const Names tableOnly{"table"};
    static const Names cells{"td", "th"};
    static const Names definitions{"dd", "dt"};
    static const Names tableParts{"table", "tbody", "thead", "tfoot"};
    static const Names rowParts{"table", "tbody", "thead", "tfoot", "tr"};
    // A new li stops at an enclosing list, so in "<ul><li><ul><li>" the inner li leaves the outer
    // one open and the depth reaches 4.
    static const Names listLimits = ScopeLimits() + Names{"ul", "ol"};
    static const Names definitionLimits = ScopeLimits() + Names{"dl"};
    static const Names buttonLimits = ScopeLimits() - Names{"button"};
    static const Names none;
    static const QString p = QStringLiteral("p"), li = QStringLiteral("li"), option = QStringLiteral("option"),
                         tr = QStringLiteral("tr");
    // A block start first ends an open paragraph, so "<p><div>" puts div beside the p, not inside
    // it.
    if (ParagraphClosers().contains(name))
        open.closeInnermost(p, ScopeLimits());
    if (Is(name, "li"))
        open.closeInnermost(li, listLimits);
    else if (Is(name, "dd") || Is(name, "dt"))
        open.closeInnermost(definitions, definitionLimits);
    else if (Headings().contains(name) && !open.empty() && Headings().contains(open.top()))
        open.closeInnermost(Headings(), none);
    else if (Is(name, "a") || Is(name, "nobr"))
        open.closeInnermost(name, ScopeLimits());
    else if (Is(name, "button"))
        open.closeInnermost(name, buttonLimits);
    else if ((Is(name, "option") || Is(name, "optgroup")) && !open.empty() && Is(open.top(), "option"))
        open.closeInnermost(option, none);
    else if (tableSections.contains(name))
        open.closeInnermost(tableSections, tableOnly);
    else if (Is(name, "tr")) {
        // A new row closes the open row but not past its table or section; a row directly in a
        // table gets a tbody, so "<table><tr>" has depth 3.
        open.closeInnermost(tr, tableParts);
        if (!open.empty() && Is(open.top(), "table"))
            open.push(QStringLiteral("tbody"));
    } else if (Is(name, "td") || Is(name, "th")) {
        // A cell closes the open cell but stops at its row; then the missing tbody and tr are
        // added, so "<table><td>" gives table, tbody, tr, td: depth 4.
        open.closeInnermost(cells, rowParts);
        if (!open.empty() && Is(open.top(), "table"))
            open.push(QStringLiteral("tbody"));
        if (!open.empty() && tableSections.contains(open.top()))
            open.push(QStringLiteral("tr"));
    }
}

}  // namespace

namespace PreviewLimits {

int NestingDepth(QStringView html, int limit) {
    OpenElements open;
    int deepest = 0;
    const qsizetype n = html.size();
    // Like indexOf, but an absent match gives n, which ends the scan.
    auto find = [&](QStringView what, qsizetype from) {
        const qsizetype at = html.indexOf(what, from, Qt::CaseInsensitive);
        return at < 0 ? n : at;
    };
    qsizetype i = 0;
    while (i < n) {
        i = html.indexOf(u'<', i);
        if (i < 0 || i + 1 >= n)
            break;
        const QChar next = html[i + 1];
        if (html.sliced(i).startsWith(u"<!--")) {
            // An unclosed comment runs to the end: i becomes n + 3 and the loop stops.
            i = find(u"-->", i + 4) + 3;
            continue;
        }
        const bool end = next == u'/';
        if (!IsAsciiLetter(end ? (i + 2 < n ? html[i + 2] : QChar()) : next)) {
            // "<!...>", "<?...>" and an end tag not starting with a letter are skipped to their
            // ">"; a lone "<", as in "a < b", is text, so the scan moves one character on.
            i = (next == u'!' || next == u'?' || end) ? find(u">", i) + 1 : i + 1;
            continue;
        }
        // The name, then the attributes up to the ">" that is not inside a quoted value.
        qsizetype j = i + (end ? 2 : 1);
        const qsizetype nameStart = j;
        while (j < n && !html[j].isSpace() && html[j] != u'/' && html[j] != u'>')
            ++j;
        const QString name = html.mid(nameStart, j - nameStart).toString().toLower();
        bool selfClosing = false;
        while (j < n && html[j] != u'>') {
            if (html[j] == u'=') {
                ++j;
                while (j < n && html[j].isSpace())
                    ++j;
                if (j < n && (html[j] == u'"' || html[j] == u'\'')) {
                    // A quoted value is jumped whole, so a ">" inside it does not end the tag; an
                    // unclosed quote makes the tag run to the end of the input.
                    const qsizetype close = html.indexOf(html[j], j + 1);
                    j = close < 0 ? n : close + 1;
                    continue;
                }
            }
            // Only the character just before ">" decides, so "<path d=x/>" and "<br/>" are
            // self-closing and "<a / href=x>" is not.
            selfClosing = html[j] == u'/';
            ++j;
        }
        // When the tag has no ">", j is n and i passes the end, which ends the loop.
        i = j + 1;
        if (Is(name, "html") || Is(name, "head") || Is(name, "body"))
            continue;
        if (end) {
            static const Names none;
            // An end tag closes the innermost element of its name, with everything inside it, past
            // any limit; one with no open match changes nothing.
            open.closeInnermost(name, none);
            continue;
        }
        // Inside svg and math "/>" closes an element; an HTML tag ends them.
        bool foreign = open.containsAny(ForeignRoots());
        if (foreign && ForeignBreakouts().contains(name)) {
            static const Names none;
            // Each pass closes the innermost svg or math with all inside it, until none is open.
            while (open.closeInnermost(ForeignRoots(), none)) {
            }
            foreign = false;
        }
        if (Is(name, "plaintext"))
            return std::max(deepest, open.size() + 1);  // the rest is text
        if (VoidElements().contains(name) || (selfClosing && foreign)) {
            deepest = std::max(deepest, open.size() + 1);
            continue;
        }
        if (RawTextElements().contains(name)) {
            deepest = std::max(deepest, open.size() + 1);
            // The content runs to the first "</name", matched case-insensitively; with none, the
            // rest of the input is content.
            const qsizetype close = find(QString(QStringLiteral("</") + name), i);
            i = close >= n ? n : find(u">", close) + 1;
            continue;
        }
        OpenImplied(open, name);
        open.push(name);
        deepest = std::max(deepest, open.size());
        // Callers only compare the result with the limit, so the scan stops once the limit is
        // passed, e.g. returning 201 for the default 200.
        if (deepest > limit)
            return deepest;
    }
    return deepest;
}

// The size test comes first, so a body over kMaxHtmlChars is never scanned.
bool HtmlFits(const QString& html) { return html.size() <= kMaxHtmlChars && NestingDepth(html) <= kMaxNestingDepth; }

bool TextFits(const QString& text) { return text.size() <= kMaxTextChars; }

QString TooComplexLine() { return QStringLiteral("This message is too complex to show as it was written. Its text follows."); }

QString TextPage(const QString& text, bool whole) {
    // The closing note is added when the caller passed only a part or the text is longer than
    // kMaxTextChars.
    const bool cut = !whole || !TextFits(text);
    QString page = QStringLiteral(
                       "<html><head><meta charset=\"utf-8\"></head><body>"
                       "<p style=\"font-family: sans-serif; font-weight: bold; border-bottom: 1px solid gray; "
                       "padding-bottom: 4px\">%1</p><pre style=\"white-space: pre-wrap\">")
                       .arg(TooComplexLine().toHtmlEscaped());
    // The text is cut before escaping, so the page can hold more than kMaxTextChars characters; a
    // text made only of "<" grows fourfold.
    page += (TextFits(text) ? text : text.left(kMaxTextChars)).toHtmlEscaped();
    page += QStringLiteral("</pre>");
    if (cut)
        page += QStringLiteral("<p style=\"font-family: sans-serif; font-style: italic\">The rest of the text is not shown here.</p>");
    page += QStringLiteral("</body></html>");
    return page;
}

}  // namespace PreviewLimits
