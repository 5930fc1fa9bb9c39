// The editor's spelling check and thesaurus on a real editing surface with the system's en_US
// dictionaries: what the check stops at, what each answer does to the document, where learned
// words go, and the thesaurus' look-up and replacement.
#include "SpellOptionsDialog.h"
#include "SpellWindow.h"
#include "SpellWords.h"
#include "ThesaurusDialog.h"
#include "settings/Registry.h"
#include "uRegUtils.h"
#include "uSpelling.h"
#include "ui_SpellCheckDialog.h"
#include "ui_ThesaurusDialog.h"

#include <QCheckBox>
#include <QFile>
#include <gtest/gtest.h>

using EditorProbe::eval;

TEST(SpellCheck, StepsThroughTheBodyAndChangesIt) {
    SpellWindow w;
    ASSERT_TRUE(w.load(QStringLiteral("<p>&gt; teh quoted line</p>"
                                      "<p>Thsi is a <b>tset</b> of the the spelling, see www.exampel.org. "
                                      "Thsi again and Nuvixx.</p>")));
    ASSERT_TRUE(EditorProbe::caretIn(*w.editor, QStringLiteral("again"), 2));

    w.spelling->MenuItemSpellingClick();
    TSpellCheckDialog* dialog = w.spelling->SpellDialog();
    ASSERT_TRUE(dialog->isVisible());
    // Quoted lines are left out; the first unknown word is selected with its suggestions.
    EXPECT_EQ(w.reported(), QStringLiteral("Thsi"));
    EXPECT_EQ(w.selected(), QStringLiteral("Thsi"));
    EXPECT_EQ(w.ui().lblProblem->text(), QStringLiteral("Not in dictionary:"));
    ASSERT_FALSE(w.ui().lstSuggestions->findItems(QStringLiteral("This"), Qt::MatchExactly).isEmpty());

    // Change all: this one and every later one.
    w.ui().edtChangeTo->setText(QStringLiteral("This"));
    w.click(w.ui().cmdChangeAll);
    EXPECT_EQ(w.reported(), QStringLiteral("tset"));
    // A suggestion chosen from the list; the change keeps the word's formatting.
    w.ui().lstSuggestions->setCurrentItem(w.ui().lstSuggestions->findItems(QStringLiteral("test"), Qt::MatchExactly).value(0));
    EXPECT_EQ(w.ui().edtChangeTo->text(), QStringLiteral("test"));
    w.click(w.ui().cmdChange);
    EXPECT_EQ(eval(*w.editor, QStringLiteral("document.querySelector('b').textContent")).toString(), QStringLiteral("test"));

    // A word written twice; changing it to nothing removes it with its blank.
    EXPECT_EQ(w.ui().lblProblem->text(), QStringLiteral("Repeated word:"));
    EXPECT_EQ(w.reported(), QStringLiteral("the"));
    EXPECT_TRUE(w.ui().edtChangeTo->text().isEmpty());
    w.click(w.ui().cmdChange);

    // Internet addresses are left out; the second "Thsi" was changed without asking.
    EXPECT_EQ(w.reported(), QStringLiteral("Nuvixx"));
    w.click(w.ui().cmdAdd);

    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(w.box.lastText(), QStringLiteral("The spelling check is complete."));
    EXPECT_EQ(w.editor->bodyText().simplified(),
              QStringLiteral("> teh quoted line This is a test of the spelling, see www.exampel.org. This again and Nuvixx."));
    // The caret is back where it was.
    EXPECT_EQ(eval(*w.editor, QStringLiteral("getSelection().anchorNode.data.substr(getSelection().anchorOffset, 3)"))
                  .toString(),
              QStringLiteral("ain"));

    // The learned word is in the user's file, and the next check knows it.
    QFile learned(EditorSpelling::LearnedWordsFile());
    ASSERT_TRUE(learned.open(QIODevice::ReadOnly));
    EXPECT_EQ(learned.readAll(), QByteArray("Nuvixx\n"));
    const int messages = w.box.count();
    w.spelling->MenuItemSpellingClick();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(w.box.count(), messages + 1);

    // Each change was one undo step.
    w.editor->execCommand(EditCmd::Undo);
    EXPECT_TRUE(w.editor->bodyText().contains(QStringLiteral("Thsi again")));
}

