#pragma once
// The MessageRule rows as the rule list shows and orders them: name, on/off, description and
// place in the order in which the rules run.
#include <QList>
#include <QString>

namespace RuleRows {

struct TRuleListRow {
    qint32 ID = 0;
    QString RuleName;
    bool Active = false;  // NULL counts as off
    QString Description;
};

// One rule's place in the order and its on/off mark, as the list shows them.
struct TRuleState {
    qint32 ID = 0;
    int Position = 0;
    bool Active = false;
};

// Every rule in the order they run (ties by ID); none without a store.
QList<TRuleListRow> LoadRuleList();
// Writes the states in one transaction. A failing write stops the batch; what was written stays.
void WriteRuleStates(const QList<TRuleState>& states);
// The rule goes and the others close the gap (in their stored order, ties by ID), in one
// transaction, so a new rule added next sorts last.
void DeleteRule(qint32 ruleId);

}  // namespace RuleRows
