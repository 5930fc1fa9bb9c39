#pragma once
// Running message rules on a folder without any window: what the rule manager's command line and
// its rule list do. All rules of one run go into one store transaction; a delete rule takes the
// attachment rows of the messages it removes for good with it.
#include "uDataUtilities.h"

enum class TRuleRunOutcome {
    Ran,         // the rules ran (also when there was no active rule)
    NoStore,     // no mail store: nothing ran (the store routines said so)
    NoSuchRule,  // no rule has the ID: nothing ran
};

// Every active rule, in execution order, on the folder. Engine errors raise StoreError; what the
// rules before the failing one did is kept.
TRuleRunOutcome RunAllRules(int folderId);
TRuleRunOutcome RunAllRulesOnStaging();
// The rule with that ID on the folder, whether it is active or not.
TRuleRunOutcome RunRule(int ruleId, int folderId);
TRuleRunOutcome RunRuleOnStaging(int ruleId);

struct TRuleRunRequest;
// Runs what the command line asked for, reporting failures through the message-box service
// (standard error without a display). The exit code: 0 when the rules ran, 1 when they could not.
int RunRulesWithoutWindow(const TRuleRunRequest& request);
