/*
 * Runs active rules or one rule on a folder and maps the result to an outcome. Each path first
 * checks for a mail store, then loads the rules and passes pointers to them into one transaction.
 * RunRulesWithoutWindow is the command-line entry: it catches errors, reports them and turns the
 * outcome into an exit code.
 */
#include "uRuleRunner.h"

#include "core/MessageBox.h"
#include "store/uFilterUser.h"
#include "uCmdLineHandler.h"

#include <vector>

namespace {

TRuleRunOutcome RunInOneTransaction(const std::vector<const TMailFilter*>& rules, int folderId) {
    // A false result from the transaction routine is reported as NoStore.
    return ApplyRulesInOneTransaction(rules, folderId) ? TRuleRunOutcome::Ran : TRuleRunOutcome::NoStore;
}

}  // namespace

TRuleRunOutcome RunAllRules(int folderId) {
    if (!MailDatabase())
        return TRuleRunOutcome::NoStore;
    TMailFilterList list;
    list.LoadActiveRules();
    std::vector<const TMailFilter*> rules;
    // The pointers point into list, which lives until the transaction call returns.
    for (int i = 0; i < list.Count(); ++i)
        rules.push_back(list.Items(i));
    return RunInOneTransaction(rules, folderId);
}

TRuleRunOutcome RunAllRulesOnStaging() { return RunAllRules(StagingFolderId); }

TRuleRunOutcome RunRule(int ruleId, int folderId) {
    if (!MailDatabase())
        return TRuleRunOutcome::NoStore;
    TMailFilter rule;
    // This covers IDs the store does not hold; whether the rule is active is not checked.
    if (!rule.LoadById(ruleId))
        return TRuleRunOutcome::NoSuchRule;
    return RunInOneTransaction({&rule}, folderId);
}

TRuleRunOutcome RunRuleOnStaging(int ruleId) { return RunRule(ruleId, StagingFolderId); }

int RunRulesWithoutWindow(const TRuleRunRequest& request) {
    TRuleRunOutcome outcome = TRuleRunOutcome::Ran;
    try {
        outcome = request.kind == TRuleRunRequest::OneRule ? RunRule(request.ruleId, request.folderId)
                                                           : RunAllRules(request.folderId);
    } catch (const NuvixError& e) {
        MessageBox::showError(e.text());
        return 1;
    }
    // NoStore gives exit code 1 without a message here.
    if (outcome == TRuleRunOutcome::NoSuchRule)
        MessageBox::showError(QStringLiteral("There is no message rule with the ID %1.").arg(request.ruleId));
    return outcome == TRuleRunOutcome::Ran ? 0 : 1;
}
