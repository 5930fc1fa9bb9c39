/*
 * Both commands share one search state, which is handed by reference to each dialog. A command
 * first fills that state through prepare(), which closes whichever dialog is open, and only then
 * shows the dialog that was asked for, modeless. Find is built with the object; Replace is built
 * on its first use.
 */
#include "uEditorSearch.h"

#include "Find.h"
#include "HtmlEditor.h"
#include "Replace.h"
#include "core/MessageBox.h"

TEditorSearch::TEditorSearch(QWidget* window, HtmlEditor* editor) : QObject(window), m_window(window) {
    m_state.Editor = editor;
    m_find = new TfrmFind(m_state, window);
}

TEditorSearch::~TEditorSearch() = default;

void TEditorSearch::CloseFindDialogs() {
    // Both are cast to their common base so the list has one type; a null Replace dialog, before
    // its first use, is skipped.
    for (TFindDialog* dialog : {static_cast<TFindDialog*>(m_find), static_cast<TFindDialog*>(m_replace)})
        if (dialog && dialog->isVisible())
            dialog->close();
}

bool TEditorSearch::prepare() {
    try {
        HtmlEditor& editor = *m_state.Editor;
        // The user's selection is read first: closing the other dialog selects its old scope again.
        bool hasText = false;
        HtmlTextRange selection = HtmlTextRange::selection(editor, &hasText);
        // A snapshot of the body taken before any dialog closes.
        m_state.FindBodyHtml = editor.bodyHtml();
        CloseFindDialogs();
        m_state.FindInSelection = hasText;
        // With no text selected, the search covers the whole body.
        m_state.FindRange = hasText ? selection : HtmlTextRange::body(editor);
        return true;
    } catch (const NuvixError& e) {
        MessageBox::showError(e.text());
        return false;
    }
}

void TEditorSearch::Search1Click() {
    if (m_state.Editor && prepare())
        m_find->ShowModeless();
}

void TEditorSearch::Replase1Click() {
    if (!m_state.Editor || !prepare())
        return;
    // Its parent is the window, which then owns it.
    if (!m_replace)
        m_replace = new TfrmReplace(m_state, m_window);
    m_replace->ShowModeless();
}
