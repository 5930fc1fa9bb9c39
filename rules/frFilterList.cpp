/*
 * Fills a checkable list from the stored rules and writes the user's toggles and moves back to the
 * store. Each item carries its rule ID, its description and the Active value last written in item
 * data roles. A toggle writes that one rule, while a move rewrites every rule's position as its
 * ExecuteOrder. Add, Modify and Delete go through the editor or the store and then reload the
 * list. Signal blockers keep changes made by code from reaching the itemChanged and
 * currentRowChanged handlers.
 */
#include "frFilterList.h"

#include "IniFile.h"
#include "LineBreaks.h"
#include "core/MessageBox.h"
#include "store/RuleRows.h"
#include "uLanguage.h"
#include "uRuleTemplate.h"
#include "ui_frFilterList.h"

#include <QSignalBlocker>

namespace {

// Item data: the rule's ID, its description (it moves with the item) and the Active value last
// written, so that only a real toggle writes.
constexpr int RoleRuleId = Qt::UserRole;
constexpr int RoleDescription = Qt::UserRole + 1;
// itemChanged fires for any data change, so CheckListBoxClickCheck compares against this value to
// tell a real toggle apart.
constexpr int RoleWrittenActive = Qt::UserRole + 2;

// The section read from the language file for this frame's captions.
const QString FrameSection = QStringLiteral("FrameFilterList");

}  // namespace

TFrameFilterList::TFrameFilterList(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::FrameFilterList>()) {
    ui->setupUi(this);
    // The Add connection is made here, so a host can swap it; the rule manager's window
    // disconnects it and calls ButtonAddClick through its own slot.
    connect(ui->ButtonAdd, &QPushButton::clicked, this, &TFrameFilterList::ButtonAddClick);
    connect(ui->ButtonModify, &QPushButton::clicked, this, &TFrameFilterList::ButtonModifyClick);
    connect(ui->ButtonDelete, &QPushButton::clicked, this, &TFrameFilterList::ButtonDeleteClick);
    connect(ui->ButtonUp, &QPushButton::clicked, this, &TFrameFilterList::ButtonUpClick);
    connect(ui->ButtonDown, &QPushButton::clicked, this, &TFrameFilterList::ButtonDownClick);
    connect(ui->CheckListBox, &QListWidget::currentRowChanged, this, &TFrameFilterList::CheckListBoxClick);
    connect(ui->CheckListBox, &QListWidget::itemChanged, this, &TFrameFilterList::CheckListBoxClickCheck);
    LoadRules();
}

TFrameFilterList::~TFrameFilterList() = default;

TRuleTemplate* TFrameFilterList::GetRuleEditor() {
    // The editor is made with the frame as parent, so Qt deletes it with the frame; later calls
    // reuse the same dialog.
    if (!m_ruleEditor) {
        m_ruleEditor = new TRuleTemplate(this);
        m_ruleEditor->setObjectName(QStringLiteral("RuleEditor"));
    }
    return m_ruleEditor;
}

int TFrameFilterList::RuleIdAt(int position) const {
    const QListWidgetItem* item = ui->CheckListBox->item(position);
    // A position out of range has no item and gives -1.
    return item ? item->data(RoleRuleId).toInt() : -1;
}

QString TFrameFilterList::DescriptionAt(int position) const {
    const QListWidgetItem* item = ui->CheckListBox->item(position);
    return item ? item->data(RoleDescription).toString() : QString();
}

void TFrameFilterList::LoadRules() {
    QListWidget* list = ui->CheckListBox;
    {
        // Without the blocker, clear and the new items would call the handlers during the fill;
        // that is why the memo and move buttons are set by hand after the block.
        const QSignalBlocker blocker(list);
        list->clear();
        for (const RuleRows::TRuleListRow& rule : RuleRows::LoadRuleList()) {
            auto* item = new QListWidgetItem(rule.RuleName);
            // Without this flag the item shows no check box and the user cannot toggle it.
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(rule.Active ? Qt::Checked : Qt::Unchecked);
            item->setData(RoleRuleId, rule.ID);
            item->setData(RoleDescription, rule.Description);
            // Starting equal to the stored Active means loading the list writes nothing back.
            item->setData(RoleWrittenActive, rule.Active);
            list->addItem(item);
        }
        list->setCurrentRow(-1);
    }
    ui->Memo1->clear();
    UpdateMoveButtons();
}

void TFrameFilterList::TranslateCaptions(const TIniFile& ini) {
    LoadButtonCaption(FrameSection, &ini, ui->ButtonAdd, QStringLiteral("Add"));
    LoadButtonCaption(FrameSection, &ini, ui->ButtonDelete, QStringLiteral("Delete"));
    LoadButtonCaption(FrameSection, &ini, ui->ButtonModify, QStringLiteral("Modify"));
    LoadButtonCaption(FrameSection, &ini, ui->ButtonUp, QStringLiteral("Move up"));
    LoadButtonCaption(FrameSection, &ini, ui->ButtonDown, QStringLiteral("Move down"));
    LoadLabelCaption(FrameSection, &ini, ui->LabelDescription, QStringLiteral("Description"));
    LoadLabelCaption(FrameSection, &ini, ui->LabelRules, QStringLiteral("Rules"));
}

