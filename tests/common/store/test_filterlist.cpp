// The active rules run one after another on a folder, each seeing what the ones before did.
#include "QtPrinters.h"
#include "TempRoot.h"
#include "core/NuvixError.h"
#include "uDataUtilities.h"
#include "store/uFilterUser.h"
#include "store/MailStore.h"

#include <gtest/gtest.h>

namespace {

// The defaults describe an active rule at order 1 that moves subjects matching *hit* to folder 9;
// each test overrides only the fields it needs.
struct RuleRow {
    int order = 1;
    int action = TMailFilter::ActionMove;
    int folder = 9;
    QString subject = QStringLiteral("*hit*");
    int color = 0;
    int active = 1;
};

// Returns the ID of the new rule; the rule name and body are fixed.
int addRule(const TempRoot& env, const RuleRow& r) {
    return int(env.exec("insert into MessageRule (RuleName, Active, ExecuteOrder, Subject, Body, Action, Folder, Color) "
                        "values ('r', ?, ?, ?, '', ?, ?, ?)",
                        {r.active, r.order, r.subject, r.action, r.folder, r.color}));
}

// Every message shares the UID '{U}' and lands in folder -1, the folder that ApplyAll(-1) runs
// over.
qint64 addMail(const TempRoot& env, const QString& subject) {
    return env.exec("insert into Mail (UID, Subject, ID_Folder) values ('{U}', ?, -1)", {subject});
}

// Only the ID is bound; the column name is pasted into the SQL text.
QVariant column(const TempRoot& env, const char* name, qint64 id) {
    return env.scalar(QString("select %1 from Mail where ID=?").arg(name), {id});
}

}  // namespace

TEST(MailFilterList, NoActiveRuleChangesNothing) {
    TempRoot env;
    addRule(env, {.active = 0});
    const qint64 id = addMail(env, "a hit");
    TMailFilterList list;
    list.LoadActiveRules();
    EXPECT_EQ(list.Count(), 0);
    list.ApplyAll(-1);
    EXPECT_EQ(column(env, "ID_Folder", id).toInt(), -1);
}

TEST(MailFilterList, RunsByExecuteOrderThenIdAndSkipsListedIds) {
    TempRoot env;
    // Inserted out of order, the rules must sort by ExecuteOrder and then by ID: first at order 1,
    // then second and tie at order 2 with ascending IDs.
    const int second = addRule(env, {.order = 2, .action = TMailFilter::ActionColor, .color = 5});
    const int first = addRule(env, {.order = 1});
    const int tie = addRule(env, {.order = 2, .action = TMailFilter::ActionColor, .color = 6});
    TMailFilterList list;
    list.LoadActiveRules();
    // A second load still leaves three rules, because rules already listed are skipped.
    list.LoadActiveRules();
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Items(0)->ID, first);
    EXPECT_EQ(list.Items(1)->ID, second);
    EXPECT_EQ(list.Items(2)->ID, tie);
    EXPECT_EQ(list.FindById(tie), list.Items(2));
    EXPECT_EQ(list.FindById(4711), nullptr);

    // A listed rule keeps its old values when its row comes again.
    env.exec("update MessageRule set Folder=11 where ID=?", {first});
    // A fresh query on the first rule's row, which now holds Folder 11.
    std::optional<QSqlQuery> q = OpenSql("select * from MessageRule where ID=?", {first});
    ASSERT_TRUE(q && q->next());
    list.AddFromQuery(*q);
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.FindById(first)->Folder, 9);

    // The move runs first, so the colour rules find nothing left in the folder.
    const qint64 id = addMail(env, "hit");
    // The move at order 1 takes the message out of folder -1, so the colour rules at order 2 match
    // nothing and Color stays NULL.
    list.ApplyAll(-1);
    EXPECT_EQ(column(env, "ID_Folder", id).toInt(), 9);
    EXPECT_TRUE(column(env, "Color", id).isNull());
}

