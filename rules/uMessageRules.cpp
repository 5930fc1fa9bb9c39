/*
 * The rule manager's window holds the rule list frame and reloads it each time the program shows
 * the window. The constructor moves the frame's Add button onto this window's own slot, which
 * calls the frame's handler. The run methods pass straight through to the frame.
 */
#include "uMessageRules.h"

#include "frFilterList.h"
#include "ui_frFilterList.h"
#include "ui_uMessageRules.h"

#include <QShowEvent>

TMessageRules::TMessageRules(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::MessageRules>()) {
    ui->setupUi(this);
    QPushButton* add = FrameFilters()->Form()->ButtonAdd;
    // After the swap, a click on Add reaches TFrameFilterList::ButtonAddClick only through
    // FrameFiltersButtonAddClick.
    disconnect(add, &QPushButton::clicked, FrameFilters(), &TFrameFilterList::ButtonAddClick);
    connect(add, &QPushButton::clicked, this, &TMessageRules::FrameFiltersButtonAddClick);
    connect(ui->Button5, &QPushButton::clicked, this, &TMessageRules::Button5Click);
}

TMessageRules::~TMessageRules() = default;

TFrameFilterList* TMessageRules::FrameFilters() const { return ui->FrameFilters; }

void TMessageRules::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example on restore; only a show
    // from the program reloads the list.
    if (!event->spontaneous())
        FormShow();
}

void TMessageRules::FormShow() { FrameFilters()->LoadRules(); }

void TMessageRules::Button5Click() { close(); }

void TMessageRules::FrameFiltersButtonAddClick() { FrameFilters()->ButtonAddClick(); }

TRuleRunOutcome TMessageRules::RunAllRules(int folderId) { return FrameFilters()->RunAllRules(folderId); }
TRuleRunOutcome TMessageRules::RunAllRulesOnStaging() { return FrameFilters()->RunAllRulesOnStaging(); }
TRuleRunOutcome TMessageRules::RunRule(int ruleId, int folderId) { return FrameFilters()->RunRule(ruleId, folderId); }
TRuleRunOutcome TMessageRules::RunRuleOnStaging(int ruleId) { return FrameFilters()->RunRuleOnStaging(ruleId); }
