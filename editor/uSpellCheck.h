#pragma once
// A spelling check of the message body, or of the selection when text is selected: it walks the
// text word by word, stopping at each word the dictionary does not know (and at a word written
// twice), and changes, ignores or learns it as the user says. Changes are typed into the document
// (one undo step each). The caret goes back to where it was when the check ends.
#include "HtmlTextRange.h"
#include "SpellWords.h"

#include <QHash>
#include <QStringList>

class HtmlEditor;
class SpellChecker;

class TSpellCheck {
public:
    TSpellCheck(HtmlEditor& editor, SpellChecker& checker, const SpellOptions& options);

    // Takes the scope; raises HtmlEditError when the document cannot give its ranges.
    void Start();
    bool InSelection() const { return m_inSelection; }
    // Goes to the next word to report and selects it; false at the end of the scope.
    bool Next();

    // The word reported, and whether it is a repetition rather than unknown.
    QString Word() const { return m_word; }
    bool Repeated() const { return m_repeated; }
    QStringList Suggestions() const;

    // What the user decides; each goes on with Next().
    bool Ignore();
    bool IgnoreAll();
    bool Change(const QString& text);
    bool ChangeAll(const QString& text);
    bool Add();
    // Puts the caret or selection back where it was before the check.
    void Finish();

private:
    bool report(const HtmlTextRange::TextAfter& after, const SpellWord& word);

    HtmlEditor& m_editor;
    SpellChecker& m_checker;
    SpellOptions m_options;
    HtmlTextRange m_scope;
    HtmlTextRange m_walker;  // the reported word, or where the check goes on
    HtmlTextRange m_before;  // the user's selection before the check
    bool m_inSelection = false;
    QString m_word;
    bool m_repeated = false;
    QHash<QString, QString> m_changeAll;
};
