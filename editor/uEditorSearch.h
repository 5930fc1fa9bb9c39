#pragma once
// The editor window's Edit "Search" and "Replace" commands: they prepare the search state from
// the body or the user's selection and show one of the two search dialogs (never both).
#include "FindSearch.h"

#include <QObject>

class HtmlEditor;
class TfrmFind;
class TfrmReplace;

class TEditorSearch : public QObject {
    Q_OBJECT
public:
    // The dialogs stay above `window`; "Find" is made at once, "Find and replace" on first use.
    TEditorSearch(QWidget* window, HtmlEditor* editor);
    ~TEditorSearch() override;

    TFindState& State() { return m_state; }
    TfrmFind* frmFind() const { return m_find; }
    TfrmReplace* frmReplace() const { return m_replace; }

public slots:
    void Search1Click();
    void Replase1Click();
    // Closes whichever dialog is showing.
    void CloseFindDialogs();

private:
    // False (with the default error box shown) when the document cannot give its ranges.
    bool prepare();

    QWidget* m_window;
    TFindState m_state;
    TfrmFind* m_find = nullptr;
    TfrmReplace* m_replace = nullptr;
};
