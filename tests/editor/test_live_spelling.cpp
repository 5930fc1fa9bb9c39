// Spelling as the user types in the editor: words underlined by the web engine's checker with the
// user's learned words, "Add to dictionary" from the context menu, plain slips corrected once as
// the word ends and given back by one undo, and the two options of "Setup" that switch them.
#include "SpellOptionsDialog.h"
#include "SpellWindow.h"
#include "SpellingProfile.h"
#include "settings/Registry.h"
#include "uRegUtils.h"
#include "uSpelling.h"
#include "ui_SpellCheckDialog.h"

#include <QCheckBox>
#include <QFile>
#include <QMenu>
#include <QWebEngineContextMenuRequest>
#include <QWebEngineView>
#include <gtest/gtest.h>

namespace {

bool waitForText(SpellWindow& w, const QString& text) {
    return QTest::qWaitFor([&] { return w.text().trimmed() == text; }, 10000);
}

void triggerMenuItem(QMenu* menu, const QString& text) {
    for (QAction* a : menu->actions())
        if (a->text() == text) {
            a->trigger();
            return;
        }
    ADD_FAILURE() << "no menu item " << text.toStdString();
    menu->close();
}

}  // namespace

TEST(LiveSpelling, AWordAddedToTheDictionaryIsNotUnderlinedInTheNextEditor) {
    TempRoot root(false);
    {
        SpellWindow first(false);
        ASSERT_TRUE(first.start());
        EditorProbe::type(*first.editor, QStringLiteral("Nuvixx writes a houze2, see www.exmaple.org."));
        ASSERT_TRUE(EditorProbe::waitForMisspelled(*first.editor, QStringLiteral("Nuvixx"), true));
        QMenu* menu = EditorProbe::openContextMenu(*first.editor, QStringLiteral("Nuvixx"));
        ASSERT_NE(menu, nullptr);
        triggerMenuItem(menu, QStringLiteral("Add to dictionary"));
        menu->close();
        // From then on, and for what the check leaves out, the menu offers no suggestions and no
        // "Add to dictionary".
        for (const char* word : {"Nuvixx", "exmaple", "houze2"}) {
            SCOPED_TRACE(word);
            menu = EditorProbe::openContextMenu(*first.editor, QString::fromLatin1(word));
            ASSERT_NE(menu, nullptr);
            const QWebEngineContextMenuRequest* request = first.editor->view()->lastContextMenuRequest();
            EXPECT_FALSE(request->misspelledWord().isEmpty());  // still underlined
            for (QAction* a : menu->actions()) {
                EXPECT_NE(a->text(), QStringLiteral("Add to dictionary"));
                EXPECT_FALSE(request->spellCheckerSuggestions().contains(a->text())) << a->text().toStdString();
            }
            menu->close();
        }
    }
    // The word is kept with the words learned in the spelling dialog.
    QFile learned(EditorSpelling::LearnedWordsFile());
    ASSERT_TRUE(learned.open(QIODevice::ReadOnly));
    EXPECT_EQ(learned.readAll(), QByteArray("Nuvixx\n"));

    SpellWindow next(false);
    ASSERT_TRUE(next.start());
    EditorProbe::type(*next.editor, QStringLiteral("Nuvixx writes a houze."));
    EXPECT_TRUE(EditorProbe::waitForMisspelled(*next.editor, QStringLiteral("houze"), true));
    EXPECT_TRUE(EditorProbe::waitForMisspelled(*next.editor, QStringLiteral("Nuvixx"), false));
}

TEST(LiveCorrection, FixesAPlainSlipOnceAndOneUndoGivesItBack) {
    SpellWindow w;
    ASSERT_TRUE(w.start());
    EditorProbe::type(*w.editor, QStringLiteral("I saw teh "));
    ASSERT_TRUE(waitForText(w, QStringLiteral("I saw the")));
    QTest::keyClick(w.editor->view()->focusProxy(), Qt::Key_Z, Qt::ControlModifier);
    ASSERT_TRUE(waitForText(w, QStringLiteral("I saw teh")));
    // Typing goes on behind the blank; the word given back stays as typed, and a later slip is
    // still corrected ("adn" comes after "teh", so its correction shows that of "teh" is not due).
    EditorProbe::type(*w.editor, QStringLiteral("cat, teh adn Teh "));
    EXPECT_TRUE(waitForText(w, QStringLiteral("I saw teh cat, teh and The")));
}

