#pragma once
// A text range of the document in an HtmlEditor: a stretch of the body's text that follows the
// edits made meanwhile, used to find, select and replace text and to walk it word by word.
// Copies share one range (as interface pointers do); duplicate() makes a new one. A range
// belongs to the document it was made on: once another document is loaded, every use raises
// HtmlEditError.
//
// Searching sees the text as it is shown: white space runs count once, and every line break,
// picture and paragraph or cell boundary is one line break ("\n"), so no match runs from one
// paragraph into the next.
#include <QRect>
#include <QString>
#include <QVariant>
#include <memory>

class HtmlEditor;

class HtmlTextRange {
public:
    // Flags of findText.
    enum FindFlag { WholeWord = 2, MatchCase = 4 };

    HtmlTextRange() = default;
    bool isNull() const { return !m_handle; }

    // The whole body; it keeps covering the whole body until it is moved.
    static HtmlTextRange body(HtmlEditor& editor);
    // The user's selection, or the caret at the start of the body when there is none. `hasText`
    // says whether the selection holds text.
    static HtmlTextRange selection(HtmlEditor& editor, bool* hasText = nullptr);

    HtmlTextRange duplicate() const;
    void collapse(bool toStart);
    // The start goes to the beginning of the body.
    void moveStartToBodyStart();
    // Searches from the range's start for the first match that ends within `count` characters
    // (no limit when count <= 0). A match moves the range onto it; otherwise nothing changes.
    // Whole word: no letter, digit or "_" touches the match. Without MatchCase both sides are
    // compared upper-cased one code point at a time. An empty text finds nothing.
    bool findText(const QString& text, int count, int flags);
    // Whether `inner` lies within this range.
    bool inRange(const HtmlTextRange& inner) const;
    void select();
    void scrollIntoView(bool toStart = true);
    QString text() const;
    // Replaces the range's text as typing would (one undo step, the style of the first replaced
    // character); the range ends collapsed behind the new text. An empty text deletes.
    void setText(const QString& text);
    // From this range on, replaces every further match inside `scope`; returns how many.
    int replaceAll(const HtmlTextRange& scope, const QString& text, int count, int flags, const QString& replacement);

    // ---- walking the text (spelling)
    struct TextAfter {
        QString linePrefix;  // the line's text before the range's end
        QString text;        // from the range's end to the end of the scope
        int offset = 0;      // where `text` begins in the document's text
        int generation = 0;  // the document's state when read
    };
    TextAfter textAfter(const HtmlTextRange& scope) const;
    // Moves the range onto document text offsets read with textAfter; false (and nothing moved)
    // when the document has changed since.
    bool setTextOffsets(int start, int end, int generation);
    // A caret grows to the word it touches; a range stays. Returns the range's text.
    QString expandToWord();
    // The range's box in global screen coordinates (empty when it has none).
    QRect screenRect() const;

    // How many ranges the document holds (tests check that none are left behind).
    static int liveCount(HtmlEditor& editor);
    // The script that gives the page the suite's own upper-case mapping.
    static QString caseMappingScript();

private:
    struct Handle;
    explicit HtmlTextRange(std::shared_ptr<Handle> handle) : m_handle(std::move(handle)) {}
    static HtmlTextRange adopt(HtmlEditor& editor, int id);
    HtmlEditor& editor() const;
    QVariant call(const QString& function, const QVariantList& args = {}) const;

    std::shared_ptr<Handle> m_handle;
};
