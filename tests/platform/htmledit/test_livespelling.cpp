// Spelling as the user types, on a real editing surface with QtWebEngine's own spell checker: the
// dictionary the build converts, the words it underlines as keys are typed, the context menu of
// an underlined word, and the words the surface reports as they end so they can be corrected.
#include "EditorProbe.h"
#include "EnvGuard.h"
#include "HtmlEditor.h"
#include "QtPrinters.h"
#include "SpellingProfile.h"

#include <QCoreApplication>
#include <QFile>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <gtest/gtest.h>

using EditorProbe::eval;

namespace {

// A shown surface on a spelling profile that knows `knownWords` besides the dictionary's.
struct SpellingEditor {
    SpellingProfile spelling;
    HtmlEditor editor;  // after the profile: it goes first
    explicit SpellingEditor(const QStringList& knownWords = {}) : spelling(knownWords) {
        editor.setProfile(spelling.profile());
        editor.setUseBrOnCarriageReturn(true);
        editor.resize(640, 480);
        editor.show();
    }
    // An empty body with the caret in it, ready for keys.
    bool start() {
        if (!EditorProbe::loadBody(editor, QStringLiteral("<p><br></p>")))
            return false;
        editor.view()->setFocus();
        editor.caretToStart();
        return eval(editor, QStringLiteral("true")).toBool();  // the caret is placed before any key
    }
    // The body's text as shown, the blanks the page keeps as no-break spaces as plain ones.
    QString text() { return eval(editor, QStringLiteral("document.body.innerText.replace(/\\u00a0/g, ' ')")).toString(); }
    void caretToEnd() {
        editor.caretToEnd();
        eval(editor, QStringLiteral("true"));
    }
};

QStringList actionTexts(QMenu* menu) {
    QStringList texts;
    for (QAction* a : menu->actions())
        texts << (a->isSeparator() ? QStringLiteral("|") : a->text());
    return texts;
}

}  // namespace

TEST(SpellingDictionary, IsConvertedBesideTheProgramsFromTheSystemDictionary) {
    EnvGuard env;
    env.unset("QTWEBENGINE_DICTIONARIES_PATH");
    const QString expected = QCoreApplication::applicationDirPath() + QStringLiteral("/qtwebengine_dictionaries");
    EXPECT_EQ(SpellingProfile::dictionaryDirectory(), expected);
    QFile dictionary(expected + QStringLiteral("/en-US.bdic"));
    ASSERT_TRUE(dictionary.open(QIODevice::ReadOnly));
    EXPECT_EQ(dictionary.read(4), QByteArray("BDic"));  // Chromium's binary dictionary
    EXPECT_GT(dictionary.size(), 100000);                // the whole en_US word list, not a stub
    EXPECT_TRUE(SpellingProfile::dictionaryFound());

    // A folder named by the variable is the only one QtWebEngine searches then.
    env.set("QTWEBENGINE_DICTIONARIES_PATH", QStringLiteral("/nonexistent"));
    EXPECT_EQ(SpellingProfile::dictionaryDirectory(), QStringLiteral("/nonexistent"));
    EXPECT_FALSE(SpellingProfile::dictionaryFound());
}

