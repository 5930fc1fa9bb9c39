#pragma once
// The "Spelling" dialog: shows each word the check stops at with the dictionary's suggestions.
// It is not modal, comes back where the user last put it, and moves off the word it shows.
#include <QDialog>
#include <QPoint>
#include <functional>
#include <memory>

namespace Ui {
class frmSpellCheck;
}
class HtmlEditor;
class TSpellCheck;

class TSpellCheckDialog : public QDialog {
    Q_OBJECT
public:
    explicit TSpellCheckDialog(QWidget* owner);
    ~TSpellCheckDialog() override;
    Ui::frmSpellCheck* ui() const { return m_ui.get(); }

    // Checks the editor's selection when text is selected, else the whole body. Problems of the
    // dictionary show in a message box.
    void Check(HtmlEditor& editor);
    static QString CompleteText() { return QStringLiteral("The spelling check is complete."); }

public slots:
    void cmdIgnoreClick();
    void cmdIgnoreAllClick();
    void cmdChangeClick();
    void cmdChangeAllClick();
    void cmdAddClick();
    void cmdCancelClick();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    // Runs one step of the check; shows the next word or ends the check.
    void step(const std::function<bool()>& action);
    void showWord();
    void end(bool complete);
    void keepOffTheWord();

    std::unique_ptr<Ui::frmSpellCheck> m_ui;
    std::unique_ptr<TSpellCheck> m_check;
    HtmlEditor* m_editor = nullptr;
    bool m_placed = false;
};
