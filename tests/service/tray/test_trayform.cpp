// The tray form driven by a fake cycle: icons, timer, no re-entrancy, the srvBox words, balloons,
// pop-ups and the start-up question.
#include "FakeCycle.h"
#include "ScriptedMessageBox.h"
#include "TempRoot.h"
#include "uDataUtilities.h"
#include "uDefaultClient.h"
#include "uNotify.h"
#include "uRegUtils.h"
#include "uSideBarMenu.h"
#include "uTrayForm.h"
#include "uTrayIcons.h"

#include "files/AtomicFile.h"
#include "settings/Registry.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>
#include <limits>

namespace {

// Serves the event loop until `done` holds (the bound only stops a hung test).
bool waitUntil(const std::function<bool()>& done, int maxMs = 20000) { return QTest::qWaitFor(done, maxMs); }

using namespace TrayIcons;

// Fixture shared by the tray-form tests, holding a temporary root, a scripted message box and one
// FakeCycle. The form is built only in Start, so a test can change the registry or the cycle's
// fields before creation. Members are destroyed in reverse order: the spies and the form go before
// the cycle, the box and the temporary root.
class TrayForm : public ::testing::Test {
protected:
    // With autostart already on, Start asks no start-up question; for example, the missing-srvBox
    // test expects no message box at all. The start-up test switches autostart off to see the
    // question.
    void SetUp() override { SetServerAutostart(true); }

    // The spies are attached only after FormCreate, so anything the form emits while being created
    // is not recorded. The start-up test therefore attaches its own PopupShown spy before calling
    // FormCreate.
    TMailServerForm& Start() {
        form = std::make_unique<TMailServerForm>(cycle);
        form->FormCreate();
        ended = std::make_unique<QSignalSpy>(form.get(), &TMailServerForm::CycleEnded);
        icons = std::make_unique<QSignalSpy>(form.get(), &TMailServerForm::IconChanged);
        return *form;
    }
    // Runs one whole cycle and waits for its end.
    void Cycle() {
        // CycleEnded keeps accumulating over every cycle of a test, so the wait compares against
        // the count taken just before this request rather than against a fixed number.
        const qsizetype before = ended->size();
        form->SendReceiveActionExecute();
        ASSERT_TRUE(waitUntil([&] { return ended->size() > before; }));
    }
    // Looks the action up by object name, so a renamed action gives a null pointer and the test
    // crashes instead of failing.
    QAction* Action(const char* name) const { return form->findChild<QAction*>(QLatin1String(name)); }
    // Gives the icon index carried by each IconChanged emission, in the order they were emitted
    // since the spy was last cleared.
    std::vector<int> IconSequence() const {
        std::vector<int> out;
        for (const auto& args : *icons)
            out.push_back(args.at(0).toInt());
        return out;
    }
    // Writes the notify file through AtomicFile, which replaces the file; the send-word test
    // rewrites it in place by hand to cover the other way a watcher sees a change.
    void WriteNotify(const QByteArray& bytes) { AtomicFile::write(root.srvBox() + NotifyFileName, bytes); }

