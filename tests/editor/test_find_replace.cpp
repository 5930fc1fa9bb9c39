// The editor's "Find" and "Find and replace" dialogs on a real editing surface: the way Find next
// steps through the body or a selection, how keys in the fields steer it, and what Replace and
// Replace all do to the document and report.
#include "EditorProbe.h"
#include "Find.h"
#include "HtmlEditor.h"
#include "Replace.h"
#include "ScriptedMessageBox.h"
#include "uEditorSearch.h"
#include "ui_Find.h"
#include "ui_Replace.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using EditorProbe::eval;

namespace {

// An editor window as far as the search needs one: the editing surface and the Edit commands.
struct SearchWindow {
    QWidget window;
    HtmlEditor* editor;
    TEditorSearch* search;
    ScriptedMessageBox box;

    SearchWindow() {
        editor = new HtmlEditor(&window);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(editor);
        search = new TEditorSearch(&window, editor);
        window.resize(640, 480);
        window.show();
    }
    bool load(const QString& body) {
        return EditorProbe::loadBody(*editor, body);
    }
    // Opens a dialog and waits for its start-up.
    TFindDialog& open(bool replace) {
        if (replace)
            search->Replase1Click();
        else
            search->Search1Click();
        TFindDialog* dialog = replace ? static_cast<TFindDialog*>(search->frmReplace()) : search->frmFind();
        const QTimer* kick = dialog->findChild<QTimer*>(QStringLiteral("tmrKick"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !kick->isActive() && !dialog->SearchScope.isNull(); }, 5000));
        return *dialog;
    }
    // Where the selection starts in the body's text, and what it holds.
    std::pair<int, QString> selection() {
        const QVariantList answer =
            eval(*editor, QStringLiteral("(function(){const s=getSelection();if(!s.rangeCount)return [-1,''];"
                                         "const r=s.getRangeAt(0),p=document.createRange();"
                                         "p.setStart(document.body,0);p.setEnd(r.startContainer,r.startOffset);"
                                         "return [p.toString().length,s.toString()];})()"))
                .toList();
        return {answer.value(0).toInt(), answer.value(1).toString()};
    }
};

QLineEdit* findField(TFindDialog& d) { return d.findChild<QLineEdit*>(QStringLiteral("edtFind")); }
QPushButton* button(TFindDialog& d, const char* name) { return d.findChild<QPushButton*>(QString::fromLatin1(name)); }

struct StepCase {
    const char* name;
    const char* body;
    const char* text;
    bool wholeWord;
    bool matchCase;
    QList<int> starts;  // where each Find next selects, in the body's text
};

const StepCase stepCases[] = {
    {"whole word skips a longer word", "cat catalog cat", "cat", true, false, {0, 12}},
    {"part of a word", "cat catalog cat", "cat", false, false, {0, 4, 12}},
    {"match case", "Cat cat CAT", "Cat", true, true, {0}},
    {"ignoring case", "Cat cat CAT", "cat", true, false, {0, 4, 8}},
    {"across formatting, never across paragraphs", "<p>the <b>qu</b>ick</p><p>cat</p><p>alog</p>", "quick", true,
     false, {4}},
    {"not across paragraphs", "<p>cat</p><p>alog</p>", "catalog", false, false, {}},
};

}  // namespace

