// The message tools reached from the editor window: the Edit menu's search commands, the
// priority and receipt of a loaded message, a theme from the Themes drop-down, and spelling as the
// user types in the body.
#include "EditorFixture.h"
#include "Find.h"
#include "Replace.h"
#include "uDataUtilities.h"
#include "uEditorSearch.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QTest>
#include <QUrl>
#include <QWebEngineView>
#include <gtest/gtest.h>

TEST(EditorTools, MenusReachTheToolsAndFollowTheLoadedMessage) {
    EditorFixture f;
    f.AddAccount(QStringLiteral("Ann"), true);
    f.root.exec(QStringLiteral("insert into Themes (Mood, Name, Info, CSS, Image) values (?,?,?,?,?)"),
                {QStringLiteral("Calm"), QStringLiteral("Sky"),
                 QStringLiteral("[Author]\r\nName=a\r\n\r\n[Version]\r\nVer=v\r\n\r\n[Image]\r\nName=sky.jpg\r\n\r\n"),
                 QStringLiteral("body { color: #123456; }"), QByteArray("sky")});
    std::unique_ptr<TEditorForm> w = f.Open({QStringLiteral("/nm")});
    ASSERT_FALSE(w->Terminated());

    // Edit "Search" and "Replace" open their dialogs, one at a time.
    Child<QAction>(*w, "Search1")->trigger();
    auto* find = w->findChild<TfrmFind*>();
    ASSERT_TRUE(find);
    EXPECT_TRUE(find->isVisible());
    Child<QAction>(*w, "Replase1")->trigger();
    EXPECT_FALSE(find->isVisible());
    ASSERT_TRUE(w->findChild<TfrmReplace*>());
    EXPECT_TRUE(w->findChild<TfrmReplace*>()->isVisible());
    // "Find..." (Ctrl+F) brings back the same Find dialog in place of the Replace one.
    Child<QAction>(*w, "MenuItemFind")->trigger();
    EXPECT_TRUE(find->isVisible());
    EXPECT_FALSE(w->findChild<TfrmReplace*>()->isVisible());
    find->close();

    // The priority drop-down and the Message menu.
    auto* high = w->findChild<QAction*>(QStringLiteral("PopupMenuItemHighPrio"));
    ASSERT_TRUE(high);
    high->trigger();
    EXPECT_EQ(w->MailPriority, 1);
    EXPECT_TRUE(Child<QAction>(*w, "MenuItemHigh")->isChecked());
    Child<QAction>(*w, "MenuItemLow")->trigger();
    EXPECT_EQ(w->MailPriority, 5);
    EXPECT_TRUE(w->findChild<QAction*>(QStringLiteral("PopupMenuItemLow"))->isChecked());
    Child<QAction>(*w, "MenuItemRequestReadReceipt")->trigger();
    EXPECT_TRUE(Child<QCheckBox>(*w, "ReturnReceiptCheckBox")->isChecked());

    // A theme from the drop-down.
    QMenu* themes = Child<QMenu>(*w, "ThemesPopupMenu");
    ASSERT_FALSE(themes->actions().isEmpty());
    QAction* sky = themes->actions().first()->menu()->actions().first();
    themes->triggered(sky);
    EXPECT_TRUE(QFile::exists(w->WorkDirectory + QStringLiteral("sky.jpg")));
    EXPECT_EQ(w->Editor()->bodyAttribute(QStringLiteral("background")),
              QUrl::fromLocalFile(QFileInfo(w->WorkDirectory + QStringLiteral("sky.jpg")).absoluteFilePath()).toString());
    EXPECT_EQ(EditorProbe::eval(*w->Editor(), QStringLiteral("getComputedStyle(document.body).color")).toString(),
              QStringLiteral("rgb(18, 52, 86)"));
}

TEST(EditorTools, PriorityAndReceiptOfALoadedMessage) {
    EditorFixture f;
    f.AddAccount(QStringLiteral("Ann"), true);
    const qint64 draft = f.StoreMessage(
        folDraft, "From: a@example.org\r\nTo: b@example.org\r\nSubject: s\r\nX-Priority: 1 (Highest)\r\n"
           "Disposition-Notification-To: a@example.org\r\nContent-Type: text/html\r\n\r\n<p>hello</p>\r\n");
    std::unique_ptr<TEditorForm> w = f.Open({QStringLiteral("/ed=%1").arg(draft)});
    ASSERT_FALSE(w->Terminated());
    EXPECT_EQ(w->MailPriority, 1);
    EXPECT_TRUE(Child<QAction>(*w, "MenuItemHigh")->isChecked());
    EXPECT_TRUE(w->findChild<QAction*>(QStringLiteral("PopupMenuItemHighPrio"))->isChecked());
    EXPECT_TRUE(Child<QAction>(*w, "MenuItemRequestReadReceipt")->isChecked());
    EXPECT_TRUE(Child<QCheckBox>(*w, "ReturnReceiptCheckBox")->isChecked());
}

// The message body checks spelling as the user types: an unknown word is underlined, a plain slip
// is corrected as the word ends, and the Edit menu's Undo takes the correction back alone.
TEST(EditorTools, TheBodyChecksSpellingAsTheUserTypes) {
    EditorFixture f;
    f.AddAccount(QStringLiteral("Ann"), true);
    std::unique_ptr<TEditorForm> w = f.Open({QStringLiteral("/nm")});
    ASSERT_FALSE(w->Terminated());
    HtmlEditor* body = w->Editor();
    body->view()->setFocus();
    body->caretToStart();
    EditorProbe::eval(*body, QStringLiteral("true"));  // the caret is placed before any key
    EditorProbe::type(*body, QStringLiteral("A houze, teh "));
    ASSERT_TRUE(QTest::qWaitFor([&] { return EditorFixture::CountInText(*w, QStringLiteral("houze, the")) == 1; }, 10000));
    EXPECT_TRUE(EditorProbe::waitForMisspelled(*body, QStringLiteral("houze"), true));

    body->caretToEnd();
    body->refreshState();  // runs after the caret moved
    QAction* undo = Child<QAction>(*w, "MenuItemUndo");
    ASSERT_TRUE(undo->isEnabled());
    undo->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return EditorFixture::CountInText(*w, QStringLiteral("houze, teh")) == 1; }, 10000));
}
