#pragma once
// The "Thesaurus" dialog: the meanings of the word at the caret (or of the selection) with their
// synonyms; a double-click looks a word up, "Replace" puts the chosen word in its place.
#include "HtmlTextRange.h"

#include <QDialog>
#include <memory>

namespace Ui {
class frmThesaurus;
}
class HtmlEditor;
class Thesaurus;
struct ThesaurusMeaning;

class TThesaurusDialog : public QDialog {
    Q_OBJECT
public:
    TThesaurusDialog(Thesaurus& thesaurus, QWidget* owner);
    ~TThesaurusDialog() override;
    Ui::frmThesaurus* ui() const { return m_ui.get(); }

    // Looks up the word at the editor's caret and shows the dialog (modal to its owner, without
    // blocking). Problems of the thesaurus show in a message box.
    void LookUpInEditor(HtmlEditor& editor);
    static QString NotFoundText(const QString& word) { return QStringLiteral("No synonyms found for \"%1\".").arg(word); }

public slots:
    void LookUp(const QString& word);
    void cmdReplaceClick();
    void cmdLookUpClick();

private:
    void showMeaning(int row);

    std::unique_ptr<Ui::frmThesaurus> m_ui;
    Thesaurus& m_thesaurus;
    HtmlTextRange m_word;
    QList<ThesaurusMeaning> m_meanings;
};
