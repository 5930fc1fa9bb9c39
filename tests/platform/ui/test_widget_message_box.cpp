// The widget message box: in the Yes/OK set (delete questions, where only Yes deletes) Return and
// Esc both answer OK; texts from servers, messages and files are shown as they are, never as
// markup; a question of a program without a window comes to the front.
#include "MailNet.h"
#include "Pop3Session.h"
#include "QtPrinters.h"
#include "TestServers.h"
#include "ui/WidgetMessageBox.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Shows a Yes/OK question and lets `answer` act on the box once it is up.
MsgResult Ask(const std::function<void(QMessageBox&)>& answer) {
    QTimer::singleShot(0, [answer] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        answer(*box);
    });
    WidgetMessageBoxService service;
    return service.show("Do you really want to delete account x?", "Nuvix", MsgButtons::YesOk, MsgIcon::Question);
}

}  // namespace

TEST(WidgetMessageBox, YesOkAnswersOkUnlessYesIsChosen) {
    EXPECT_EQ(Ask([](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Return); }), MsgResult::Ok);
    EXPECT_EQ(Ask([](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); }), MsgResult::Ok);
    EXPECT_EQ(Ask([](QMessageBox& box) { box.button(QMessageBox::Yes)->click(); }), MsgResult::Yes);
    EXPECT_EQ(Ask([](QMessageBox& box) { box.button(QMessageBox::Ok)->click(); }), MsgResult::Ok);
}

TEST(WidgetMessageBox, AServersTextIsShownAsTextWithNoLinkToFollow) {
    MailNetInit();
    MailServerSettings s;
    s.host = TestServers::get().host;
    s.port = TestServers::get().pop3Locked;
    s.user = QStringLiteral("locked");
    s.password = QStringLiteral("any");
    QString text;
    try {
        Pop3Session(s).messages();
    } catch (const ProtocolError& e) {
        text = e.text();
    }
    ASSERT_TRUE(text.contains(QLatin1String("<a href=\"http://example.invalid/login\">"))) << text.toStdString();

    QTimer::singleShot(0, [text] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
        EXPECT_EQ(label->text(), text);
        box->button(QMessageBox::Ok)->click();
    });
    EXPECT_EQ(WidgetMessageBoxService().show(text, "Nuvix", MsgButtons::Ok, MsgIcon::Error), MsgResult::Ok);
}

// The tray program has no window: its start-up question is a window of its own that comes to the
// front and stays above other programs' windows (the folder browser's), which would hide it.
TEST(WidgetMessageBox, AQuestionWithoutAnOwnerComesToTheFront) {
    ASSERT_EQ(QApplication::activeWindow(), nullptr);
    bool onTop = false;
    bool active = false;
    bool ownWindow = false;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        ownWindow = box->isWindow() && box->parentWidget() == nullptr;
        onTop = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        active = QTest::qWaitFor([box] { return QApplication::activeWindow() == box; });
        box->button(QMessageBox::No)->click();
    });
    WidgetMessageBoxService service;
    EXPECT_EQ(service.show("Do you like Nuvix to start when you log in?", "", MsgButtons::YesNo, MsgIcon::Information),
              MsgResult::No);
    EXPECT_TRUE(ownWindow);
    EXPECT_TRUE(onTop);
    EXPECT_TRUE(active);
}
