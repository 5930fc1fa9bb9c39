#pragma once
// The MessageRule rows as the rule list shows and orders them (name, on/off, description and
// place in the order in which the rules run) and as the rule editor stores them.
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <optional>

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

// A rule as its editor stores it: conditions, description, action and its target.
struct TRuleRecord {
    QString RuleName;
    int ExecuteOrder = 0;
    QString Subject;
    QString To;
    QString From;
    QString CC;
    QString Body;
    QString Description;
    int Action = 0;
    int Folder = -1;  // -1: none chosen
    bool SenderKnown = false;
    bool SenderUnknown = false;
    qint64 Color = 0;
};

// The whole row of the rule (every column, as a rule object loads it), or of every active rule
// in the order they run (ties by ID), as an open query; nullopt without a store.
std::optional<QSqlQuery> OpenRule(int ruleId);
std::optional<QSqlQuery> OpenActiveRules();
// Every rule in the order they run (ties by ID); none without a store.
QList<TRuleListRow> LoadRuleList();
// Writes the states in one transaction. A failing write stops the batch; what was written stays.
void WriteRuleStates(const QList<TRuleState>& states);
// The rule goes and the others close the gap (in their stored order, ties by ID), in one
// transaction, so a new rule added next sorts last.
void DeleteRule(qint32 ruleId);
// Stores the rule switched on, in one transaction: changes row `ruleId`, or adds a row when
// `ruleId` is -1 or the row was deleted meanwhile (by another program). The rule's ID.
qint32 SaveRule(const QSqlDatabase& db, qint32 ruleId, const TRuleRecord& rule);

}  // namespace RuleRows
