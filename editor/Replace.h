#pragma once
// "Find and replace": Find next, then replace the match found, or every further match at once.
#include "FindSearch.h"

#include <memory>

namespace Ui {
class frmReplace;
}

class TfrmReplace : public TFindDialog {
    Q_OBJECT
public:
    TfrmReplace(TFindState& state, QWidget* owner);
    ~TfrmReplace() override;
    Ui::frmReplace* ui() const { return m_ui.get(); }

    // "Replaced 3 words." and the rest of the report of Replace all.
    static QString ReplacedText(const QString& findText, const QString& replacement, int count);

public slots:
    void cmdReplaceClick();
    void cmdReplaceAllClick();

protected:
    void setReplaceButtonsEnabled(bool on) override;

private:
    // Replaces the match the range holds; a range without one (the find text was edited since)
    // is left alone, so nothing is typed where no match is.
    int replaceCurrent();

    std::unique_ptr<Ui::frmReplace> m_ui;
};
