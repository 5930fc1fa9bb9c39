#pragma once
// TFrameFilterList: every message rule in execution order. The check box of a rule is its Active
// flag, its position its ExecuteOrder; toggles and moves are written at once, while Add, Modify
// and Delete go through the rule editor or the store and reload the list. Shown by the rule
// manager's window and by the folder browser's settings page.
#include "uRuleRunner.h"

#include <QWidget>
#include <memory>

class QListWidgetItem;
class TIniFile;
class TRuleTemplate;

namespace Ui {
class FrameFilterList;
}

class TFrameFilterList : public QWidget {
    Q_OBJECT
public:
    // Loads the list at once.
    explicit TFrameFilterList(QWidget* parent = nullptr);
    ~TFrameFilterList() override;

    void LoadRules();
    // Captions of the frame's own controls from a language file (section "FrameFilterList").
    void TranslateCaptions(const TIniFile& ini);

    // Run routines: rules on a folder, without touching the list.
    TRuleRunOutcome RunAllRules(int folderId) { return ::RunAllRules(folderId); }
    TRuleRunOutcome RunAllRulesOnStaging() { return ::RunAllRulesOnStaging(); }
    TRuleRunOutcome RunRule(int ruleId, int folderId) { return ::RunRule(ruleId, folderId); }
    TRuleRunOutcome RunRuleOnStaging(int ruleId) { return ::RunRuleOnStaging(ruleId); }

    // The editor, made on first use with the frame as owner and kept.
    TRuleTemplate* GetRuleEditor();
    Ui::FrameFilterList* Form() const { return ui.get(); }
    // Rule ID and description of the item at a position.
    int RuleIdAt(int position) const;
    QString DescriptionAt(int position) const;

public slots:
    void ButtonAddClick();
    void ButtonModifyClick();
    void ButtonDeleteClick();
    void ButtonUpClick();
    void ButtonDownClick();
    void CheckListBoxClick();
    void CheckListBoxClickCheck(QListWidgetItem* item);

private:
    void UpdateMoveButtons();
    void UpdateRuleState(int ruleId, int position, bool active);
    void MoveSelectedRule(int delta);
    void ModifySelectedRule();
    void DeleteSelectedRule();

    std::unique_ptr<Ui::FrameFilterList> ui;
    TRuleTemplate* m_ruleEditor = nullptr;
};
