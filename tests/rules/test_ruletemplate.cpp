// The rule editor on the real store: load, change and save every field, the folder and sender
// rules, and folders deleted behind its back.
#include "ModalDialogs.h"
#include "RulesFixture.h"
#include "ScriptedMessageBox.h"
#include "settings/Registry.h"
#include "uPickAdress.h"
#include "uRuleTemplate.h"
#include "uSelectFolder.h"
#include "ui_uRuleTemplate.h"

#include <QColorDialog>
#include <QTableView>

namespace {

// boxes is declared before editor, so it is constructed first. f refers to the editor's form for
// the life of the fixture.
struct RuleEditor : RulesFixture {
    ScriptedMessageBox boxes;
    TRuleTemplate editor;
    Ui::RuleTemplate& f = *editor.Form();

    // Clicks OK; whether the dialog closed with OK.
    bool Ok() {
        // The result is reset to 0 first, so an Accepted left from an earlier OK cannot count as
        // success for this click.
        editor.setResult(0);
        f.Button1->click();
        return editor.result() == QDialog::Accepted;
    }
    // Gives the 14 stored columns in a fixed order joined by '|', with NULL written as "NULL", or
    // "none" when the rule is gone. Note that To comes before From.
    QString Row(int id) const {
        QSqlQuery q = MailStore::run(env.db(), "select RuleName, Active, ExecuteOrder, Subject, \"To\", \"From\", CC, Body, "
                                               "Description, Action, Folder, SenderKnown, SenderUnknown, Color "
                                               "from MessageRule where ID=?", {id});
        if (!q.next())
            return "none";
        QStringList values;
        for (int i = 0; i < 14; ++i)
            values << (q.value(i).isNull() ? "NULL" : q.value(i).toString());
        return values.join('|');
    }
    // isHidden reflects only the widget's own hidden flag. isVisible would also require the dialog
    // itself to be shown, which never happens here.
    static bool Shown(QWidget* w) { return !w->isHidden(); }
};

TEST_F(RuleEditor, LoadsChangesAndSavesEveryField) {
    const int work = AddFolder("Work");
    const int id = AddRule({.name = "old", .active = 0, .order = 4, .subject = "s", .action = 3, .folder = work,
                            .description = "d1\r\nd2", .color = 0x123456, .from = "f@x", .to = "t@x", .cc = "c@x",
                            .body = "b1\r\nb2", .known = 1});
    ASSERT_EQ(editor.LoadRule(id), TRuleTemplate::TLoadResult::Loaded);
    EXPECT_EQ(f.EditRuleName->text(), "old");
    EXPECT_EQ(f.Edit4->text(), "s");
    EXPECT_EQ(f.Edit1->text(), "f@x");
    EXPECT_EQ(f.Edit2->text(), "t@x");
    EXPECT_EQ(f.Edit3->text(), "c@x");
    EXPECT_EQ(f.Memo1->toPlainText(), "b1\nb2");
    EXPECT_EQ(f.MemoDescription->toPlainText(), "d1\nd2");
    EXPECT_TRUE(f.RadioButtonColor->isChecked());
    EXPECT_TRUE(f.CheckBoxKnown->isChecked());
    EXPECT_FALSE(f.Edit1->isEnabled());
    EXPECT_EQ(f.Label5->text(), "Work");
    EXPECT_EQ(editor.FolderId(), work);
    EXPECT_EQ(editor.RuleId(), id);
    EXPECT_EQ(editor.ExecuteOrder(), 4);
    // The stored colour keeps red in its lowest byte, so 0x123456 shows as red 0x56, green 0x34,
    // blue 0x12.
    EXPECT_EQ(f.PanelColor->palette().color(QPalette::Window), QColor(0x56, 0x34, 0x12));

    f.EditRuleName->setText("new");
    f.Edit4->setText("s2");
    f.Edit1->setText("f2");
    f.Edit2->setText("t2");
    f.Edit3->setText("c2");
    f.Memo1->setPlainText("x\ny\n");
    f.MemoDescription->setPlainText("one\rtwo");
    // Clicking Unknown while Known is checked unchecks Known, so the row stores SenderKnown 0 and
    // SenderUnknown 1.
    f.CheckBoxUnKnown->click();
    f.RadioButtonCopy->setChecked(true);
    ASSERT_TRUE(Ok());
    // Stored active, multi-line texts with CR LF, Unknown instead of Known, copy to the same folder.
    EXPECT_EQ(Row(id), QString("new|1|4|s2|t2|f2|c2|x\r\ny\r\n|one\r\ntwo|1|%1|0|1|%2").arg(work).arg(0x123456));
    // OK on a loaded rule updates that row instead of adding another.
    EXPECT_EQ(Count("select count(*) from MessageRule"), 1);
}

TEST_F(RuleEditor, NewRuleKeepsTheLastFolderChoiceAndClearsTheRest) {
    const int work = AddFolder("Work");
    const int id = AddRule({.name = "r", .subject = "s", .folder = work, .color = 9, .from = "a", .known = 1});
    editor.LoadRule(id);
    // ResetForNewRule clears the fields, selects move and sets the colour to 0, but keeps the
    // folder chosen for the loaded rule.
    editor.ResetForNewRule();
    // SetExecuteOrder gives the order the new rule is stored with.
    editor.SetExecuteOrder(7);
    EXPECT_EQ(f.EditRuleName->text(), "");
    EXPECT_EQ(f.Edit1->text(), "");
    EXPECT_TRUE(f.RadioButtonMove->isChecked());
    EXPECT_FALSE(f.CheckBoxKnown->isChecked());
    EXPECT_TRUE(f.Edit1->isEnabled());
    EXPECT_EQ(editor.ColorValue(), 0);
    EXPECT_EQ(f.Label5->text(), "Work");
    f.EditRuleName->setText("second");
    ASSERT_TRUE(Ok());
    // A new row with the name, Active 1, order 7, empty texts, action 0 (move), the kept folder,
    // both sender flags 0 and colour 0.
    EXPECT_EQ(Row(editor.RuleId()), QString("second|1|7|||||||0|%1|0|0|0").arg(work));
    EXPECT_EQ(Count("select count(*) from MessageRule"), 2);
}

TEST_F(RuleEditor, MoveOrCopyNeedsAFolderThatStillExists) {
    const struct {
        int action;
        bool folderChosen;
        bool folderDeleted;
        int folderType;
        bool stored;
    } cases[] = {
        {TRuleTemplate::actMove, false, false, 9, false},
        {TRuleTemplate::actCopy, false, false, 9, false},
        {TRuleTemplate::actMove, true, true, 9, false},   // deleted by another program meanwhile
        {TRuleTemplate::actCopy, true, false, 7, false},  // the address book holds no mail
        {TRuleTemplate::actMove, true, false, 9, true},
        {TRuleTemplate::actDelete, false, false, 9, true},
        {TRuleTemplate::actColor, false, false, 9, true},
    };
    for (const auto& c : cases) {
        TRuleTemplate fresh;
        // Each case uses a fresh dialog and a new folder of the given type. A folder counts as
        // chosen only by loading a rule that names it.
        const int folder = AddFolder("F", c.folderType);
        if (c.folderChosen)
            fresh.LoadRule(AddRule({.folder = folder}));
        else
            fresh.ResetForNewRule();
        if (c.folderDeleted)
            env.exec("delete from Folder where ID=?", {folder});
        const QList<QRadioButton*> radios = {fresh.Form()->RadioButtonMove, fresh.Form()->RadioButtonCopy,
                                             fresh.Form()->RadioButtonDelete, fresh.Form()->RadioButtonColor};
        // The list is indexed by the action value, in the order move, copy, delete, colour.
        radios[c.action]->setChecked(true);
        const int before = Count("select count(*) from MessageRule");
        const int shownBefore = boxes.count();
        fresh.setResult(0);
        fresh.Form()->Button1->click();
        EXPECT_EQ(fresh.result() == QDialog::Accepted, c.stored) << c.action << c.folderChosen << c.folderDeleted;
        // Saving a loaded rule updates its row, so only a new rule adds one.
        EXPECT_EQ(Count("select count(*) from MessageRule") - before, c.stored && !c.folderChosen ? 1 : 0);
        // A refused save shows exactly one message box and leaves the dialog open.
        EXPECT_EQ(boxes.count() - shownBefore, c.stored ? 0 : 1);
        if (!c.stored)
            EXPECT_EQ(boxes.lastText(), "You have to select a folder!");
        // A new delete or colour rule carries the folder of the dialog: none (-1).
        if (c.stored && !c.folderChosen)
            EXPECT_EQ(RuleColumn(fresh.RuleId(), "Folder").toInt(), -1);
    }
}

TEST_F(RuleEditor, LoadedRuleWithAVanishedFolderKeepsItsFolderId) {
    const int gone = AddFolder("Gone");
    const int id = AddRule({.action = 2, .folder = gone});
    env.exec("delete from Folder where ID=?", {gone});
    editor.LoadRule(id);
    // The vanished folder has no name to show, but its ID is kept and stored back unchanged.
    EXPECT_EQ(f.Label5->text(), "");
    EXPECT_EQ(editor.FolderId(), gone);
    ASSERT_TRUE(Ok());
    EXPECT_EQ(RuleColumn(id, "Folder").toInt(), gone);
}

TEST_F(RuleEditor, FolderChoiceBelongsToMoveAndCopy) {
    const int work = AddFolder("Work");
    editor.LoadRule(AddRule({.folder = work}));
    // The folder picker button and its label are shown for move and copy, and hidden for delete
    // and colour.
    EXPECT_TRUE(Shown(f.SpeedButton4) && Shown(f.Label5));
    f.RadioButtonDelete->setChecked(true);
    EXPECT_FALSE(Shown(f.SpeedButton4) || Shown(f.Label5));
    EXPECT_TRUE(Shown(f.PanelColor));
    f.RadioButtonColor->setChecked(true);
    EXPECT_FALSE(Shown(f.SpeedButton4));
    f.RadioButtonMove->setChecked(true);
    EXPECT_TRUE(Shown(f.SpeedButton4) && Shown(f.Label5));
    // Switching back to move shows the folder chosen before.
    EXPECT_EQ(f.Label5->text(), "Work");
    // Loading a colour rule hides the picker without any radio click.
    editor.LoadRule(AddRule({.action = 3}));
    EXPECT_FALSE(Shown(f.SpeedButton4));
}

TEST_F(RuleEditor, SenderFlagsExcludeEachOtherAndSwitchTheFromEdit) {
    editor.ResetForNewRule();
    // Whenever either sender flag is checked, the From edit is disabled, but its text stays.
    f.Edit1->setText("kept@x");
    const struct {
        QCheckBox* box;
        bool known, unknown, editEnabled;
    } clicks[] = {
        {f.CheckBoxUnKnown, false, true, false},
        {f.CheckBoxKnown, true, false, false},   // checking Known unchecks Unknown
        {f.CheckBoxKnown, false, false, true},   // unchecking it enables the edit again
        {f.CheckBoxKnown, true, false, false},
        {f.CheckBoxUnKnown, false, true, false},
        {f.CheckBoxUnKnown, false, false, true},
    };
    for (const auto& c : clicks) {
        c.box->click();
        EXPECT_EQ(f.CheckBoxKnown->isChecked(), c.known);
        EXPECT_EQ(f.CheckBoxUnKnown->isChecked(), c.unknown);
        EXPECT_EQ(f.Edit1->isEnabled(), c.editEnabled);
    }
    // This click checks Known, so the rule stores SenderKnown 1 along with From, even though the
    // edit was disabled.
    f.CheckBoxKnown->click();
    f.RadioButtonDelete->setChecked(true);
    ASSERT_TRUE(Ok());
    EXPECT_EQ(RuleColumn(editor.RuleId(), "From").toString(), "kept@x");  // stored either way
    EXPECT_EQ(RuleColumn(editor.RuleId(), "SenderKnown").toInt(), 1);
}

TEST_F(RuleEditor, CancelStoresNothingAndTheNextLoadShowsTheStoredRule) {
    const int id = AddRule({.name = "stored", .subject = "s"});
    const QString before = Row(id);
    editor.LoadRule(id);
    f.EditRuleName->setText("typed");
    // Button2 cancels the dialog.
    f.Button2->click();
    EXPECT_EQ(editor.result(), QDialog::Rejected);
    EXPECT_EQ(Row(id), before);
    // Loading again reads the store, not the text still typed in the dialog.
    editor.LoadRule(id);
    EXPECT_EQ(f.EditRuleName->text(), "stored");
}

TEST_F(RuleEditor, RuleDeletedWhileOpenIsStoredAsANewRule) {
    const int id = AddRule({.name = "r", .action = 2});
    editor.LoadRule(id);
    // The rule is deleted while the dialog holds it. OK then inserts a new row with a new ID, and
    // loading the old ID gives NoSuchRule.
    env.exec("delete from MessageRule where ID=?", {id});
    ASSERT_TRUE(Ok());
    EXPECT_NE(editor.RuleId(), id);
    EXPECT_EQ(RuleColumn(editor.RuleId(), "RuleName").toString(), "r");
    EXPECT_EQ(editor.LoadRule(id), TRuleTemplate::TLoadResult::NoSuchRule);
}

TEST_F(RuleEditor, LongConditionsAreStoredWhole) {
    QStringList addresses;
    // 3000 addresses joined by ';' give over 40000 characters for each of the four condition
    // edits.
    for (int i = 0; i < 3000; ++i)
        addresses << QString("someone%1@example.org").arg(i);
    const QString all = addresses.join(';');
    ASSERT_GT(all.size(), 40000);
    editor.ResetForNewRule();
    for (QLineEdit* edit : {f.Edit1, f.Edit2, f.Edit3, f.Edit4})
        edit->setText(all);
    f.RadioButtonColor->setChecked(true);
    ASSERT_TRUE(Ok());
    for (const char* column : {"From", "To", "CC", "Subject"})
        EXPECT_EQ(RuleColumn(editor.RuleId(), column).toString().size(), all.size()) << column;
}

TEST_F(RuleEditor, ColourIsStoredAsTheStoreKeepsIt) {
    // A value outside the RGB range (a system colour) goes back unchanged unless a colour is picked.
    const int id = AddRule({.action = 3, .color = int(0x80000005)});
    editor.LoadRule(id);
    ASSERT_TRUE(Ok());
    EXPECT_EQ(RuleColumn(id, "Color").toInt(), int(0x80000005));

    editor.LoadRule(id);
    // Answering false cancels the colour dialog.
    AnswerNextModal<QColorDialog>(false);  // Cancel keeps the colour
    editor.PanelColorClick();
    EXPECT_EQ(editor.ColorValue(), int(0x80000005));
    AnswerNextModal<QColorDialog>(true, [](QColorDialog* d) { d->setCurrentColor(QColor(0x11, 0x22, 0x33)); });
    editor.PanelColorClick();
    ASSERT_TRUE(Ok());
    // The picked colour is stored with red in the lowest byte, so red 0x11, green 0x22, blue 0x33
    // becomes 0x332211.
    EXPECT_EQ(RuleColumn(id, "Color").toInt(), 0x332211);
}

TEST_F(RuleEditor, PickersFillTheirTargets) {
    const int work = AddFolder("Work");
    env.exec("insert into Contacts (FirstName, LastName, EMail) values ('Ann', 'Smith', 'ann@x.org')");
    editor.ResetForNewRule();
    f.Edit2->setText("bob@y.org");
    // Button3 adds the contact's address. It is appended to the text already there with ';', and
    // the picker's target is cleared once it closes.
    AnswerNextModal<TPickAdress>(true, [](TPickAdress* d) { d->findChild<QPushButton*>("Button3")->click(); });
    f.SpeedButton2->click();
    EXPECT_EQ(f.Edit2->text(), "bob@y.org;ann@x.org");
    EXPECT_EQ(editor.GetAddressPicker()->TargetEdit(), nullptr);

    AnswerNextModal<TSelectFolder>(true, [work](TSelectFolder* d) {
        // Selects Work's node by its folder ID in the picker's tree.
        d->DBTreeView1()->setCurrentItem(d->DBTreeView1()->FindNodeById(work));
    });
    f.SpeedButton4->click();
    EXPECT_EQ(f.Label5->text(), "Work");
    EXPECT_EQ(editor.FolderId(), work);
    ASSERT_TRUE(Ok());
    EXPECT_EQ(RuleColumn(editor.RuleId(), "Folder").toInt(), work);
}

TEST_F(RuleEditor, MissingStoreKeepsTheDialogOpen) {
    editor.ResetForNewRule();
    f.EditRuleName->setText("typed");
    f.RadioButtonDelete->setChecked(true);
    // With the store path pointing at a file that does not exist, OK shows the "is missing!"
    // message. The dialog stays open with the typed text intact.
    TRegIniFile(QStringLiteral("\\Software\\Morvane\\Nuvix")).WriteString("DB", "path", env.dir() + "/nowhere");
    EXPECT_FALSE(Ok());
    EXPECT_TRUE(boxes.lastText().endsWith("is missing!"));
    EXPECT_EQ(f.EditRuleName->text(), "typed");
}

}  // namespace