TEST(FindDialog, FindNextStepsThroughTheBody) {
    SearchWindow w;
    for (const StepCase& c : stepCases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(w.load(QString::fromUtf8(c.body)));
        TFindDialog& d = w.open(false);
        EXPECT_TRUE(d.isVisible());
        auto* whole = d.findChild<QCheckBox*>(QStringLiteral("chkWholeWord"));
        auto* mcase = d.findChild<QCheckBox*>(QStringLiteral("chkMatchCase"));
        EXPECT_TRUE(whole->isChecked());
        EXPECT_FALSE(mcase->isChecked());
        if (!c.wholeWord)
            whole->click();
        if (c.matchCase)
            mcase->click();
        EXPECT_EQ(d.WholeWord, c.wholeWord);
        EXPECT_EQ(d.MatchCase, c.matchCase);

        // The state is decided before each key takes effect: the first character leaves Find next
        // disabled.
        QTest::keyClick(findField(d), QString::fromUtf8(c.text)[0].toLatin1());
        EXPECT_FALSE(button(d, "cmdNext")->isEnabled());
        QTest::keyClicks(findField(d), QString::fromUtf8(c.text).mid(1));
        ASSERT_TRUE(button(d, "cmdNext")->isEnabled());

        const int messages = w.box.count();
        QList<int> starts;
        while (button(d, "cmdNext")->isEnabled() && starts.size() < 10) {
            QTest::mouseClick(button(d, "cmdNext"), Qt::LeftButton);
            if (w.box.count() == messages)
                starts << w.selection().first;
        }
        EXPECT_EQ(starts, c.starts);
        // No wrap-around: after the last match the text is reported not found.
        EXPECT_EQ(w.box.lastText(), QStringLiteral("\"%1\" was not found!").arg(QString::fromUtf8(c.text)));
        EXPECT_EQ(w.box.count(), messages + 1);
        d.close();
    }

    // Enter in the field runs Find next; typing after the last match starts again at the top.
    ASSERT_TRUE(w.load(QStringLiteral("cat catalog cat")));
    TFindDialog& d = w.open(false);
    QTest::keyClicks(findField(d), QStringLiteral("cat"));
    QTest::keyClick(findField(d), Qt::Key_Return);
    EXPECT_EQ(w.selection(), std::make_pair(0, QStringLiteral("cat")));
    QTest::keyClick(findField(d), Qt::Key_Enter);
    EXPECT_EQ(w.selection().first, 12);
    QTest::keyClick(findField(d), Qt::Key_Return);
    EXPECT_FALSE(button(d, "cmdNext")->isEnabled());
    QTest::keyClick(findField(d), Qt::Key_Backspace);
    QTest::keyClick(findField(d), Qt::Key_T);
    EXPECT_EQ(findField(d)->text(), QStringLiteral("cat"));
    QTest::keyClick(findField(d), Qt::Key_Return);
    EXPECT_EQ(w.selection(), std::make_pair(0, QStringLiteral("cat")));
    // An empty text finds nothing (Backspace over the last character leaves the button on).
    findField(d)->setText(QStringLiteral("c"));
    QTest::keyClick(findField(d), Qt::Key_Backspace);
    ASSERT_TRUE(button(d, "cmdNext")->isEnabled());
    QTest::mouseClick(button(d, "cmdNext"), Qt::LeftButton);
    EXPECT_EQ(w.box.lastText(), QStringLiteral("\"\" was not found!"));

    // Done resets the dialog for its next opening.
    QTest::mouseClick(button(d, "cmdCancel"), Qt::LeftButton);
    EXPECT_FALSE(d.isVisible());
    EXPECT_TRUE(findField(d)->text().isEmpty());
    EXPECT_TRUE(d.SearchScope.isNull());
}

TEST(FindDialog, SearchInTheSelection) {
    SearchWindow w;
    ASSERT_TRUE(w.load(QStringLiteral("<p>cat <i>catalog cat</i> dog cat</p>")));
    ASSERT_TRUE(EditorProbe::select(*w.editor, QStringLiteral("catalog cat")));
    TFindDialog& d = w.open(false);
    EXPECT_TRUE(w.search->State().FindInSelection);
    EXPECT_EQ(d.SearchCount, 11);
    QTest::keyClicks(findField(d), QStringLiteral("cat"));
    QTest::keyClick(findField(d), Qt::Key_Return);
    EXPECT_EQ(w.selection(), std::make_pair(12, QStringLiteral("cat")));

    // Editing the find text goes back to the start of that match, which is found again.
    QTest::keyClick(findField(d), Qt::Key_X);
    QTest::keyClick(findField(d), Qt::Key_Backspace);
    QTest::keyClick(findField(d), Qt::Key_Return);
    EXPECT_EQ(w.selection(), std::make_pair(12, QStringLiteral("cat")));

    // The "cat" after the selection lies within the character count but outside the selection.
    QTest::keyClick(findField(d), Qt::Key_Return);
    EXPECT_EQ(w.box.lastText(), QStringLiteral("\"cat\" was not found!"));

    // Closing (here with Esc) selects the selection made before opening again.
    QTest::keyClick(&d, Qt::Key_Escape);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(w.selection(), std::make_pair(4, QStringLiteral("catalog cat")));
    EXPECT_FALSE(w.search->State().FindInSelection);

    // Opening the other dialog closes this one first, without losing the user's selection.
    ASSERT_TRUE(EditorProbe::select(*w.editor, QStringLiteral("dog")));
    w.open(false);
    ASSERT_TRUE(EditorProbe::select(*w.editor, QStringLiteral("catalog")));
    TFindDialog& r = w.open(true);
    EXPECT_FALSE(w.search->frmFind()->isVisible());
    EXPECT_TRUE(r.isVisible());
    EXPECT_EQ(r.SearchScope.text(), QStringLiteral("catalog"));
    r.close();
}