TEST(SpellCheck, SelectionIgnoreAllAndCancel) {
    SpellWindow w;
    ASSERT_TRUE(w.load(QStringLiteral("<p>Wrnog start. A teh, and teh again; anothr teh.</p><p>Last wrnog.</p>")));
    ASSERT_TRUE(EditorProbe::select(*w.editor, QStringLiteral("teh, and teh again; anothr teh")));

    w.spelling->SpellingJvSpeedButtonClick();
    TSpellCheckDialog* dialog = w.spelling->SpellDialog();
    ASSERT_TRUE(dialog->isVisible());
    // Only the selection is checked.
    EXPECT_EQ(w.reported(), QStringLiteral("teh"));
    w.click(w.ui().cmdIgnoreAll);
    EXPECT_EQ(w.reported(), QStringLiteral("anothr"));
    w.click(w.ui().cmdIgnore);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(w.box.lastText(), QStringLiteral("The spelling check is complete."));
    EXPECT_EQ(w.selected(), QStringLiteral("teh, and teh again; anothr teh"));

    // The whole body; "teh" stays ignored until the program ends. Cancel ends without a message
    // and puts the caret back.
    ASSERT_TRUE(EditorProbe::caretIn(*w.editor, QStringLiteral("Last"), 1));
    const int messages = w.box.count();
    w.spelling->MenuItemSpellingClick();
    EXPECT_EQ(w.reported(), QStringLiteral("Wrnog"));
    w.click(w.ui().cmdIgnore);
    EXPECT_EQ(w.reported(), QStringLiteral("anothr"));
    w.click(w.ui().cmdCancel);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(w.box.count(), messages);
    EXPECT_EQ(eval(*w.editor, QStringLiteral("getSelection().anchorNode.data")).toString(), QStringLiteral("Last wrnog."));
    EXPECT_EQ(w.editor->bodyText().simplified(),
              QStringLiteral("Wrnog start. A teh, and teh again; anothr teh. Last wrnog."));
}

TEST(Thesaurus, LooksUpTheWordAtTheCaretAndReplacesIt) {
    SpellWindow w;
    ASSERT_TRUE(w.load(QStringLiteral("<p>We are <i>happier</i> now.</p>")));
    ASSERT_TRUE(EditorProbe::caretIn(*w.editor, QStringLiteral("happier"), 3));
    w.spelling->hesaurus1Click();
    TThesaurusDialog* dialog = w.spelling->ThesaurusDialog();
    Ui::frmThesaurus& ui = *dialog->ui();
    ASSERT_TRUE(dialog->isVisible());
    EXPECT_EQ(ui.edtLookedUp->text(), QStringLiteral("happier"));
    ASSERT_GT(ui.lstMeanings->count(), 0);
    EXPECT_TRUE(ui.lstMeanings->item(0)->text().startsWith(QStringLiteral("(adj)")));
    ASSERT_FALSE(ui.lstSynonyms->findItems(QStringLiteral("blissful"), Qt::MatchExactly).isEmpty());

    // A double-click looks the synonym up.
    QListWidgetItem* glad = ui.lstSynonyms->findItems(QStringLiteral("glad"), Qt::MatchExactly).value(0);
    ASSERT_TRUE(glad);
    emit ui.lstSynonyms->itemDoubleClicked(glad);
    EXPECT_EQ(ui.edtLookedUp->text(), QStringLiteral("glad"));
    ASSERT_GT(ui.lstMeanings->count(), 0);

    ui.edtReplaceWith->setText(QStringLiteral("gladder"));
    QTest::mouseClick(ui.cmdReplace, Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(w.editor->bodyText().simplified(), QStringLiteral("We are gladder now."));
    EXPECT_EQ(eval(*w.editor, QStringLiteral("document.querySelector('i').textContent")).toString(),
              QStringLiteral("gladder"));

    // A word the thesaurus does not know.
    ASSERT_TRUE(EditorProbe::caretIn(*w.editor, QStringLiteral("We"), 1));
    w.spelling->hesaurus1Click();
    dialog->LookUp(QStringLiteral("xyzzyq"));
    EXPECT_EQ(ui.lstMeanings->item(0)->text(), TThesaurusDialog::NotFoundText(QStringLiteral("xyzzyq")));
    QTest::mouseClick(ui.cmdCancel, Qt::LeftButton);
    EXPECT_EQ(w.editor->bodyText().simplified(), QStringLiteral("We are gladder now."));
}

// "Setup": the choices made with OK are kept under the suite's settings key and come back over
// the defaults; Cancel keeps nothing.
TEST(SpellOptions, ChoicesMadeWithOkAreKeptInTheSettings) {
    TempRoot root;
    SpellOptions options;
    {
        TSpellOptionsDialog dialog(options, nullptr);
        dialog.findChild<QCheckBox*>(QStringLiteral("chkNumbers"))->setChecked(false);
        dialog.findChild<QCheckBox*>(QStringLiteral("chkRepeated"))->setChecked(false);
        dialog.accept();
    }
    EXPECT_FALSE(options.ignoreNumbers);
    EXPECT_FALSE(options.reportRepeated);
    EXPECT_EQ(TRegIniFile(NuvixSubKey(QStringLiteral("Spelling"))).ReadInteger(QStringLiteral("Options"),
                                                                              QStringLiteral("IgnoreNumbers"), -1),
              0);

    SpellOptions loaded;
    TSpellOptionsDialog::LoadOptions(loaded);
    EXPECT_TRUE(loaded.ignoreInternet);
    EXPECT_FALSE(loaded.ignoreNumbers);
    EXPECT_TRUE(loaded.ignoreQuoted);
    EXPECT_FALSE(loaded.reportRepeated);

    {
        TSpellOptionsDialog dialog(loaded, nullptr);
        dialog.findChild<QCheckBox*>(QStringLiteral("chkInternet"))->setChecked(false);
        dialog.reject();
    }
    SpellOptions again;
    TSpellOptionsDialog::LoadOptions(again);
    EXPECT_TRUE(again.ignoreInternet);
    EXPECT_TRUE(loaded.ignoreInternet);
}
