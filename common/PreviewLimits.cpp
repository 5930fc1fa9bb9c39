/*
 * Checks a mail body against the preview bounds and builds the plain page that replaces a body
 * beyond them. HtmlFits tests the cheap character count before running MeasureTree. TextPage
 * escapes and wraps the text. SaveMht chooses between writing the message as it is and writing a
 * new message that holds only that page.
 */
#include "PreviewLimits.h"

#include "EmailObject.h"
#include "MailComponent.h"
#include "uGeneralUtils.h"

namespace PreviewLimits {

bool HtmlFits(const QString& html) {
    if (html.size() > kMaxHtmlChars)
        return false;
    const TreeSize tree = MeasureTree(html);
    return tree.depth <= kMaxNestingDepth && tree.elements <= kMaxElements;
}

bool TextFits(const QString& text) { return text.size() <= kMaxTextChars; }

QString TooComplexLine() { return QStringLiteral("This message is too complex to show as it was written. Its text follows."); }

QString TextPage(const QString& text, bool whole) {
    // The closing note appears when the caller passed only a part of the text, or when this text
    // is longer than kMaxTextChars.
    const bool cut = !whole || !TextFits(text);
    QString page = QStringLiteral(
                       "<html><head><meta charset=\"utf-8\"></head><body>"
                       "<p style=\"font-family: sans-serif; font-weight: bold; border-bottom: 1px solid gray; "
                       "padding-bottom: 4px\">%1</p><pre style=\"white-space: pre-wrap\">")
                       .arg(TooComplexLine().toHtmlEscaped());
    page += (TextFits(text) ? text : text.left(kMaxTextChars)).toHtmlEscaped();
    page += QStringLiteral("</pre>");
    if (cut)
        page += QStringLiteral("<p style=\"font-family: sans-serif; font-style: italic\">The rest of the text is not shown here.</p>");
    page += QStringLiteral("</body></html>");
    return page;
}

bool SaveMht(const EmailObject& email, const QString& path) {
    const bool html = email.hasHtmlBody();
    const QString body = html ? email.htmlBody() : email.plainTextBody();
    if (html ? HtmlFits(body) : TextFits(body)) {
        email.saveMht(path);
        // False means the message was written unchanged; true means the text page was written in
        // its place.
        return false;
    }
    QString text;
    bool whole = true;
    // The text comes from the plain body when the message is plain text or has a plain
    // alternative; otherwise the HTML is converted.
    if (!html || email.hasPlainTextBody()) {
        text = html ? email.plainTextBody() : body;
    } else {
        // Only as much markup as can give a page of text is read.
        whole = body.size() <= kMaxHtmlChars;
        text = HtmlToText(whole ? body : body.left(kMaxHtmlChars));
    }
    std::unique_ptr<EmailObject> page = NewEmail();
    page->setHtmlBody(TextPage(text, whole));
    page->saveMht(path);
    return true;
}

}  // namespace PreviewLimits