    TempRoot root;
    ScriptedMessageBox box;
    // One cycle is handed to every form a test builds, so counters such as sends and receives keep
    // adding up across forms within a test.
    std::shared_ptr<FakeCycle> cycle = std::make_shared<FakeCycle>();
    std::unique_ptr<TMailServerForm> form;
    std::unique_ptr<QSignalSpy> ended, icons;
};

// Every case first runs a cycle that sets the starting icon, then records a second cycle. In the
// last case the form starts on NewMail, but unread is 0, so the icon drops to Idle before Sending.
TEST_F(TrayForm, IconsFollowTheStepsOfACycle) {
    const struct {
        bool startWithNewMail;
        int unread;
        bool newMail;
        std::vector<int> icons;
    } cases[] = {
        {false, 0, true, {Sending, Idle, Receiving, NewMail}},
        {false, 0, false, {Sending, Idle, Receiving, Idle}},
        {true, 3, true, {Sending, NewMail, Receiving, NewMail}},
        {true, 3, false, {Sending, NewMail, Receiving, NewMail}},
        {true, 0, false, {Idle, Sending, Idle, Receiving, Idle}},  // everything read meanwhile: back to idle first
    };
    // One form serves all the cases, which is why each case rebuilds its starting icon with a
    // cycle first.
    Start();
    for (const auto& c : cases) {
        cycle->newMail = c.startWithNewMail;
        Cycle();
        ASSERT_EQ(form->IconIndex(), c.startWithNewMail ? NewMail : Idle);
        cycle->unread = c.unread;
        cycle->newMail = c.newMail;
        // Clearing here leaves only the icons of the cycle under test.
        icons->clear();
        Cycle();
        EXPECT_EQ(IconSequence(), c.icons) << "new mail at start " << c.startWithNewMail << ", unread " << c.unread;
        EXPECT_EQ(form->Hint(), TMailServerForm::RestingHint);
    }
}

TEST_F(TrayForm, TimerIsOffDuringACycleAndFollowsTheSettingAfterIt) {
    Start();
    for (bool automatic : {true, false, true}) {
        cycle->Hold(CycleStep::Receive);
        form->SendReceiveActionExecute();
        // Both conditions are awaited: the worker reaching the hold, and the Receiving icon
        // arriving through the event loop.
        ASSERT_TRUE(waitUntil([&] { return cycle->heldIn == int(CycleStep::Receive) && form->IconIndex() == Receiving; }));
        EXPECT_TRUE(form->Busy());
        EXPECT_FALSE(form->TimerActive());
        // Pause is ignored while a cycle runs: the icon keeps showing Receiving and the action
        // stays unchecked.
        form->PauseActionExecute();  // refused during a cycle
        EXPECT_EQ(form->IconIndex(), Receiving);
        EXPECT_FALSE(Action("PauseAction")->isChecked());
        // The setting is changed while the cycle is held, so the timer state checked below shows
        // it is read when the cycle ends.
        cycle->automatic = automatic;
        const qsizetype before = ended->size();
        cycle->Release();
        ASSERT_TRUE(waitUntil([&] { return ended->size() > before; }));
        EXPECT_FALSE(form->Busy());
        EXPECT_EQ(form->TimerActive(), automatic);
        // The interval is kept at 600000 ms whether the timer ends up running or stopped.
        EXPECT_EQ(form->TimerInterval(), 600000);
    }
}

// Trace: a Full cycle is held in Send. The button and the timer both ask for Full, and they merge
// into one waiting request. The SEND word adds a SendOnly request, giving 2 pending. After release
// there are 3 ends (Full, Full, SendOnly), 3 sends and 2 receives, and never more than one cycle
// runs at a time.
TEST_F(TrayForm, RequestsDuringACycleWaitForItsEnd) {
    Start();
    cycle->Hold(CycleStep::Send);
    form->SendReceiveActionExecute();
    ASSERT_TRUE(waitUntil([&] { return cycle->heldIn == int(CycleStep::Send); }));
    form->SendReceiveActionExecute();
    form->SendAndReceivTimerTimer();  // the same request again: it waits once
    WriteNotify("SEND");
    // The SEND word arrives through the file watcher on the event loop, so the test waits for it
    // instead of checking at once.
    ASSERT_TRUE(waitUntil([&] { return form->PendingRequests() == 2; }));
    EXPECT_EQ(cycle->running, 1);
    cycle->Release();
    ASSERT_TRUE(waitUntil([&] { return ended->size() == 3; }));
    EXPECT_EQ(ended->at(0).at(0).value<CycleKind>(), CycleKind::Full);
    EXPECT_EQ(ended->at(1).at(0).value<CycleKind>(), CycleKind::Full);
    EXPECT_EQ(ended->at(2).at(0).value<CycleKind>(), CycleKind::SendOnly);
    EXPECT_EQ(cycle->maxRunning, 1);
    EXPECT_EQ(cycle->sends, 3);
    EXPECT_EQ(cycle->receives, 2);
    EXPECT_FALSE(form->Busy());
}

// A failing send ends the cycle before it receives, and each failure shows its text once, giving
// two "disk full" messages for the two runs.
TEST_F(TrayForm, FailedStepClearsBusyRestoresTheIconAndReportsOnce) {
    Start();
    for (bool automatic : {true, false}) {
        cycle->failSend = true;
        cycle->automatic = automatic;
        Cycle();
        EXPECT_FALSE(form->Busy());
        EXPECT_EQ(form->IconIndex(), Idle);
        EXPECT_EQ(form->TimerActive(), automatic);
        EXPECT_EQ(cycle->receives, 0);  // an error ends the cycle
    }
    EXPECT_EQ(box.texts(), QStringList({"disk full", "disk full"}));
    cycle->failSend = false;
    // When Prepare fails, nothing runs and sends stays at 2, yet Cycle still sees CycleEnded, so
    // an end is signalled even for a cycle that never started.
    cycle->prepareOk = false;  // nothing could be readied: nothing runs, Busy still clears
    Cycle();
    EXPECT_EQ(cycle->sends, 2);
    EXPECT_FALSE(form->Busy());
}

// The form is paused first, to show that the send word both runs a send-only cycle and switches
// the timer back on, leaving the icon at Idle.
TEST_F(TrayForm, SendWordSendsOnlyAndSwitchesTheTimerOn) {
    Start();
    form->PauseActionExecute();
    ASSERT_EQ(form->IconIndex(), Paused);
    ASSERT_FALSE(form->TimerActive());
    ASSERT_TRUE(form->IsWatching());

    // Replaced by rename, then rewritten in place: both are seen.
    WriteNotify("send");
    ASSERT_TRUE(waitUntil([&] { return ended->size() == 1; }));
    EXPECT_EQ(ended->at(0).at(0).value<CycleKind>(), CycleKind::SendOnly);
    EXPECT_TRUE(form->TimerActive());
    EXPECT_EQ(form->IconIndex(), Idle);
    {
        QFile f(root.srvBox() + NotifyFileName);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("SEND");
    }
    ASSERT_TRUE(waitUntil([&] { return ended->size() == 2; }));
    EXPECT_EQ(cycle->sends, 2);
    EXPECT_EQ(cycle->receives, 0);

    // Only the exact word counts (read by hand, with the watcher off).
    form->FormDestroy();
    // With the watcher stopped, the handler is called directly, so each text is judged alone.
    // "send", "SEND" and "Send" all count, so the match ignores case. Any extra character, space
    // or newline, or an empty file, counts as nothing.
    ASSERT_FALSE(form->IsWatching());
    for (const char* text : {"SEND\n", " SEND", "SENDS", "", "Send"}) {
        QFile f(root.srvBox() + NotifyFileName);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        f.close();
        const int before = cycle->sends;
        form->SrvStShellNotificationFolderChange();
        // The result of this wait is ignored; a Busy that never clears only uses up the 20 s bound
        // before the check runs.
        waitUntil([&] { return !form->Busy(); });
        EXPECT_EQ(cycle->sends - before, QByteArray(text) == "Send" ? 1 : 0) << text;
    }
}

TEST_F(TrayForm, ReadWordResetsTheNewMailIcon) {
    Start();
    cycle->newMail = true;
    Cycle();
    ASSERT_EQ(form->IconIndex(), NewMail);
    WriteNotify("READ");
    ASSERT_TRUE(waitUntil([&] { return form->IconIndex() == Idle; }));

    // The READ word also takes the icon from Paused back to Idle; the second Pause afterwards
    // resumes the form before the receive cases.
    form->PauseActionExecute();
    ASSERT_EQ(form->IconIndex(), Paused);
    WriteNotify("read");
    ASSERT_TRUE(waitUntil([&] { return form->IconIndex() == Idle; }));
    form->PauseActionExecute();

    // During a receive step that started from new mail: the step ends idle unless it brings mail.
    for (bool newMail : {false, true}) {
        cycle->newMail = true;
        Cycle();
        cycle->unread = 1;
        cycle->newMail = newMail;
        cycle->Hold(CycleStep::Receive);
        form->SendReceiveActionExecute();
        ASSERT_TRUE(waitUntil([&] { return form->IconIndex() == Receiving; }));
        // While a receive step runs, the word leaves the icon alone; the step's own result then
        // decides the icon, which is NewMail only if the step brings new mail.
        form->SrvStShellNotificationFolderChange();  // "read" is still in the file
        EXPECT_EQ(form->IconIndex(), Receiving);
        const qsizetype before = ended->size();
        cycle->Release();
        ASSERT_TRUE(waitUntil([&] { return ended->size() > before; }));
        EXPECT_EQ(form->IconIndex(), newMail ? NewMail : Idle);
    }
}

// The last case is 35792 minutes, which is 2147520000 ms and more than INT_MAX (2147483647), so
// the result is clamped to INT_MAX. Zero and negative values give 0.
TEST_F(TrayForm, IntervalIsClampedAndZeroOrNegativeMeansNoAutomaticCycle) {
    const struct {
        qint64 ms;
        int timer;
    } cases[] = {
        {600000, 600000},
        {3600000, 3600000},
        {0, 0},
        {-60000, 0},
        {35792LL * 60000, std::numeric_limits<int>::max()},  // overflows an int
    };
    for (const auto& c : cases)
        EXPECT_EQ(TimerIntervalFor(c.ms), c.timer) << c.ms;

    // Set before Start so that the form reads a zero interval when it is created.
    cycle->interval = 0;
    Start();
    EXPECT_TRUE(form->TimerEnabled());
    EXPECT_FALSE(form->TimerActive());  // enabled, but there is no automatic cycle to run
    Cycle();
    EXPECT_FALSE(form->TimerActive());
}

// With automatic cycles off, the first Pause starts the timer and leaves the action unchecked; the
// second Pause stops it, shows Paused and checks the action.
TEST_F(TrayForm, PauseStartsTheTimerWhenAutomaticCyclesAreOff) {
    cycle->automatic = false;
    Start();
    EXPECT_FALSE(form->TimerActive());
    form->PauseActionExecute();
    EXPECT_TRUE(form->TimerActive());
    EXPECT_FALSE(Action("PauseAction")->isChecked());
    form->PauseActionExecute();
    EXPECT_FALSE(form->TimerActive());
    EXPECT_EQ(form->IconIndex(), Paused);
    EXPECT_TRUE(Action("PauseAction")->isChecked());
}

// ReadProgress only sets the hint. Each Downloaded shows a balloon, and NewMail shows one pop-up.
// With ShowInfo off, balloons stop, but the pop-up still appears, so popups reaches 2 while
// balloons stays at 2.
TEST_F(TrayForm, ProgressBalloonsAndNewMailPopup) {
    cycle->whileReceiving = [](FakeCycle& c) {
        emit c.ReadProgress(QStringLiteral("jo"), 45);
        emit c.Downloaded(QStringLiteral("jo"), 1, 2);
        emit c.Downloaded(QStringLiteral("jo"), 2, 2);
        emit c.NewMail(QStringLiteral("jo"), 2);
    };
    cycle->newMail = true;
    Start();
    QSignalSpy balloons(form.get(), &TMailServerForm::BalloonShown);
    QSignalSpy popups(form.get(), &TMailServerForm::PopupShown);
    EXPECT_TRUE(Action("ShowInfoAction")->isChecked());
    Cycle();
    ASSERT_EQ(balloons.size(), 2);
    EXPECT_EQ(balloons.at(0).at(0).toString(), QStringLiteral("Downloading..."));
    EXPECT_EQ(balloons.at(0).at(1).toString(), QStringLiteral("jo\nReceiving...1 of 2"));
    EXPECT_EQ(balloons.at(1).at(1).toString(), QStringLiteral("jo\nReceiving...2 of 2"));
    ASSERT_EQ(popups.size(), 1);
    EXPECT_EQ(popups.at(0).at(0).toString(), QStringLiteral("\n\njo has 2 new message(s)"));
    EXPECT_EQ(form->Hint(), QStringLiteral("jo : % 45 done"));  // stays until the next step
    EXPECT_TRUE(QFile::exists(root.shlBox() + NotifyFileName));

    form->ShowInfoActionExecute();
    EXPECT_FALSE(Action("ShowInfoAction")->isChecked());
    Cycle();
    EXPECT_EQ(balloons.size(), 2);
    EXPECT_EQ(popups.size(), 2);
}

// The start-up question is asked until it is answered: a Yes switches autostart on, a No is kept
// (the settings page can still switch it on), so neither brings it back at the next start.
TEST_F(TrayForm, StartUpAsksForAutostartOnceAndKeepsTheAnswer) {
    // Autostart off makes this start ask the question; the first form lives only inside the block,
    // so the later starts are separate forms.
    SetServerAutostart(false);
    box.answer(MsgResult::No);
    {
        TMailServerForm first(cycle);
        QSignalSpy shown(&first, &TMailServerForm::PopupShown);
        first.FormCreate();
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(shown.at(0).at(0).toString(), QStringLiteral("Start Nuvix..."));
    }
    ASSERT_EQ(box.count(), 1);
    EXPECT_EQ(box.shown()[0].text, QStringLiteral("Do you like Nuvix to start when you log in?"));
    EXPECT_EQ(box.shown()[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(box.shown()[0].icon, MsgIcon::Information);
    EXPECT_FALSE(IsServerAutostart());
    // A temporary form stands for the next start: the stored No stops the question from being
    // asked again.
    TMailServerForm(cycle).FormCreate();
    EXPECT_EQ(box.count(), 1);  // the No was kept
    EXPECT_FALSE(IsServerAutostart());

    // Asked again (as on a machine where it was never answered), Yes switches autostart on.
    SetAskForAutostart(true);
    box.answer(MsgResult::Yes);
    TMailServerForm(cycle).FormCreate();
    EXPECT_EQ(box.count(), 2);
    EXPECT_TRUE(IsServerAutostart());
    TMailServerForm(cycle).FormCreate();
    EXPECT_EQ(box.count(), 2);
}

// FirstRun and the numbered OfficeParams entries are the commands run on the first start. Each run
// of the script waits up to 200 × 0.05 s = 10 s for the go file, then appends its argument. So a
// marker of 8 bytes means both "one\n" and "two\n" were written.
TEST_F(TrayForm, FirstStartRunsTheInstallersCommandsOnceWithoutFreezing) {
    TRegistry reg;
    reg.OpenKey(QStringLiteral("\\Software\\Morvane\\Nuvix"), true);
    reg.WriteInteger(QStringLiteral("FirstRun"), 1);
    reg.OpenKey(QStringLiteral("\\Software\\Morvane\\Nuvix\\OfficeParams"), true);
    const QString marker = root.dir() + QStringLiteral("/ran");
    const QString go = root.dir() + QStringLiteral("/go");
    const QString script = root.dir() + QStringLiteral("/first-run.sh");
    // The first command takes as long as the test wants (at most 10 s).
    AtomicFile::write(script, QStringLiteral("#!/bin/sh\nfor i in $(seq 200); do [ -e '%1' ] && break; sleep 0.05; done\n"
                                             "echo $1 >> '%2'\n").arg(go, marker).toUtf8());
    // The command line names the script directly, so it needs the owner's execute bit.
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    reg.WriteString(QStringLiteral("1"), script + QStringLiteral(" one"));
    reg.WriteString(QStringLiteral("2"), script + QStringLiteral(" two"));
    Start();
    // The tray answers while the command runs: a cycle asked for now runs to its end.
    Cycle();
    EXPECT_FALSE(QFile::exists(marker));
    // Creating the go file releases the blocked first command; the second command then runs as
    // well.
    QFile(go).open(QIODevice::WriteOnly);
    ASSERT_TRUE(waitUntil([&] { return QFileInfo(marker).size() == 8; }));
    TMailServerForm(cycle).FormCreate();  // the next start runs none
    QCoreApplication::processEvents();
    QFile f(marker);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("one\ntwo\n"));
}

// The stored database path names a directory that does not exist. Asking for it inside the receive
// step makes the worker report the missing store, and the message box records whether it was shown
// on the GUI thread.
TEST_F(TrayForm, AStoreGoneMidCycleIsReportedOnTheGuiThreadAndCloseStillJoins) {
    TRegistry reg;
    reg.OpenKey(QStringLiteral("\\Software\\Morvane\\Nuvix\\DB"), true);
    const QString gone = root.dir() + QStringLiteral("/gone");
    reg.WriteString(QStringLiteral("path"), gone);
    cycle->whileReceiving = [](FakeCycle&) { GetDatabasePath(); };
    Start();
    Cycle();
    ASSERT_EQ(box.count(), 1);
    EXPECT_EQ(box.shown()[0].text, QStringLiteral("Database \"%1\" is missing!").arg(gone));
    EXPECT_TRUE(box.shown()[0].onGuiThread);

    // Close joins the worker while it waits for the GUI thread's answer.
    cycle->Hold(CycleStep::Receive);
    form->SendReceiveActionExecute();
    ASSERT_TRUE(waitUntil([&] { return cycle->heldIn == int(CycleStep::Receive); }));
    form->CloseActionExecute();  // releases the gate, then joins
    EXPECT_EQ(cycle->running, 0);
    // The held receive step asks for the missing store again during Close, and that second message
    // is still answered on the GUI thread before the join finishes.
    EXPECT_EQ(box.count(), 2);
    EXPECT_TRUE(box.shown()[1].onGuiThread);
}

// Close cancels the held cycle once, drops the waiting second request, stops the watcher and emits
// no CycleEnded for the cancelled cycle.
TEST_F(TrayForm, CloseDuringACycleCancelsAndJoinsIt) {
    Start();
    cycle->Hold(CycleStep::Receive);
    form->SendReceiveActionExecute();
    form->SendReceiveActionExecute();  // waiting: dropped on Close
    ASSERT_TRUE(waitUntil([&] { return cycle->heldIn == int(CycleStep::Receive); }));
    form->CloseActionExecute();
    EXPECT_EQ(cycle->cancels, 1);
    EXPECT_EQ(cycle->running, 0);  // the worker has ended
    EXPECT_FALSE(form->Busy());
    EXPECT_FALSE(form->IsWatching());
    // Runs any events the worker queued before it ended, so late deliveries would show up in the
    // receives and ended counts checked next.
    QCoreApplication::processEvents();
    EXPECT_EQ(cycle->receives, 1);
    EXPECT_EQ(ended->size(), 0);
}

TEST_F(TrayForm, SrvBoxNamingNoDirectoryGivesNoWatcherAndNoMessage) {
    TRegistry reg;
    reg.OpenKey(QStringLiteral("\\Software\\Morvane\\Nuvix"), true);
    // srvBox is pointed at a directory that does not exist: the form must simply run without a
    // watcher and show no message.
    reg.WriteString(QStringLiteral("srvBox"), root.dir() + QStringLiteral("/missing/"));
    Start();
    EXPECT_FALSE(form->IsWatching());
    EXPECT_EQ(box.count(), 0);
}

TEST_F(TrayForm, MenuOffersTheFoldersAndTheCommandsInOrder) {
    Start();
    QStringList items;
    for (QAction* a : form->PopupMenu()->actions())
        items << (a->isSeparator() ? QStringLiteral("-") : a->text());
    // In Qt action text "&&" stands for a literal ampersand, so the menu shows "Send & Receive";
    // "-" marks a separator in this list.
    EXPECT_EQ(items, QStringList({"Open Mail Folders", "Send && Receive", "Pause", "Show Info", "Filters...", "-",
                                  "New Message", "-", "Close"}));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("SvrForm"));
    EXPECT_EQ(form->objectName(), QStringLiteral("MailServerForm"));
}

}  // namespace
