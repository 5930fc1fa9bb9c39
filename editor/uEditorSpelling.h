#pragma once
// The editor window's spelling on its message body: the Tools commands "Spelling...",
// "Thesaurus" and "Setup", and spelling as the user types: misspelled words underlined (their
// context menu offers suggestions and "Add to dictionary") and plain slips corrected as each word
// ends, as the options say.
#include <QObject>

class HtmlEditor;
class QWidget;
class SpellingProfile;
class TSpellCheckDialog;
class TThesaurusDialog;
class TSpellOptionsDialog;

class TEditorSpelling : public QObject {
    Q_OBJECT
public:
    // Before the editor loads a document: its page moves onto the profile that checks spelling.
    TEditorSpelling(QWidget* window, HtmlEditor* editor);
    ~TEditorSpelling() override;

    TSpellCheckDialog* SpellDialog();
    TThesaurusDialog* ThesaurusDialog();

public slots:
    void MenuItemSpellingClick();
    void SpellingJvSpeedButtonClick();
    void hesaurus1Click();
    void Setup1Click();
    // The options as they stand now applied to the body.
    void ApplyLiveOptions();

private slots:
    void AddToDictionary(const QString& word);
    void WordTyped(int id, const QString& word, const QString& line);

private:
    QWidget* m_window;
    HtmlEditor* m_editor;
    SpellingProfile* m_live = nullptr;
    TSpellCheckDialog* m_spell = nullptr;
    TThesaurusDialog* m_thesaurus = nullptr;
};