TEST(MailFilterList, ColourBeforeMoveBothActAndEmptyRuleStopsNothing) {
    TempRoot env;
    // A rule with an empty subject has no condition, matches nothing, and does not stop the rules
    // after it.
    addRule(env, {.order = 1, .subject = ""});  // no condition: changes nothing
    addRule(env, {.order = 2, .action = TMailFilter::ActionColor, .color = 5});
    addRule(env, {.order = 3});
    addRule(env, {.order = 4, .action = 7});  // unknown action: builds nothing
    const qint64 id = addMail(env, "hit");
    const qint64 other = addMail(env, "miss");
    TMailFilterList list;
    list.LoadActiveRules();
    list.ApplyAll(-1);
    // The colour rule at order 2 runs before the move at order 3, so the message ends up both
    // coloured 5 and in folder 9, while miss stays put.
    EXPECT_EQ(column(env, "Color", id).toInt(), 5);
    EXPECT_EQ(column(env, "ID_Folder", id).toInt(), 9);
    EXPECT_EQ(column(env, "ID_Folder", other).toInt(), -1);
}

TEST(MailFilterList, CopyToStagingAndDeleteKeepsAttachmentRows) {
    TempRoot env;
    // Copying into folder -1 itself and then moving within -1 leaves two rows with the subject
    // copy in that folder.
    addRule(env, {.order = 1, .action = TMailFilter::ActionCopy, .folder = -1, .subject = "*copy*"});
    addRule(env, {.order = 2, .action = TMailFilter::ActionMove, .folder = -1, .subject = "*copy*"});
    addRule(env, {.order = 3, .action = TMailFilter::ActionDelete, .subject = "*spam*"});
    addMail(env, "copy");
    addMail(env, "spam");
    // Through the shared UID this attachment row belongs to every message; deleting spam must not
    // remove it.
    env.exec("insert into Attachements (UID, FileName, Size, Data) values ('{U}', 'a.txt', 1, x'41')");
    TMailFilterList list;
    list.LoadActiveRules();
    list.ApplyAll(-1);
    EXPECT_EQ(env.scalar("select count(*) from Mail where ID_Folder=-1 and Subject='copy'").toInt(), 2);
    EXPECT_EQ(env.scalar("select count(*) from Mail where Subject='spam'").toInt(), 0);
    EXPECT_EQ(env.scalar("select count(*) from Attachements").toInt(), 1);
}

TEST(MailFilterList, FailingRuleStopsTheRest) {
    TempRoot env;
    // The trigger aborts any update that moves a message to folder 13, so the move rule at order 2
    // fails.
    env.exec("create trigger refuse before update of ID_Folder on Mail when new.ID_Folder=13 "
             "begin select raise(abort, 'refused by test'); end");
    addRule(env, {.order = 1, .action = TMailFilter::ActionColor, .color = 1});
    addRule(env, {.order = 2, .folder = 13});
    addRule(env, {.order = 3, .action = TMailFilter::ActionColor, .color = 3});
    const qint64 id = addMail(env, "hit");
    TMailFilterList list;
    list.LoadActiveRules();
    // Rule 1's colour remains, the move was refused, and rule 3 never ran, so Color is 1 rather
    // than 3.
    EXPECT_THROW(list.ApplyAll(-1), StoreError);
    EXPECT_EQ(column(env, "Color", id).toInt(), 1);
    EXPECT_EQ(column(env, "ID_Folder", id).toInt(), -1);
}

TEST(MailFilterList, NullColumnEndsLoadingKeepingEarlierRules) {
    TempRoot env;
    addRule(env, {.order = 1});
    const int broken = addRule(env, {.order = 2});
    // A NULL Action makes loading throw at this row, after the rule at order 1 has already been
    // listed.
    env.exec("update MessageRule set Action=NULL where ID=?", {broken});
    TMailFilterList list;
    EXPECT_THROW(list.LoadActiveRules(), StoreError);
    EXPECT_EQ(list.Count(), 1);
}

TEST(MailFilterList, KeepsWorkingWhenTheConnectionIsReopened) {
    TempRoot env;
    addRule(env, {.order = 1});
    TMailFilterList list;
    list.LoadActiveRules();
    const qint64 first = addMail(env, "hit one");
    list.ApplyAll(-1);
    // Closing the shared connection between runs; the second run must still move the new message,
    // so the list does not depend on the connection that was open when it loaded.
    MailStore::closeConnection();
    const qint64 second = addMail(env, "hit two");
    list.ApplyAll(-1);
    EXPECT_EQ(column(env, "ID_Folder", first).toInt(), 9);
    EXPECT_EQ(column(env, "ID_Folder", second).toInt(), 9);
}
