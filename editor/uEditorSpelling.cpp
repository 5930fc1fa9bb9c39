#include "uEditorSpelling.h"

#include "HtmlEditor.h"
#include "SpellCheckDialog.h"
#include "SpellOptionsDialog.h"
#include "ThesaurusDialog.h"
#include "uSpelling.h"

TEditorSpelling::TEditorSpelling(QWidget* window, HtmlEditor* editor)
    : QObject(window), m_window(window), m_editor(editor) {}

TEditorSpelling::~TEditorSpelling() = default;

TSpellCheckDialog* TEditorSpelling::SpellDialog() {
    if (!m_spell)
        m_spell = new TSpellCheckDialog(m_window);
    return m_spell;
}

TThesaurusDialog* TEditorSpelling::ThesaurusDialog() {
    if (!m_thesaurus)
        m_thesaurus = new TThesaurusDialog(EditorSpelling::Synonyms(), m_window);
    return m_thesaurus;
}

void TEditorSpelling::MenuItemSpellingClick() {
    if (m_editor && !m_editor->browseMode())
        SpellDialog()->Check(*m_editor);
}

void TEditorSpelling::SpellingJvSpeedButtonClick() { MenuItemSpellingClick(); }

void TEditorSpelling::hesaurus1Click() {
    if (m_editor && !m_editor->browseMode())
        ThesaurusDialog()->LookUpInEditor(*m_editor);
}

void TEditorSpelling::Setup1Click() {
    auto* dialog = new TSpellOptionsDialog(EditorSpelling::Options(), m_window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}
