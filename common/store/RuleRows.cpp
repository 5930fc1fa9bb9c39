/*
 * Reads and writes MessageRule rows. It serves the rule editor's single rule, the active rules in
 * run order, the list page's lines, its check marks and order, deletion with renumbering, and
 * saving a rule. Run order throughout is ExecuteOrder, with ID breaking ties, so rules with equal
 * or NULL positions still come out in a fixed order.
 */
#include "store/RuleRows.h"

#include "store/MailStore.h"
#include "uDataUtilities.h"

#include <QSqlQuery>
#include <utility>

namespace RuleRows {

std::optional<QSqlQuery> OpenRule(int ruleId) {
    return OpenSql(QStringLiteral("select * from MessageRule where ID=?"), {ruleId});
}

std::optional<QSqlQuery> OpenActiveRules() {
    return OpenSql(QStringLiteral("select * from MessageRule where Active=1 order by ExecuteOrder, ID"));
}

QList<TRuleListRow> LoadRuleList() {
    QList<TRuleListRow> rows;
    std::optional<QSqlQuery> q = OpenSql(
        QStringLiteral("select ID, RuleName, Active, Description from MessageRule order by ExecuteOrder, ID"));
    // When OpenSql gives no query, the list is empty.
    while (q && q->next())
        rows.append({q->value(0).toInt(), q->value(1).toString(), q->value(2).toInt() != 0, q->value(3).toString()});
    return rows;
}

void WriteRuleStates(const QList<TRuleState>& states) {
    const std::optional<QSqlDatabase> db = MailDatabase();
    if (!db)
        return;
    // The updates run one prepared statement per state, binding Active as 0 or 1, the position,
    // then the ID.
    MailStore::Transaction transaction(*db);
    try {
        QSqlQuery q = MailStore::prepare(*db, QStringLiteral("update MessageRule set Active=?,ExecuteOrder=? where ID=?"));
        for (const TRuleState& s : states) {
            q.bindValue(0, s.Active ? 1 : 0);
            q.bindValue(1, s.Position);
            q.bindValue(2, s.ID);
            MailStore::exec(q);
        }
    } catch (...) {
        // On any exception, the updates done so far are committed before the exception goes on, so
        // rows already written keep their new state.
        transaction.commit();
        throw;
    }
    transaction.commit();
}

void DeleteRule(qint32 ruleId) {
    const std::optional<QSqlDatabase> db = MailDatabase();
    if (!db)
        return;
    MailStore::Transaction transaction(*db);
    MailStore::run(*db, QStringLiteral("delete from MessageRule where ID=?"), {ruleId});
    // After the delete, the remaining rules are read in run order so that the gap left in
    // ExecuteOrder can be closed.
    QSqlQuery rules = MailStore::run(*db, QStringLiteral("select ID, ExecuteOrder from MessageRule order by ExecuteOrder, ID"));
    QList<std::pair<int, QVariant>> order;
    while (rules.next())
        order.append({rules.value(0).toInt(), rules.value(1)});
    // The read is finished before updates on the same table start.
    rules.finish();
    QSqlQuery update = MailStore::prepare(*db, QStringLiteral("update MessageRule set ExecuteOrder=? where ID=?"));
    for (int position = 0; position < order.size(); ++position) {
        // Only rows whose ExecuteOrder differs from their position are rewritten, and a NULL one
        // always is. For example, orders 0, 2 and 5 left after a delete become 0, 1 and 2, using
        // two updates.
        if (!order[position].second.isNull() && order[position].second.toInt() == position)
            continue;
        update.bindValue(0, position);
        update.bindValue(1, order[position].first);
        MailStore::exec(update);
    }
    transaction.commit();
}

qint32 SaveRule(const QSqlDatabase& db, qint32 ruleId, const TRuleRecord& rule) {
    // The same 13 values fill both the update and the insert, in the same column order; Active is
    // always written as 1, outside the list.
    const QVariantList values = {rule.RuleName,    rule.ExecuteOrder,     rule.Subject,     rule.To,
                                 rule.From,        rule.CC,               rule.Body,        rule.Description,
                                 rule.Action,      rule.Folder,           rule.SenderKnown ? 1 : 0,
                                 rule.SenderUnknown ? 1 : 0,              rule.Color};
    MailStore::Transaction transaction(db);
    // A ruleId of -1 asks for a new rule; any other ID is updated in place and made active.
    if (ruleId != -1) {
        QSqlQuery update = MailStore::run(
            db,
            QStringLiteral("update MessageRule set RuleName=?, Active=1, ExecuteOrder=?, Subject=?, \"To\"=?, \"From\"=?, "
                           "CC=?, Body=?, Description=?, Action=?, Folder=?, SenderKnown=?, SenderUnknown=?, Color=? "
                           "where ID=?"),
            values + QVariantList{ruleId});
        // When no row had that ID, control falls through to the insert, and the new ID is returned
        // instead of `ruleId`.
        if (update.numRowsAffected() > 0) {
            transaction.commit();
            return ruleId;
        }
    }
    QSqlQuery insert = MailStore::run(
        db,
        QStringLiteral("insert into MessageRule (RuleName, Active, ExecuteOrder, Subject, \"To\", \"From\", CC, Body, "
                       "Description, Action, Folder, SenderKnown, SenderUnknown, Color) "
                       "values (?, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        values);
    // The new row's ID is taken from the insert before the commit.
    const qint32 id = insert.lastInsertId().toInt();
    transaction.commit();
    return id;
}

}  // namespace RuleRows
