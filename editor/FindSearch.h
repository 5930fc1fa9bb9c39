#pragma once
// What the two search dialogs of the editor share: the editor window's search state and the
// dialog behaviour common to "Find" and "Find and replace" (start-up, key handling, Find next,
// closing). The dialogs differ only in their replacement field and buttons.
#include "HtmlTextRange.h"

#include <QDialog>
#include <QPointer>
#include <functional>

class HtmlEditor;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QTimer;

// The search state of the editor window, set when a dialog is opened.
struct TFindState {
    QPointer<HtmlEditor> Editor;
    HtmlTextRange FindRange;  // moved onto each match
    bool FindInSelection = false;
    QString FindBodyHtml;  // the body as it was when the dialog was opened (only its length counts)
};

class TFindDialog : public QDialog {
    Q_OBJECT
public:
    // The dialog stays above `owner` and is centred on it.
    TFindDialog(TFindState& state, QWidget* owner);

    // Per-dialog search state, valid from the start-up to the closing.
    bool WholeWord = true;
    bool MatchCase = false;
    bool FirstSearch = true;
    HtmlTextRange SearchScope;
    HtmlTextRange LastFound;
    int SearchCount = 0;

    // Shows the dialog modelessly (the start-up follows after the kick timer).
    void ShowModeless();
    // The text of "&Find next" given when nothing was found.
    static QString NotFoundText(const QString& findText);

public slots:
    void FormShow();
    void tmrKickTimer();
    void cmdNextClick();
    void chkWholeWordClick();
    void chkMatchCaseClick();
    void cmdCancelClick();

protected:
    // Called by the subclass once its form is set up.
    void attach(QLineEdit* find, QCheckBox* wholeWord, QCheckBox* matchCase, QPushButton* next, QPushButton* done,
                QLineEdit* replace = nullptr);
    // "&Replace" and "Replace &all", when the dialog has them.
    virtual void setReplaceButtonsEnabled(bool) {}
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void showEvent(QShowEvent* event) override;
    void FormClose();
    // The flags of findText from the two boxes.
    int Flags() const;
    // Whether LastFound counts as a match: inside the scope set at start-up.
    bool CountsAsMatch();
    // The handler runs; a fault of the document's ranges shows as the default error box.
    void guarded(const std::function<void()>& handler);

    TFindState& m_state;
    QLineEdit* m_find = nullptr;
    QLineEdit* m_replace = nullptr;
    QCheckBox* m_wholeWord = nullptr;
    QCheckBox* m_matchCase = nullptr;
    QPushButton* m_next = nullptr;
    QTimer* tmrKick = nullptr;

private:
    void keyInField(int key);
    void resetRange();
    void disableButtons();
    // Empty fields, search buttons off, "Whole word" on and "Match case" off.
    void resetControls(bool alsoReplacement);
};