void TFrameFilterList::UpdateMoveButtons() {
    const int row = ui->CheckListBox->currentRow();
    const int count = ui->CheckListBox->count();
    ui->ButtonUp->setEnabled(row > 0);
    // With 3 rules, row 0 enables only Down, row 2 enables only Up, and row -1 (no selection)
    // enables neither.
    ui->ButtonDown->setEnabled(row >= 0 && row < count - 1);
}

void TFrameFilterList::CheckListBoxClick() {
    const int row = ui->CheckListBox->currentRow();
    // The store keeps CR LF; the memo gets LF.
    ui->Memo1->setPlainText(row >= 0 ? WithLf(DescriptionAt(row)) : QString());
    UpdateMoveButtons();
}

void TFrameFilterList::CheckListBoxClickCheck(QListWidgetItem* item) {
    if (!item)
        return;
    const bool active = item->checkState() == Qt::Checked;
    if (item->data(RoleWrittenActive).toBool() == active)
        return;  // a change of another kind of data
    // Writes only this rule, with its current position as its ExecuteOrder.
    UpdateRuleState(item->data(RoleRuleId).toInt(), ui->CheckListBox->row(item), active);
    // Keeps the setData below from raising itemChanged into this slot again.
    const QSignalBlocker blocker(ui->CheckListBox);
    item->setData(RoleWrittenActive, active);
}

void TFrameFilterList::UpdateRuleState(int ruleId, int position, bool active) {
    RuleRows::WriteRuleStates({{ruleId, position, active}});
}

void TFrameFilterList::ButtonUpClick() { MoveSelectedRule(-1); }
void TFrameFilterList::ButtonDownClick() { MoveSelectedRule(+1); }

void TFrameFilterList::MoveSelectedRule(int delta) {
    QListWidget* list = ui->CheckListBox;
    const int from = list->currentRow();
    const int to = from + delta;
    // This ignores no selection and moves past either end, e.g. from 0 with delta -1 gives to =
    // -1.
    if (from < 0 || to < 0 || to >= list->count())
        return;
    {
        // takeItem and insertItem would change the current row; with signals blocked, the memo
        // keeps the moved item's description and the buttons are updated by hand.
        const QSignalBlocker blocker(list);
        QListWidgetItem* item = list->takeItem(from);
        list->insertItem(to, item);
        list->setCurrentRow(to);
    }
    UpdateMoveButtons();
    // Every rule's ExecuteOrder becomes its position: the stored order is gapless after a move.
    QList<RuleRows::TRuleState> states;
    // Moving row 2 of 4 up writes all four rules with positions 0, 1, 2 and 3.
    for (int position = 0; position < list->count(); ++position) {
        const QListWidgetItem* item = list->item(position);
        states.append({item->data(RoleRuleId).toInt(), position, item->checkState() == Qt::Checked});
    }
    RuleRows::WriteRuleStates(states);
    // The written Active values now match the checks, so a later toggle is compared with what the
    // store holds.
    const QSignalBlocker blocker(list);
    for (int position = 0; position < list->count(); ++position)
        list->item(position)->setData(RoleWrittenActive, list->item(position)->checkState() == Qt::Checked);
}

void TFrameFilterList::ButtonAddClick() {
    TRuleTemplate* editor = GetRuleEditor();
    editor->ResetForNewRule();
    // A new rule goes after the last one; with 5 rules its ExecuteOrder is 5.
    editor->SetExecuteOrder(ui->CheckListBox->count());
    if (editor->exec() == QDialog::Accepted)
        LoadRules();
}

void TFrameFilterList::ButtonModifyClick() { ModifySelectedRule(); }

void TFrameFilterList::ModifySelectedRule() {
    const int row = ui->CheckListBox->currentRow();
    if (row < 0)
        return;
    TRuleTemplate* editor = GetRuleEditor();
    // NoStore ends without a message; NoSuchRule means the rule vanished since the list was read,
    // so the list is reloaded to drop it.
    switch (editor->LoadRule(RuleIdAt(row))) {
    case TRuleTemplate::TLoadResult::NoStore:
        return;
    case TRuleTemplate::TLoadResult::NoSuchRule:
        MessageBox::show(QStringLiteral("This rule no longer exists."), MsgButtons::Ok, MsgIcon::Information);
        LoadRules();
        return;
    case TRuleTemplate::TLoadResult::Loaded:
        break;
    }
    if (editor->exec() != QDialog::Accepted)
        return;
    // LoadRules leaves no row selected, so the old row is chosen again only while the list still
    // has that many items.
    LoadRules();
    if (row < ui->CheckListBox->count())
        ui->CheckListBox->setCurrentRow(row);  // shows its description and sets the move buttons
    ui->CheckListBox->setFocus();
}

void TFrameFilterList::ButtonDeleteClick() { DeleteSelectedRule(); }

void TFrameFilterList::DeleteSelectedRule() {
    const int row = ui->CheckListBox->currentRow();
    if (row < 0)
        return;
    // Only an explicit Yes deletes.
    if (MessageBox::show(QStringLiteral("Do you want to delete this rule permanently?"), MsgButtons::YesNo,
                         MsgIcon::Question) != MsgResult::Yes)
        return;
    RuleRows::DeleteRule(RuleIdAt(row));
    LoadRules();
}

