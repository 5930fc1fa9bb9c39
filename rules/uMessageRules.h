#pragma once
// TMessageRules: the rule manager's window, the rule list and a Close button (also Esc). The list
// is read again every time the window is shown.
#include "uRuleRunner.h"

#include <QDialog>
#include <memory>

class TFrameFilterList;

namespace Ui {
class MessageRules;
}

class TMessageRules : public QDialog {
    Q_OBJECT
public:
    explicit TMessageRules(QWidget* parent = nullptr);
    ~TMessageRules() override;

    TFrameFilterList* FrameFilters() const;

    TRuleRunOutcome RunAllRules(int folderId);
    TRuleRunOutcome RunAllRulesOnStaging();
    TRuleRunOutcome RunRule(int ruleId, int folderId);
    TRuleRunOutcome RunRuleOnStaging(int ruleId);

public slots:
    void FormShow();
    void Button5Click();
    void FrameFiltersButtonAddClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::MessageRules> ui;
};
