#pragma once
// The editor window's Tools commands "Spelling...", "Thesaurus" and "Setup" on its message body.
#include <QObject>

class HtmlEditor;
class QWidget;
class TSpellCheckDialog;
class TThesaurusDialog;
class TSpellOptionsDialog;

class TEditorSpelling : public QObject {
    Q_OBJECT
public:
    TEditorSpelling(QWidget* window, HtmlEditor* editor);
    ~TEditorSpelling() override;

    TSpellCheckDialog* SpellDialog();
    TThesaurusDialog* ThesaurusDialog();

public slots:
    void MenuItemSpellingClick();
    void SpellingJvSpeedButtonClick();
    void hesaurus1Click();
    void Setup1Click();

private:
    QWidget* m_window;
    HtmlEditor* m_editor;
    TSpellCheckDialog* m_spell = nullptr;
    TThesaurusDialog* m_thesaurus = nullptr;
};