TEST(LiveSpelling, UnderlinesUnknownWordsAsTheyAreTypedButNotTheUsersOwn) {
    SpellingEditor e({QStringLiteral("Nuvixword"), QStringLiteral("two words"), QString()});
    ASSERT_TRUE(e.start());
    EditorProbe::type(e.editor, QStringLiteral("Helo there Nuvixword houze \n"));
    ASSERT_EQ(e.text().trimmed(), QStringLiteral("Helo there Nuvixword houze"));

    struct Case {
        const char* word;
        bool misspelled;
    } cases[] = {{"Helo", true}, {"houze", true}, {"there", false}, {"Nuvixword", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_TRUE(EditorProbe::waitForMisspelled(e.editor, QString::fromLatin1(c.word), c.misspelled));
    }

    // Switched off, nothing is underlined any more; on again, the words are checked anew. The
    // document keeps no trace of the switch, nor loses a switch of its own.
    e.editor.setSpellChecking(false);
    EXPECT_TRUE(EditorProbe::waitForMisspelled(e.editor, QStringLiteral("Helo"), false));
    EXPECT_FALSE(e.editor.documentHtml().contains(QStringLiteral("spellcheck")));
    e.editor.setSpellChecking(true);
    EXPECT_TRUE(EditorProbe::waitForMisspelled(e.editor, QStringLiteral("Helo"), true));
    EXPECT_FALSE(e.editor.documentHtml().contains(QStringLiteral("spellcheck")));

    ASSERT_TRUE(EditorProbe::load(e.editor, QStringLiteral("<html spellcheck=\"true\"><body><p>Helo</p></body></html>")));
    e.editor.clearDirty();
    e.editor.setSpellChecking(false);
    EXPECT_TRUE(e.editor.documentHtml().contains(QStringLiteral("<html spellcheck=\"true\">")));
    EXPECT_FALSE(e.editor.isDirty());
}

TEST(LiveSpelling, ContextMenuOffersTheSuggestionsAndAddToDictionary) {
    SpellingEditor e;
    ASSERT_TRUE(e.start());
    EditorProbe::type(e.editor, QStringLiteral("A houze and Nuvixzz here. "));
    ASSERT_TRUE(EditorProbe::waitForMisspelled(e.editor, QStringLiteral("houze"), true));

    QMenu* menu = EditorProbe::openContextMenu(e.editor, QStringLiteral("houze"));
    ASSERT_NE(menu, nullptr);
    const QStringList texts = actionTexts(menu);
    // The suggestions first, each once, then "Add to dictionary", then the editing items.
    const qsizetype add = texts.indexOf(QStringLiteral("Add to dictionary"));
    ASSERT_GT(add, 0) << texts.join(QLatin1Char(';')).toStdString();
    EXPECT_TRUE(texts.mid(0, add).contains(QStringLiteral("house")));
    EXPECT_EQ(texts.mid(0, add).removeDuplicates(), 0);
    EXPECT_EQ(texts.value(add + 1), QStringLiteral("|"));
    EXPECT_TRUE(texts.mid(add).contains(QStringLiteral("Paste")));
    // Choosing a suggestion replaces the word.
    menu->actions().at(texts.indexOf(QStringLiteral("house")))->trigger();
    menu->close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return e.text().contains(QStringLiteral("A house and")); }, 10000));

    // "Add to dictionary" hands the word to whoever keeps the user's words.
    QSignalSpy added(&e.editor, &HtmlEditor::addToDictionaryRequested);
    ASSERT_TRUE(EditorProbe::waitForMisspelled(e.editor, QStringLiteral("Nuvixzz"), true));
    menu = EditorProbe::openContextMenu(e.editor, QStringLiteral("Nuvixzz"));
    ASSERT_NE(menu, nullptr);
    const QStringList none = actionTexts(menu);
    ASSERT_TRUE(none.contains(QStringLiteral("Add to dictionary")));
    menu->actions().at(none.indexOf(QStringLiteral("Add to dictionary")))->trigger();
    menu->close();
    ASSERT_EQ(added.count(), 1);
    EXPECT_EQ(added.at(0).at(0).toString(), QStringLiteral("Nuvixzz"));

    // A word the checker knows gets the page's own menu only.
    menu = EditorProbe::openContextMenu(e.editor, QStringLiteral("here"));
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(actionTexts(menu).contains(QStringLiteral("Add to dictionary")));
    menu->close();
}

TEST(TypedWords, AreReportedAsTheyEndWithTheirLine) {
    SpellingEditor e;
    e.editor.setReportTypedWords(true);
    ASSERT_TRUE(EditorProbe::loadBody(e.editor, QStringLiteral("<p><br></p><p>x<i>thr</i>ee</p>")));
    e.editor.view()->setFocus();
    e.editor.caretToStart();
    eval(e.editor, QStringLiteral("true"));
    QSignalSpy typed(&e.editor, &HtmlEditor::wordTyped);
    // Ended by a blank, by punctuation, by Enter; the line runs back across formatting, so a word
    // whose text node holds only its end ("ee") shows whole in it.
    EditorProbe::type(e.editor, QStringLiteral("> Re: one, two\n"));
    // Every key typed has landed (the Enter ends "two") before the caret moves, or a late one
    // would follow it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return typed.count() >= 3; }, 20000)) << e.editor.bodyHtml().toStdString();
    ASSERT_TRUE(EditorProbe::caretIn(e.editor, QStringLiteral("ee"), 2));
    EditorProbe::type(e.editor, QStringLiteral("."));
    ASSERT_TRUE(QTest::qWaitFor([&] { return typed.count() >= 4; }, 10000));
    const QStringList expected[] = {
        {QStringLiteral("Re"), QStringLiteral("> Re")},
        {QStringLiteral("one"), QStringLiteral("> Re: one")},
        {QStringLiteral("two"), QStringLiteral("> Re: one, two")},
        {QStringLiteral("ee"), QStringLiteral("xthree")},
    };
    ASSERT_EQ(typed.count(), 4);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(typed.at(i).at(1).toString(), expected[i][0]);
        EXPECT_EQ(typed.at(i).at(2).toString(), expected[i][1]);
    }
}

