// Running rules on a folder without a window, on the real store.
#include "RulesFixture.h"
#include "ScriptedMessageBox.h"
#include "core/NuvixError.h"
#include "settings/Registry.h"
#include "uRuleRunner.h"

namespace {

using RuleRunner = RulesFixture;

// The rule is inactive, yet running it by ID still works. The default action 0 moves every match
// of "*invoice*" into Work.
TEST_F(RuleRunner, ChosenRuleRunsOnTheFolderActiveOrNot) {
    const int work = AddFolder("Work");
    const int inactive = AddRule({.active = 0, .subject = "*invoice*", .folder = work});
    const int inbox = AddMail("invoice 7", InboxId);
    const int staged = AddMail("invoice 8", StagingFolderId);
    // Only the given folder is searched, so the staged mail stays where it is.
    EXPECT_EQ(RunRule(inactive, InboxId), TRuleRunOutcome::Ran);
    EXPECT_EQ(MailColumn(inbox, "ID_Folder").toInt(), work);
    EXPECT_EQ(MailColumn(staged, "ID_Folder").toInt(), StagingFolderId);
    // RunRuleOnStaging runs the same rule on StagingFolderId.
    EXPECT_EQ(RunRuleOnStaging(inactive), TRuleRunOutcome::Ran);
    EXPECT_EQ(MailColumn(staged, "ID_Folder").toInt(), work);
}

TEST_F(RuleRunner, AllActiveRulesRunInOrderAndSeeEachOthersWork) {
    const int work = AddFolder("Work");
    // Rules run by ExecuteOrder, so the order-1 move runs before this order-2 colour rule.
    AddRule({.order = 2, .subject = "*x*", .action = 3, .color = 255});               // colours what is in Work by then
    AddRule({.order = 1, .subject = "*x*", .folder = work});
    // Were this order-0 delete rule run, the mail would be gone before anything else matched.
    AddRule({.active = 0, .order = 0, .subject = "*x*", .action = 2});               // inactive: never runs
    const int mail = AddMail("x", InboxId);
    EXPECT_EQ(RunAllRules(InboxId), TRuleRunOutcome::Ran);
    EXPECT_EQ(MailColumn(mail, "ID_Folder").toInt(), work);
    EXPECT_TRUE(MailColumn(mail, "Color").isNull());  // the colour rule ran on the inbox, which is empty now
    // A run on Work applies the colour rule there, and 255 is stored as given.
    EXPECT_EQ(RunAllRules(work), TRuleRunOutcome::Ran);
    EXPECT_EQ(MailColumn(mail, "Color").toInt(), 255);
}

TEST_F(RuleRunner, DeleteRuleTakesTheAttachmentRowsOfWhatItRemoves) {
    const int work = AddFolder("Work");
    // UIDs are given explicitly so that one Work mail and one inbox mail share "{SHARED}".
    const int gone = AddMail("spam", InboxId, "{GONE}");
    const int copy = AddMail("spam", work, "{SHARED}");  // a copy rule's copy shares its original's UID
    AddMail("spam", InboxId, "{SHARED}");
    const int kept = AddMail("ham", InboxId, "{KEPT}");
    // Two rows for "{GONE}" check that every attachment row of a removed UID goes. "{ORPHAN}"
    // belongs to no mail at all.
    for (const char* uid : {"{GONE}", "{GONE}", "{SHARED}", "{KEPT}", "{ORPHAN}"})
        env.exec("insert into Attachements (UID, FileName, Size, Data) values (?, 'a.bin', 1, x'00')", {uid});
    // The subject "spam" has no wildcard, so only the two inbox spam mails match; "ham" does not.
    const int rule = AddRule({.subject = "spam", .action = 2});
    EXPECT_EQ(RunRule(rule, InboxId), TRuleRunOutcome::Ran);
    EXPECT_FALSE(MailColumn(gone, "ID").isValid());
    EXPECT_EQ(MailColumn(copy, "ID").toInt(), copy);
    EXPECT_EQ(MailColumn(kept, "ID").toInt(), kept);
    EXPECT_EQ(Count("select count(*) from Attachements where UID='{GONE}'"), 0);
    // The shared UID's row stays because the Work mail still holds that UID after the inbox mail
    // is removed.
    EXPECT_EQ(Count("select count(*) from Attachements where UID='{SHARED}'"), 1);  // the copy still needs it
    EXPECT_EQ(Count("select count(*) from Attachements where UID='{KEPT}'"), 1);
    EXPECT_EQ(Count("select count(*) from Attachements where UID='{ORPHAN}'"), 1);  // not this run's doing
}

TEST_F(RuleRunner, FailingRuleStopsTheRunAndKeepsWhatRanBefore) {
    const int work = AddFolder("Work");
    AddRule({.order = 0, .subject = "a1", .folder = work});
    AddRule({.order = 1, .subject = "*a*", .action = 3, .color = 7});
    AddRule({.order = 2, .subject = "*a*", .action = 2});
    const int moved = AddMail("a1", InboxId);
    const int left = AddMail("a3", InboxId);
    // The trigger makes every Color update fail. The second rule only finds "a3", since "a1" has
    // already moved to Work, and the update on it raises the error.
    env.exec("create trigger refuse_colour before update of Color on Mail begin select raise(abort, 'colour refused'); end");
    try {
        RunAllRules(InboxId);
        ADD_FAILURE() << "the failing rule raised nothing";
    } catch (const StoreError& e) {
        EXPECT_TRUE(e.text().contains("colour refused")) << e.text().toStdString();
    }
    // Each rule's changes are committed on their own, so the move done before the failure is kept.
    EXPECT_EQ(MailColumn(moved, "ID_Folder").toInt(), work);  // the first rule's work is committed
    EXPECT_TRUE(MailColumn(left, "ID").isValid());            // the delete rule after the failure never ran
    EXPECT_TRUE(MailColumn(left, "Color").isNull());
}

TEST_F(RuleRunner, UnknownRuleOrMissingStoreRunsNothing) {
    const int mail = AddMail("a", InboxId);
    AddRule({.subject = "a", .action = 2});
    // An unknown rule ID gives NoSuchRule; no other rule runs instead.
    EXPECT_EQ(RunRule(999, InboxId), TRuleRunOutcome::NoSuchRule);
    EXPECT_EQ(MailColumn(mail, "ID").toInt(), mail);

    ScriptedMessageBox boxes;
    // Points the store path in the settings at a file that does not exist. Each later run returns
    // NoStore and shows one message box, two in all.
    TRegIniFile(QStringLiteral("\\Software\\Morvane\\Nuvix")).WriteString("DB", "path", env.dir() + "/nowhere");
    EXPECT_EQ(RunAllRules(InboxId), TRuleRunOutcome::NoStore);
    EXPECT_EQ(RunRule(1, InboxId), TRuleRunOutcome::NoStore);
    EXPECT_EQ(boxes.count(), 2);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("Database \"%1/nowhere\" is missing!").arg(env.dir()));
}

}  // namespace
