#include "uEditorSpelling.h"

#include "HtmlEditor.h"
#include "SpellCheckDialog.h"
#include "SpellChecker.h"
#include "SpellOptionsDialog.h"
#include "SpellingProfile.h"
#include "ThesaurusDialog.h"
#include "core/MessageBox.h"
#include "core/NuvixError.h"
#include "uSpelling.h"

TEditorSpelling::TEditorSpelling(QWidget* window, HtmlEditor* editor)
    : QObject(window), m_window(window), m_editor(editor) {
    if (!m_editor)
        return;
    // The underlines come from the web engine's own checker, given the same learned words as ours;
    // its context menu offers nothing for a word ours takes: one learned or ignored since, or one
    // the check leaves out (an address, a word with digits).
    m_live = new SpellingProfile(EditorSpelling::Checker().learnedWords(), this);
    m_editor->setProfile(m_live->profile(), [](const QString& word) {
        const QList<SpellWord> words = SpellWords(QString(), word, EditorSpelling::Options());
        if (words.size() != 1 || words[0].word != word)
            return true;
        SpellChecker& checker = EditorSpelling::Checker();
        return checker.isReady() && checker.check(word);
    });
    connect(m_editor, &HtmlEditor::addToDictionaryRequested, this, &TEditorSpelling::AddToDictionary);
    connect(m_editor, &HtmlEditor::wordTyped, this, &TEditorSpelling::WordTyped);
    ApplyLiveOptions();
}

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
    connect(dialog, &QDialog::accepted, this, &TEditorSpelling::ApplyLiveOptions);
    dialog->open();
}

void TEditorSpelling::ApplyLiveOptions() {
    const SpellOptions& options = EditorSpelling::Options();
    if (!m_editor)
        return;
    m_editor->setSpellChecking(options.liveSpelling);
    m_editor->setReportTypedWords(options.liveCorrect);
}

void TEditorSpelling::AddToDictionary(const QString& word) {
    try {
        EditorSpelling::Checker().learn(word);
    } catch (const FileError& e) {
        MessageBox::showError(e.text());
    }
}

// A word just typed is corrected when the check would look at it (not on a quoted line, not part
// of an address, without digits) and it is a slip with one clear correction.
void TEditorSpelling::WordTyped(int id, const QString& word, const QString& line) {
    const SpellOptions& options = EditorSpelling::Options();
    if (!options.liveCorrect || !m_editor)
        return;
    const QList<SpellWord> words = SpellWords(QString(), line, options);
    if (words.isEmpty() || words.last().word != word || words.last().end != line.size())
        return;
    SpellChecker& checker = EditorSpelling::Checker();
    if (!checker.isReady())
        return;
    const QString correction = checker.clearCorrection(word);
    if (!correction.isEmpty())
        m_editor->correctTypedWord(id, word, correction);
}
