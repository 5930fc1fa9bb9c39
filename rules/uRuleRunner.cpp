#include "uRuleRunner.h"

#include "core/MessageBox.h"
#include "store/AttachmentRows.h"
#include "store/MailStore.h"
#include "uCmdLineHandler.h"
#include "uFilterUser.h"

#include <QSet>
#include <vector>

namespace {

// The UIDs of the messages the rule is about to remove.
void CollectRemovedUids(const QSqlDatabase& db, const TMailFilter& rule, int folderId, QSet<QString>& uids) {
    if (rule.Action != TMailFilter::ActionDelete || rule.BuildStatement(folderId).isEmpty())
        return;
    QSqlQuery q = MailStore::run(db, QStringLiteral("select distinct UID from Mail where ") +
                                         rule.BuildWhereForFolder(folderId));
    while (q.next())
        if (!q.value(0).isNull())
            uids.insert(q.value(0).toString());
}

TRuleRunOutcome RunInOneTransaction(const std::vector<const TMailFilter*>& rules, int folderId) {
    const std::optional<QSqlDatabase> db = MailDatabase();
    if (!db)
        return TRuleRunOutcome::NoStore;
    MailStore::Transaction transaction(*db);
    QSet<QString> removed;
    try {
        for (const TMailFilter* rule : rules) {
            CollectRemovedUids(*db, *rule, folderId, removed);
            rule->Apply(*db, folderId);
        }
    } catch (...) {
        // A failing rule stops the run; what the rules before it did stays, as without a transaction.
        AttachmentRows::RemoveOrphans(*db, QStringList(removed.begin(), removed.end()));
        transaction.commit();
        throw;
    }
    AttachmentRows::RemoveOrphans(*db, QStringList(removed.begin(), removed.end()));
    transaction.commit();
    return TRuleRunOutcome::Ran;
}

}  // namespace

TRuleRunOutcome RunAllRules(int folderId) {
    if (!MailDatabase())
        return TRuleRunOutcome::NoStore;
    TMailFilterList list;
    list.LoadActiveRules();
    std::vector<const TMailFilter*> rules;
    for (int i = 0; i < list.Count(); ++i)
        rules.push_back(list.Items(i));
    return RunInOneTransaction(rules, folderId);
}

TRuleRunOutcome RunAllRulesOnStaging() { return RunAllRules(StagingFolderId); }

TRuleRunOutcome RunRule(int ruleId, int folderId) {
    if (!MailDatabase())
        return TRuleRunOutcome::NoStore;
    TMailFilter rule;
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
    if (outcome == TRuleRunOutcome::NoSuchRule)
        MessageBox::showError(QStringLiteral("There is no message rule with the ID %1.").arg(request.ruleId));
    return outcome == TRuleRunOutcome::Ran ? 0 : 1;
}
