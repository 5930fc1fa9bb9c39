// The rule list frame on the real store: order, check marks, moves, delete, add and modify.
#include "IniFile.h"
#include "ModalDialogs.h"
#include "RulesFixture.h"
#include "ScriptedMessageBox.h"
#include "frFilterList.h"
#include "uRuleTemplate.h"
#include "ui_frFilterList.h"
#include "ui_uRuleTemplate.h"

#include <QListWidget>
#include <QPlainTextEdit>

namespace {

// The helpers read only what the frame shows: item texts, check marks, button states and the
// selected row.
struct FrameTest : RulesFixture {
    // Each item becomes its text plus "+" when checked (active) or "-" otherwise, e.g. "a+".
    static QStringList Names(const TFrameFilterList& f) {
        QStringList names;
        for (int i = 0; i < f.Form()->CheckListBox->count(); ++i)
            names << f.Form()->CheckListBox->item(i)->text() +
                         (f.Form()->CheckListBox->item(i)->checkState() == Qt::Checked ? "+" : "-");
        return names;
    }
    // Gives "up" or "down" for an enabled button and "--" for a disabled one. "----" means the
    // selection cannot move, and "up--" means it can only move up.
    static QString MoveButtons(const TFrameFilterList& f) {
        return QString(f.Form()->ButtonUp->isEnabled() ? "up" : "--") + (f.Form()->ButtonDown->isEnabled() ? "down" : "--");
    }
    // Row -1 clears the selection.
    static void Select(TFrameFilterList& f, int row) { f.Form()->CheckListBox->setCurrentRow(row); }
};

// With no rule selected, modify, delete and up do nothing at all, not even show a message box.
TEST_F(FrameTest, EmptyTableGivesAnEmptyListAndInertButtons) {
    ScriptedMessageBox boxes;
    TFrameFilterList frame;
    EXPECT_EQ(frame.Form()->CheckListBox->count(), 0);
    EXPECT_EQ(MoveButtons(frame), "----");
    frame.Form()->ButtonModify->click();
    frame.Form()->ButtonDelete->click();
    frame.Form()->ButtonUp->click();
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(frame.Form()->Memo1->toPlainText(), "");
}

TEST_F(FrameTest, ListsRulesByOrderThenIdWithTheirStateAndDescription) {
    // The expected order is n (NULL), a (0), c (2), b (2): c and b share order 2, and c comes
    // first because it has the lower ID.
    AddRule({.name = "c", .order = 2, .description = "third"});
    AddRule({.name = "a", .active = 0, .order = 0, .description = "first\r\nline two"});
    AddRule({.name = "b", .active = 0, .order = 2});
    AddRule({.name = "n", .order = QVariant()});  // NULL sorts first
    TFrameFilterList frame;
    EXPECT_EQ(Names(frame), QStringList({"n+", "a-", "c+", "b-"}));
    // Loading selects nothing, so both move buttons start disabled.
    EXPECT_EQ(frame.Form()->CheckListBox->currentRow(), -1);
    EXPECT_EQ(MoveButtons(frame), "----");
    const struct {
        int row;
        QString memo;
        QString buttons;
    } selections[] = {{1, "first\nline two", "updown"}, {0, "", "--down"}, {3, "", "up--"}, {2, "third", "updown"}, {-1, "", "----"}};
    for (const auto& s : selections) {
        Select(frame, s.row);
        EXPECT_EQ(frame.Form()->Memo1->toPlainText(), s.memo) << s.row;
        EXPECT_EQ(MoveButtons(frame), s.buttons) << s.row;
    }
}

TEST_F(FrameTest, SingleRuleCannotMove) {
    AddRule({});
    TFrameFilterList frame;
    Select(frame, 0);
    EXPECT_EQ(MoveButtons(frame), "----");
}

TEST_F(FrameTest, MovingRewritesEveryOrderAndKeepsStateAndDescription) {
    const int a = AddRule({.name = "a", .order = 0, .description = "A"});
    const int b = AddRule({.name = "b", .active = 0, .order = 5, .description = "B"});
    const int c = AddRule({.name = "c", .order = 9, .description = "C"});
    TFrameFilterList frame;
    // Moving b up from row 1 rewrites every rule's order to its row. In ID order, a goes from 0 to
    // 1, b from 5 to 0 and c from 9 to 2, and b's Active stays 0.
    Select(frame, 1);
    frame.Form()->ButtonUp->click();
    EXPECT_EQ(Names(frame), QStringList({"b-", "a+", "c+"}));
    // The selection follows the moved item to row 0, so only down is enabled.
    EXPECT_EQ(frame.Form()->CheckListBox->currentRow(), 0);
    EXPECT_EQ(MoveButtons(frame), "--down");
    EXPECT_EQ(frame.Form()->Memo1->toPlainText(), "B");
    EXPECT_EQ(RuleStates(), QStringList({QString("%1:1:1").arg(a), QString("%1:0:0").arg(b), QString("%1:2:1").arg(c)}));

    // Two moves down take b from row 0 to row 2; the selection goes with it, leaving only up
    // enabled.
    frame.Form()->ButtonDown->click();
    frame.Form()->ButtonDown->click();
    EXPECT_EQ(Names(frame), QStringList({"a+", "c+", "b-"}));
    EXPECT_EQ(MoveButtons(frame), "up--");
    // Each item keeps its own description after moves.
    for (const auto& [row, text] : {std::pair{0, "A"}, {1, "C"}, {2, "B"}}) {
        Select(frame, row);
        EXPECT_EQ(frame.Form()->Memo1->toPlainText(), text);
    }
    // The stored order survives a reload.
    frame.LoadRules();
    EXPECT_EQ(Names(frame), QStringList({"a+", "c+", "b-"}));
}

TEST_F(FrameTest, ToggleWritesThatRuleOnlyAndOnlyForARealToggle) {
    const int a = AddRule({.name = "a", .order = 0});
    const int b = AddRule({.name = "b", .order = 7});
    const int c = AddRule({.name = "c", .order = 9});
    TFrameFilterList frame;
    QListWidgetItem* item = frame.Form()->CheckListBox->item(1);
    // The toggle writes b's Active as 0 and sets its ExecuteOrder to its row, 1 instead of 7. a
    // and c keep 0 and 9.
    item->setCheckState(Qt::Unchecked);  // what a click on the box does
    EXPECT_EQ(RuleStates(), QStringList({QString("%1:0:1").arg(a), QString("%1:1:0").arg(b), QString("%1:9:1").arg(c)}));
    // Changing other data of an item writes nothing.
    env.exec("update MessageRule set Active=1 where ID=?", {b});
    item->setText("renamed");
    item->setData(Qt::ToolTipRole, "tip");
    EXPECT_EQ(RuleColumn(b, "Active").toInt(), 1);
    // The list is not reloaded: checking again writes the item's state.
    frame.Form()->CheckListBox->item(2)->setCheckState(Qt::Unchecked);
    frame.Form()->CheckListBox->item(2)->setCheckState(Qt::Checked);
    EXPECT_EQ(RuleColumn(c, "ExecuteOrder").toInt(), 2);
    EXPECT_EQ(RuleColumn(c, "Active").toInt(), 1);
    EXPECT_EQ(frame.Form()->CheckListBox->item(1)->text(), "renamed");
}

TEST_F(FrameTest, DeleteAsksAndCloseTheGap) {
    AddRule({.name = "a", .order = 0});
    const int b = AddRule({.name = "b", .order = 3});
    // b and c share order 3. After a is deleted the gap closes, and the orders become 0, 1, 2 in
    // list order (b before c by ID).
    const int c = AddRule({.name = "c", .order = 3});
    const int d = AddRule({.name = "d", .order = 8});
    ScriptedMessageBox boxes;
    TFrameFilterList frame;
    Select(frame, 0);
    // Answering No keeps all four rules.
    boxes.answer(MsgResult::No);
    frame.Form()->ButtonDelete->click();
    EXPECT_EQ(boxes.lastText(), "Do you want to delete this rule permanently?");
    EXPECT_EQ(boxes.shown().back().buttons, MsgButtons::YesNo);
    EXPECT_EQ(Names(frame).size(), 4);

    boxes.answer(MsgResult::Yes);
    frame.Form()->ButtonDelete->click();
    EXPECT_EQ(Names(frame), QStringList({"b+", "c+", "d+"}));
    // After a deletion nothing is selected and both move buttons are off.
    EXPECT_EQ(frame.Form()->CheckListBox->currentRow(), -1);
    EXPECT_EQ(MoveButtons(frame), "----");
    EXPECT_EQ(RuleStates(), QStringList({QString("%1:0:1").arg(b), QString("%1:1:1").arg(c), QString("%1:2:1").arg(d)}));
}

TEST_F(FrameTest, AddStoresANewRuleLastAndCancelAddsNothing) {
    AddRule({.name = "a", .order = 0});
    AddRule({.name = "b", .active = 0, .order = 1});
    ScriptedMessageBox boxes;
    TFrameFilterList frame;
    // The editor closes without being accepted, so the typed name is not stored.
    AnswerNextModal<TRuleTemplate>(false, [](TRuleTemplate* d) { d->Form()->EditRuleName->setText("cancelled"); });
    frame.Form()->ButtonAdd->click();
    EXPECT_EQ(Names(frame), QStringList({"a+", "b-"}));

    // Button1 is the editor's OK and is clicked while the editor runs modally. A delete rule needs
    // no folder, so it is accepted.
    OnNextModal<TRuleTemplate>([](TRuleTemplate* d) {
        d->Form()->EditRuleName->setText("new");
        d->Form()->Edit4->setText("*x*");
        d->Form()->RadioButtonDelete->setChecked(true);
        d->Form()->Button1->click();
    });
    frame.Form()->ButtonAdd->click();
    EXPECT_EQ(Names(frame), QStringList({"a+", "b-", "new+"}));
    // The new rule's order equals the number of rules already there, 2, which puts it last. It is
    // stored active.
    EXPECT_EQ(env.scalar("select ExecuteOrder from MessageRule where RuleName='new'").toInt(), 2);
    // After an add nothing is selected.
    EXPECT_EQ(MoveButtons(frame), "----");
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(FrameTest, ModifyStoresAndSelectsTheSamePositionAgain) {
    AddRule({.name = "a", .order = 0});
    const int b = AddRule({.name = "b", .active = 0, .order = 1, .description = "old"});
    AddRule({.name = "c", .order = 2});
    TFrameFilterList frame;
    Select(frame, 1);
    OnNextModal<TRuleTemplate>([](TRuleTemplate* d) {
        EXPECT_EQ(d->Form()->EditRuleName->text(), "b");
        d->Form()->EditRuleName->setText("b2");
        d->Form()->MemoDescription->setPlainText("new\ntext");
        d->Form()->Button1->click();
    });
    frame.Form()->ButtonModify->click();
    // b was inactive before; saving from the editor stores it active, shown as "b2+".
    EXPECT_EQ(Names(frame), QStringList({"a+", "b2+", "c+"}));  // a changed rule is active
    EXPECT_EQ(frame.Form()->CheckListBox->currentRow(), 1);
    EXPECT_EQ(frame.Form()->Memo1->toPlainText(), "new\ntext");
    EXPECT_EQ(MoveButtons(frame), "updown");
    // The memo shows LF, while the store keeps CR LF.
    EXPECT_EQ(RuleColumn(b, "Description").toString(), "new\r\ntext");
}

TEST_F(FrameTest, ModifyOfARuleDeletedElsewhereSaysSoAndReloads) {
    AddRule({.name = "a", .order = 0});
    const int b = AddRule({.name = "b", .order = 1});
    ScriptedMessageBox boxes;
    TFrameFilterList frame;
    Select(frame, 1);
    // The rule is deleted outside the frame while still listed and selected.
    env.exec("delete from MessageRule where ID=?", {b});
    frame.Form()->ButtonModify->click();
    EXPECT_EQ(boxes.lastText(), "This rule no longer exists.");
    // After the message the list is reloaded, so b disappears.
    EXPECT_EQ(Names(frame), QStringList({"a+"}));
}

TEST_F(FrameTest, CaptionsFromALanguageFile) {
    TFrameFilterList frame;
    // Only keys of [FrameFilterList] apply. ButtonDelete sits under [Other], so it and
    // LabelDescription keep their default captions.
    const TIniFile ini = TIniFile::FromBytes("[FrameFilterList]\nButtonAdd=Neu\nLabelRules=Regeln\n[Other]\nButtonDelete=x\n");
    frame.TranslateCaptions(ini);
    EXPECT_EQ(frame.Form()->ButtonAdd->text(), "Neu");
    EXPECT_EQ(frame.Form()->LabelRules->text(), "Regeln");
    EXPECT_EQ(frame.Form()->ButtonDelete->text(), "Delete");
    EXPECT_EQ(frame.Form()->LabelDescription->text(), "Description");
}

}  // namespace
