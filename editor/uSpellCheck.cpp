/*
 * Runs a spelling pass with three text ranges: the scope (the selection or the whole body), the
 * walker (the reported word, or the point to resume from) and the user's selection before the
 * check. Start must run before Next. Every user decision first moves or edits the walker and then
 * calls Next. Next reads the text after the walker, splits it with SpellWords and stops at the
 * first repetition or unknown word. "Change all" pairs are applied without asking as they turn up.
 * Finish restores the selection and empties the ranges.
 */
#include "uSpellCheck.h"

#include "HtmlEditor.h"
#include "SpellChecker.h"
#include "core/MessageBox.h"
#include "core/NuvixError.h"

TSpellCheck::TSpellCheck(HtmlEditor& editor, SpellChecker& checker, const SpellOptions& options)
    : m_editor(editor), m_checker(checker), m_options(options) {}

void TSpellCheck::Start() {
    bool hasText = false;
    m_before = HtmlTextRange::selection(m_editor, &hasText);
    m_inSelection = hasText;
    m_scope = hasText ? m_before.duplicate() : HtmlTextRange::body(m_editor);
    m_walker = m_scope.duplicate();
    // Collapsed to the start, so the first read covers the whole scope.
    m_walker.collapse(true);
    m_word.clear();
}

bool TSpellCheck::report(const HtmlTextRange::TextAfter& after, const SpellWord& word) {
    // Example: in "the the" the repetition starts at 4; the blank at 3 moves start to 3, so " the"
    // is selected. A line break stops the widening.
    int start = word.start;
    if (word.repeated) {
        // The blanks before a repetition go with it, so deleting it leaves one blank.
        while (start > 0 && after.text[start - 1].isSpace() && after.text[start - 1] != QLatin1Char('\n'))
            --start;
    }
    // When the offsets cannot be set, the caller reads the text again instead of reporting.
    if (!m_walker.setTextOffsets(after.offset + start, after.offset + word.end, after.generation))
        return false;
    m_word = word.word;
    m_repeated = word.repeated;
    m_walker.select();
    m_walker.scrollIntoView(true);
    return true;
}

bool TSpellCheck::Next() {
    // A word changed by "Change all" alters the document, so the text is read again after it.
    for (int round = 0; round < 10000; ++round) {
        const HtmlTextRange::TextAfter after = m_walker.textAfter(m_scope);
        bool again = false;
        for (const SpellWord& word : SpellWords(after.linePrefix, after.text, m_options)) {
            if (word.repeated) {
                if (report(after, word))
                    return true;
                again = true;
                break;
            }
            const auto change = m_changeAll.constFind(word.word);
            // The replacement changes the document, so the offsets of later words are stale; hence
            // the break and the fresh read.
            if (change != m_changeAll.constEnd()) {
                if (m_walker.setTextOffsets(after.offset + word.start, after.offset + word.end, after.generation))
                    m_walker.setText(*change);
                again = true;
                break;
            }
            if (!m_checker.check(word.word)) {
                if (report(after, word))
                    return true;
                again = true;
                break;
            }
        }
        if (!again)
            break;
    }
    m_word.clear();
    return false;
}

QStringList TSpellCheck::Suggestions() const {
    // A repetition offers a single empty suggestion: choosing it deletes the word together with
    // its blanks.
    if (m_repeated)
        return {QString()};
    return m_checker.suggest(m_word);
}

bool TSpellCheck::Ignore() {
    // Collapsed to the end of the word, so the check goes on after it.
    m_walker.collapse(false);
    return Next();
}

bool TSpellCheck::IgnoreAll() {
    // A repetition is not a dictionary word, so only unknown words are ignored for the rest of the
    // session.
    if (!m_repeated)
        m_checker.ignore(m_word);
    return Ignore();
}

bool TSpellCheck::Change(const QString& text) {
    // A repetition is reported with the blanks before it: an empty change deletes it whole.
    m_walker.setText(m_repeated && !text.isEmpty() ? QLatin1Char(' ') + text : text);
    return Next();
}

bool TSpellCheck::ChangeAll(const QString& text) {
    if (!m_repeated)
        m_changeAll.insert(m_word, text);
    return Change(text);
}

bool TSpellCheck::Add() {
    if (!m_repeated) {
        try {
            m_checker.learn(m_word);
        } catch (const FileError& e) {
            // Known until the program ends all the same; the check goes on.
            MessageBox::showError(e.text());
        }
    }
    return Ignore();
}

void TSpellCheck::Finish() {
    // Brings back the caret or selection saved by Start.
    if (!m_before.isNull())
        m_before.select();
    m_scope = {};
    m_walker = {};
    m_before = {};
}
