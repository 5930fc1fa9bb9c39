// The widget message box: in the Yes/OK set (delete questions, where only Yes deletes) Return and
// Esc both answer OK.
#include "QtPrinters.h"
#include "ui/WidgetMessageBox.h"

#include <QApplication>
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
