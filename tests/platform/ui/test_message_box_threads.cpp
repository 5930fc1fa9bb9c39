// Message boxes asked for from worker threads (a store that vanishes mid-cycle) are built and
// answered on the GUI thread; the worker waits for the answer.
#include "ScriptedMessageBox.h"
#include "core/MessageBox.h"
#include "ui/WidgetMessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace {

TEST(MessageBoxThreads, RequestsFromWorkersAreAnsweredOnTheGuiThread) {
    ScriptedMessageBox box(MsgResult::No);
    box.answer(MsgResult::Yes);
    constexpr int workers = 4;
    std::atomic_int done{0}, yes{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < workers; ++i)
        threads.emplace_back([&, i] {
            if (MessageBox::show(QStringLiteral("question %1").arg(i), MsgButtons::YesNo) == MsgResult::Yes)
                ++yes;
            ++done;
        });
    EXPECT_TRUE(QTest::qWaitFor([&] { return done == workers; }, 10000));
    for (auto& t : threads)
        t.join();
    ASSERT_EQ(box.shown().size(), size_t(workers));
    for (const auto& s : box.shown())
        EXPECT_TRUE(s.onGuiThread) << s.text.toStdString();
    EXPECT_EQ(yes, 1);  // each answer reached the worker that asked
}

TEST(MessageBoxThreads, AWidgetBoxAskedFromAWorkerLivesOnTheGuiThread) {
    MessageBox::install(std::make_shared<WidgetMessageBoxService>());
    std::atomic<MsgResult> answer{MsgResult::Cancel};
    std::atomic_bool done{false};
    std::thread worker([&] {
        answer = MessageBox::show(QStringLiteral("Database \"/gone\" is missing!"), MsgButtons::YesNo);
        done = true;
    });
    // The box runs its own event loop on the GUI thread; a timer there answers it like a user.
    bool onGuiThread = false;
    QString text;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                onGuiThread = box->thread() == QThread::currentThread() &&
                              QThread::currentThread() == QApplication::instance()->thread();
                text = box->text();
                box->button(QMessageBox::Yes)->click();
            }
    });
    user.start(20);
    EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 10000));
    worker.join();
    MessageBox::install(nullptr);
    EXPECT_EQ(answer, MsgResult::Yes);
    EXPECT_TRUE(onGuiThread);
    EXPECT_EQ(text, "Database \"/gone\" is missing!");
}

TEST(MessageBoxThreads, AGuiThreadJoiningAWorkerStillAnswersIt) {
    ScriptedMessageBox box;
    QThread* worker = QThread::create([] { MessageBox::show(QStringLiteral("asked while joined")); });
    worker->start();
    // The GUI thread waits without an event loop, as a form joining its worker does.
    while (!worker->wait(QDeadlineTimer(20)))
        MessageBox::serveWaitingRequests();
    delete worker;
    ASSERT_EQ(box.texts(), QStringList{"asked while joined"});
    EXPECT_TRUE(box.shown().front().onGuiThread);
}

}  // namespace