TEST(LiveCorrection, LeavesAloneWhatTheCheckLeavesOutAndWhatHasNoClearCorrection) {
    SpellWindow w;
    ASSERT_TRUE(w.start());
    const char* lines[] = {
        "> teh quoted",          // a quoted line
        "see www.teh.org now",   // an internet address
        "mail teh@example.org",  // an e-mail address
        "teh2 has a digit",      // a word with a digit
        "opst",                  // two swaps give words ("post", "opts")
        "ot",                    // too short to be sure
        "Nuvixx",                // unknown, and no swap helps
    };
    QString expected;
    for (const char* line : lines) {
        EditorProbe::type(*w.editor, QString::fromLatin1(line) + QLatin1Char('\n'));
        expected += QString::fromLatin1(line) + QLatin1Char('\n');
    }
    // The last slip is corrected after all the words before it were looked at.
    EditorProbe::type(*w.editor, QStringLiteral("adn "));
    EXPECT_TRUE(waitForText(w, (expected + QStringLiteral("and")).trimmed()))
        << w.text().toStdString();
}

TEST(LiveSpelling, SetupSwitchesUnderliningAndCorrectionInTheOpenEditor) {
    SpellWindow w;
    ASSERT_TRUE(w.start());
    EditorProbe::type(*w.editor, QStringLiteral("A houze, teh "));
    ASSERT_TRUE(waitForText(w, QStringLiteral("A houze, the")));
    ASSERT_TRUE(EditorProbe::waitForMisspelled(*w.editor, QStringLiteral("houze"), true));

    // Both options off with OK: kept in the settings, and the open editor follows at once.
    w.spelling->Setup1Click();
    auto* dialog = w.window.findChild<TSpellOptionsDialog*>();
    ASSERT_TRUE(dialog);
    auto* spelling = dialog->findChild<QCheckBox*>(QStringLiteral("chkLiveSpelling"));
    auto* correct = dialog->findChild<QCheckBox*>(QStringLiteral("chkLiveCorrect"));
    ASSERT_TRUE(spelling && correct);
    EXPECT_TRUE(spelling->isChecked());
    EXPECT_TRUE(correct->isChecked());
    spelling->setChecked(false);
    correct->setChecked(false);
    dialog->accept();
    const TRegIniFile ini(NuvixSubKey(QStringLiteral("Spelling")));
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Options"), QStringLiteral("LiveSpelling"), -1), 0);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Options"), QStringLiteral("LiveCorrect"), -1), 0);
    EXPECT_TRUE(EditorProbe::waitForMisspelled(*w.editor, QStringLiteral("houze"), false));
    w.editor->caretToEnd();
    w.settle();
    EditorProbe::type(*w.editor, QStringLiteral("teh "));
    // The keys reach the page on their own way, not behind the switch below: the slip must be in
    // the text, as typed, before correction is switched on again.
    ASSERT_TRUE(waitForText(w, QStringLiteral("A houze, the teh"))) << w.text().toStdString();

    // Correction on again: the next slip is corrected, the one typed while it was off is not.
    SpellOptions& options = EditorSpelling::Options();
    options.liveCorrect = true;
    w.spelling->ApplyLiveOptions();
    w.settle();
    EditorProbe::type(*w.editor, QStringLiteral("adn "));
    EXPECT_TRUE(waitForText(w, QStringLiteral("A houze, the teh and"))) << w.text().toStdString();

    SpellOptions loaded;
    TSpellOptionsDialog::LoadOptions(loaded);
    EXPECT_FALSE(loaded.liveSpelling);
    EXPECT_FALSE(loaded.liveCorrect);
}