TEST(ReplaceDialog, ReplaceAndReplaceAll) {
    SearchWindow w;
    ASSERT_TRUE(w.load(QStringLiteral("<p>cat catalog <b>cat</b></p><p>cat</p>")));
    TFindDialog& d = w.open(true);
    Ui::frmReplace& ui = *w.search->frmReplace()->ui();
    EXPECT_FALSE(ui.cmdReplace->isEnabled());
    // Find next needs both texts.
    QTest::keyClicks(ui.edtFind, QStringLiteral("cat"));
    EXPECT_FALSE(ui.cmdNext->isEnabled());
    QTest::keyClicks(ui.edtReplace, QStringLiteral("cats"));
    ASSERT_TRUE(ui.cmdNext->isEnabled());
    QTest::mouseClick(ui.cmdNext, Qt::LeftButton);
    EXPECT_TRUE(ui.cmdReplace->isEnabled());
    EXPECT_TRUE(ui.cmdReplaceAll->isEnabled());

    // Replace: the match becomes the new text, in its style, and the next match is selected; the
    // new text ("cats") is not found again.
    QTest::mouseClick(ui.cmdReplace, Qt::LeftButton);
    EXPECT_EQ(w.editor->bodyText().simplified(), QStringLiteral("cats catalog cat cat"));
    EXPECT_EQ(w.selection(), std::make_pair(13, QStringLiteral("cat")));
    QTest::mouseClick(ui.cmdReplace, Qt::LeftButton);
    EXPECT_EQ(eval(*w.editor, QStringLiteral("document.querySelector('b').textContent")).toString(),
              QStringLiteral("cats"));
    // Each replacement is one undo step.
    w.editor->execCommand(EditCmd::Undo);
    EXPECT_EQ(w.editor->bodyText().simplified(), QStringLiteral("cats catalog cat cat"));
    d.close();

    // Replace all after the first of three matches replaces all three.
    ASSERT_TRUE(w.load(QStringLiteral("<p>cat catalog <b>cat</b></p><p>cat</p>")));
    w.open(true);
    QTest::keyClicks(ui.edtFind, QStringLiteral("cat"));
    QTest::keyClicks(ui.edtReplace, QStringLiteral("cat cat"));
    QTest::mouseClick(ui.cmdNext, Qt::LeftButton);
    QTest::mouseClick(ui.cmdReplaceAll, Qt::LeftButton);
    EXPECT_EQ(w.editor->bodyText().simplified(), QStringLiteral("cat cat catalog cat cat cat cat"));
    EXPECT_EQ(w.box.lastText(), QStringLiteral("\"cat\" was replaced with\r\n\"cat cat\".\r\n\r\nReplaced 3 words."));
    EXPECT_FALSE(ui.cmdNext->isEnabled());
    EXPECT_FALSE(ui.cmdReplaceAll->isEnabled());
    EXPECT_TRUE(ui.edtFind->hasFocus() || !w.search->frmReplace()->isActiveWindow());

    // One match: "1 word."; and a replacement typed after the find text was edited goes nowhere
    // but to a match.
    ASSERT_TRUE(w.load(QStringLiteral("<p>one dog here</p>")));
    ui.edtFind->clear();
    ui.edtReplace->clear();
    w.open(true);
    QTest::keyClicks(ui.edtFind, QStringLiteral("dog"));
    QTest::keyClicks(ui.edtReplace, QStringLiteral("cow"));
    QTest::mouseClick(ui.cmdNext, Qt::LeftButton);
    QTest::keyClick(ui.edtReplace, Qt::Key_S);  // the range goes back to the top of the body
    QTest::mouseClick(ui.cmdReplaceAll, Qt::LeftButton);
    EXPECT_EQ(w.editor->bodyText().simplified(), QStringLiteral("one cows here"));
    EXPECT_EQ(w.box.lastText(), QStringLiteral("\"dog\" was replaced with\r\n\"cows\".\r\n\r\nReplaced 1 word."));
}
