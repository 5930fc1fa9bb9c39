#pragma once
// "Find": searches the message body, or the selection made before it was opened.
#include "FindSearch.h"

#include <memory>

namespace Ui {
class frmFind;
}

class TfrmFind : public TFindDialog {
    Q_OBJECT
public:
    TfrmFind(TFindState& state, QWidget* owner);
    ~TfrmFind() override;
    Ui::frmFind* ui() const { return m_ui.get(); }

private:
    std::unique_ptr<Ui::frmFind> m_ui;
};