TEST(TypedWords, CorrectionIsOneUndoStepAndTheCaretStaysWithTheTyping) {
    SpellingEditor e;
    e.editor.setReportTypedWords(true);
    ASSERT_TRUE(e.start());
    QSignalSpy typed(&e.editor, &HtmlEditor::wordTyped);
    auto waitForText = [&](const QString& text) {
        return QTest::qWaitFor([&] { return e.text().trimmed() == text; }, 10000);
    };
    auto idOf = [&](int report, const char* word) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return typed.count() > report; }, 10000));
        EXPECT_EQ(typed.value(report).value(1).toString(), QString::fromLatin1(word));
        return typed.value(report).value(0).toInt();
    };

    // Meanwhile the user typed on; the correction leaves his caret where it is.
    EditorProbe::type(e.editor, QStringLiteral("I saw teh "));
    const int teh = idOf(2, "teh");
    EditorProbe::type(e.editor, QStringLiteral("c"));
    ASSERT_TRUE(waitForText(QStringLiteral("I saw teh c")));
    e.editor.correctTypedWord(teh, QStringLiteral("teh"), QStringLiteral("the"));
    EditorProbe::type(e.editor, QStringLiteral("at "));
    EXPECT_TRUE(waitForText(QStringLiteral("I saw the cat")));

    // A word changed since it was reported, or with the caret in it, is left alone.
    EditorProbe::type(e.editor, QStringLiteral("adn wrod "));
    const int adn = idOf(4, "adn");
    const int wrod = idOf(5, "wrod");
    ASSERT_TRUE(EditorProbe::caretIn(e.editor, QStringLiteral("adn"), 1));
    EditorProbe::type(e.editor, QStringLiteral("x"));
    ASSERT_TRUE(waitForText(QStringLiteral("I saw the cat axdn wrod")));
    e.editor.correctTypedWord(adn, QStringLiteral("adn"), QStringLiteral("and"));
    ASSERT_TRUE(EditorProbe::caretIn(e.editor, QStringLiteral("wrod"), 2));
    e.editor.correctTypedWord(wrod, QStringLiteral("wrod"), QStringLiteral("word"));
    EXPECT_EQ(e.text().trimmed(), QStringLiteral("I saw the cat axdn wrod"));

    // Undo takes back the correction alone, in one step, and the caret is behind the blank again;
    // the word is then left as typed and not reported again.
    e.caretToEnd();
    EditorProbe::type(e.editor, QStringLiteral("teh "));
    e.editor.correctTypedWord(idOf(6, "teh"), QStringLiteral("teh"), QStringLiteral("the"));
    ASSERT_TRUE(waitForText(QStringLiteral("I saw the cat axdn wrod the")));
    QTest::keyClick(e.editor.view()->focusProxy(), Qt::Key_Z, Qt::ControlModifier);
    ASSERT_TRUE(waitForText(QStringLiteral("I saw the cat axdn wrod teh")));
    EditorProbe::type(e.editor, QStringLiteral("dog"));
    ASSERT_TRUE(waitForText(QStringLiteral("I saw the cat axdn wrod teh dog")));
    ASSERT_TRUE(EditorProbe::caretIn(e.editor, QStringLiteral("teh dog"), 3));
    EditorProbe::type(e.editor, QStringLiteral(","));
    ASSERT_TRUE(waitForText(QStringLiteral("I saw the cat axdn wrod teh, dog")));
    e.caretToEnd();
    EditorProbe::type(e.editor, QStringLiteral(" end."));
    idOf(8, "end");
    EXPECT_EQ(e.text().trimmed(), QStringLiteral("I saw the cat axdn wrod teh, dog end."));
    EXPECT_EQ(typed.count(), 9);
    EXPECT_EQ(typed.value(7).value(1).toString(), QStringLiteral("dog"));
}
