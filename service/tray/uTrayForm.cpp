/*
 * Runs the tray program's hidden form. It builds the tray icon and its side-bar menu, reads the
 * automatic cycle's settings and hands each send/receive cycle to a TCycleRunner, tracking the run
 * through m_busy and m_pending. Requests from the menu, the timer or a "SEND" file in the watched
 * notify directory all pass through Request, which queues them while a run is busy. OnRunFinished
 * re-arms the timer and starts the next queued kind. The runner's step signals switch icon and
 * hint, with SavedIconIndex keeping whether new mail showed before the step. FormCreate must
 * follow construction to start watching, read settings and begin the first run.
 */
#include "uTrayForm.h"

#include "ui_uTrayForm.h"
#include "uCycleRunner.h"
#include "uNewMailPopup.h"
#include "uOpenFolder.h"
#include "uSideBarMenu.h"
#include "uTrayIcons.h"

#include "StrMan.h"
#include "uDefaultClient.h"
#include "uNotify.h"
#include "uProcessUtils.h"
#include "uRegUtils.h"

#include "core/MessageBox.h"
#include "core/NuvixError.h"
#include "core/ShowErrors.h"
#include "files/DirWatcher.h"
#include "ui/ThemeIcon.h"

#include <QCoreApplication>
#include <QTimer>
#include <limits>

namespace {
constexpr int kBalloonMs = 10000;
constexpr int kPopupSeconds = 2;
// The automatic cycle's settings are read at start-up on this thread, which waits this long at
// most for a store another program keeps locked, and tries again after the second figure.
constexpr int kSettingsWaitMs = 250;
constexpr int kSettingsRetryMs = 60000;
}  // namespace

// Example: 90000 gives 90000; 5000000000 does not fit an int and is clamped to 2147483647; 0 or -1
// gives 0, which SetTimerEnabled treats as no timer at all.
int TimerIntervalFor(qint64 intervalMs) {
    if (intervalMs <= 0)
        return 0;
    return int(std::min<qint64>(intervalMs, std::numeric_limits<int>::max()));
}

TMailServerForm::TMailServerForm(std::shared_ptr<ISendReceiveCycle> cycle, QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::MailServerForm>()), m_cycle(std::move(cycle)) {
    ui->setupUi(this);
    setWindowState(Qt::WindowMinimized);

    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("SendAndReceivTimer"));
    connect(m_timer, &QTimer::timeout, this, &TMailServerForm::SendAndReceivTimerTimer);

    m_settingsRetry = new QTimer(this);
    m_settingsRetry->setObjectName(QStringLiteral("SettingsRetry"));
    m_settingsRetry->setSingleShot(true);
    // Single shot: each failed read arms it once more, so retries come a minute apart until one
    // succeeds.
    m_settingsRetry->setInterval(kSettingsRetryMs);
    connect(m_settingsRetry, &QTimer::timeout, this, &TMailServerForm::ReadTimerSettings);

    m_runner = new TCycleRunner(*m_cycle, this);
    connect(m_runner, &TCycleRunner::StepStarted, this, &TMailServerForm::OnStepStarted);
    connect(m_runner, &TCycleRunner::StepFinished, this, &TMailServerForm::OnStepFinished);
    connect(m_runner, &TCycleRunner::Finished, this, &TMailServerForm::OnRunFinished);
    connect(m_runner, &TCycleRunner::Failed, this, [](const QString& text) { MessageBox::showError(text); });
    // Only a new-mail icon is cleared; a sending, receiving or paused icon stays as it is.
    connect(m_runner, &TCycleRunner::NothingUnread, this, [this] {
        if (m_iconIndex == TrayIcons::NewMail)
            SetIcon(TrayIcons::Idle);
    });
    // OnRunFinished re-arms the timer from this value, so a run that read the setting changes
    // whether the automatic cycle continues.
    connect(m_runner, &TCycleRunner::Settled, this, [this](bool automatic) { m_automatic = automatic; });
    // Send and read progress both end up in the tooltip in the same form.
    connect(m_cycle.get(), &ISendReceiveCycle::SendProgress, this, &TMailServerForm::OnProgress);
    connect(m_cycle.get(), &ISendReceiveCycle::ReadProgress, this, &TMailServerForm::OnProgress);
    connect(m_cycle.get(), &ISendReceiveCycle::Downloaded, this, &TMailServerForm::OnDownloaded);
    connect(m_cycle.get(), &ISendReceiveCycle::NewMail, this, &TMailServerForm::ShowNewMailPopup);
    connect(m_cycle.get(), &ISendReceiveCycle::Problem, this, [](const QString& text) { MessageBox::showError(text); });

    connect(ui->OpenMailFoldersAction, &QAction::triggered, this, &TMailServerForm::OpenMailFoldersActionExecute);
    connect(ui->SendReceiveAction, &QAction::triggered, this, &TMailServerForm::SendReceiveActionExecute);
    connect(ui->PauseAction, &QAction::triggered, this, &TMailServerForm::PauseActionExecute);
    connect(ui->ShowInfoAction, &QAction::triggered, this, &TMailServerForm::ShowInfoActionExecute);
    connect(ui->FilterDialogAction, &QAction::triggered, this, &TMailServerForm::FilterDialogActionExecute);
    connect(ui->NewMessageAction, &QAction::triggered, this, &TMailServerForm::NewMessageActionExecute);
    connect(ui->CloseAction, &QAction::triggered, this, &TMailServerForm::CloseActionExecute);
    // Must come before the tray icon is made, since setContextMenu takes m_menu.
    BuildMenu();

    m_tray = new QSystemTrayIcon(TrayIcons::Icon(TrayIcons::Idle), this);
    m_tray->setObjectName(QStringLiteral("CoolTrayIcon"));
    m_tray->setContextMenu(m_menu);
    // Only a double click opens the folders: some trays report a single click first, others
    // report only single clicks (and there the menu entry is the way in).
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::DoubleClick)
            CoolTrayIconDblClick();
    });
    SetHint(RestingHint);
    m_tray->setVisible(true);
}

TMailServerForm::~TMailServerForm() {
    // Set first, so Request, StartRun and OnRunFinished start nothing new while the runner is
    // being cancelled.
    m_closing = true;
    // Waits for the worker to stop before the watcher is deleted and the members go away.
    m_runner->CancelAndWait();
    FormDestroy();
}

void TMailServerForm::BuildMenu() {
    ui->OpenMailFoldersAction->setIcon(ThemeIcon::named(QStringLiteral("folder-open")));
    ui->SendReceiveAction->setIcon(ThemeIcon::named(QStringLiteral("mail-send-receive")));
    ui->PauseAction->setIcon(ThemeIcon::named(QStringLiteral("media-playback-pause")));
    ui->FilterDialogAction->setIcon(ThemeIcon::named(QStringLiteral("view-filter")));
    ui->NewMessageAction->setIcon(ThemeIcon::named(QStringLiteral("mail-message-new")));
    ui->CloseAction->setIcon(ThemeIcon::named(QStringLiteral("application-exit")));
    m_menu = new TSideBarMenu(QStringLiteral("Nuvix 1.5"), this);
    m_menu->setObjectName(QStringLiteral("BcBarPopupMenu1"));
    m_menu->addAction(ui->OpenMailFoldersAction);
    m_menu->setDefaultAction(ui->OpenMailFoldersAction);
    m_menu->addAction(ui->SendReceiveAction);
    m_menu->addAction(ui->PauseAction);
    m_menu->addAction(ui->ShowInfoAction);
    m_menu->addAction(ui->FilterDialogAction);
    m_menu->addSeparator()->setObjectName(QStringLiteral("N3"));
    m_menu->addAction(ui->NewMessageAction);
    m_menu->addSeparator()->setObjectName(QStringLiteral("N4"));
    m_menu->addAction(ui->CloseAction);
}

void TMailServerForm::FormCreate() {
    OpeningExplorer = false;
    SetHint(RestingHint);
    AskForAutostart();

    const QString notifyDir = GetServerNotifyDir();
    if (!notifyDir.isEmpty()) {  // no directory: nothing to watch, and nothing to say
        m_watcher = new DirWatcher(notifyDir, NotifyFileName, this);
        connect(m_watcher, &DirWatcher::changed, this, &TMailServerForm::SrvStShellNotificationFolderChange);
    }

    // Read before the start notice and the first run. If the store is locked, the timer stays off
    // until m_settingsRetry reads the settings again.
    ReadTimerSettings();
    ShowPopup(QStringLiteral("Start Nuvix..."), Qt::AlignHCenter);
    // The commands run one after another while the tray goes on.
    ShowingErrors([this] { RunFirstRunSequence(this); });
}

void TMailServerForm::FormDestroy() {
    // Deleting and then nulling the pointer lets FormDestroy run twice without a double delete:
    // once from CloseActionExecute and again from the destructor. IsWatching then reads the null
    // as not watching.
    delete m_watcher;
    m_watcher = nullptr;
}

void TMailServerForm::AskForAutostart() {
    ShowingErrors([this] {
        // Nothing is asked when autostart is already on or when the user has said No before.
        if (IsServerAutostart() || !GetAskForAutostart())
            return;
        // A No is kept: asking at every start would nag (the settings page switches it on later).
        if (MessageBox::show(ui->LabelAskToStartOnWindowsStart->text(), MsgButtons::YesNo, MsgIcon::Information) ==
            MsgResult::Yes)
            SetServerAutostart(true);
        else
            SetAskForAutostart(false);
    });
}

void TMailServerForm::ReadTimerSettings() {
    std::optional<TTimerSettings> settings;
    // When ShowingErrors reports a failure, the timer stays as it was and no retry is armed.
    if (!ShowingErrors([&] { settings = m_cycle->TimerSettings(kSettingsWaitMs); }))
        return;
    if (!settings) {
        // Another program keeps the store locked: this thread never waits for it. Read again
        // in a while; meanwhile there is no automatic cycle (the menu's cycle says why).
        m_settingsRetry->start();
        return;
    }
    // Only a successful read sets the interval and the setting. Example: intervalMs 300000 with
    // automatic true starts a five-minute timer.
    m_interval = TimerIntervalFor(settings->intervalMs);
    m_automatic = settings->automatic;
    SetTimerEnabled(m_automatic);
}

bool TMailServerForm::TimerActive() const { return m_timer->isActive(); }
bool TMailServerForm::IsWatching() const { return m_watcher && m_watcher->isActive(); }

void TMailServerForm::SetIcon(int index) {
    // An unchanged index neither resets the tray icon nor emits IconChanged.
    if (index == m_iconIndex)
        return;
    m_iconIndex = index;
    m_tray->setIcon(TrayIcons::Icon(index));
    emit IconChanged(index);
}

void TMailServerForm::SetHint(const QString& hint) {
    m_hint = hint;
    m_tray->setToolTip(hint);
}

void TMailServerForm::SetTimerEnabled(bool enabled) {
    // m_timerEnabled keeps what was asked even when m_interval is 0 and the timer stays stopped.
    // PauseActionExecute toggles this flag, not the timer's state.
    m_timerEnabled = enabled;
    // An interval of 0 would run cycles back to back: then there is no automatic cycle.
    if (enabled && m_interval > 0)
        m_timer->start(m_interval);
    else
        m_timer->stop();
}

// --- cycles ---------------------------------------------------------------------------------

void TMailServerForm::SendReceiveActionExecute() { Request(CycleKind::Full); }
// The timer tick and the menu entry both ask for a full cycle.
void TMailServerForm::SendAndReceivTimerTimer() { Request(CycleKind::Full); }

void TMailServerForm::Request(CycleKind kind) {
    if (m_closing)
        return;
    if (m_busy) {  // never inside a running cycle: the request waits for its end
        // Each kind waits at most once. Example: three timer ticks during one run leave a single
        // Full pending.
        if (!m_pending.contains(kind))
            m_pending.append(kind);
        return;
    }
    StartRun(kind);
}

void TMailServerForm::StartRun(CycleKind kind) {
    // The timer stays off for the whole run; OnRunFinished turns it back on.
    SetTimerEnabled(false);
    m_busy = true;
    // Start's second argument is true only for a full run that begins while the new-mail icon
    // shows. A preparation that fails or meets m_closing goes straight to OnRunFinished, which
    // clears m_busy, re-arms the timer and starts the next pending run.
    bool ready = false;
    // The store is read on the worker: another program may keep it locked a while.
    ShowingErrors([&] { ready = m_cycle->Prepare(kind); });
    if (ready && !m_closing)  // Close may come while a message box is open
        m_runner->Start(kind, kind == CycleKind::Full && m_iconIndex == TrayIcons::NewMail);
    else
        OnRunFinished(kind);
}

void TMailServerForm::OnStepStarted(CycleStep step) {
    // Keeps whether the new-mail icon was showing so the step's end can restore it. Any other
    // icon, paused included, comes back as idle.
    SavedIconIndex = m_iconIndex == TrayIcons::NewMail ? TrayIcons::NewMail : TrayIcons::Idle;
    if (step == CycleStep::Send) {
        SetIcon(TrayIcons::Sending);
    } else {
        SetIcon(TrayIcons::Receiving);
        // Clears any progress text left in the tooltip.
        SetHint(RestingHint);
    }
}

void TMailServerForm::OnStepFinished(CycleStep step, bool newMail) {
    if (step == CycleStep::Send) {
        SetHint(RestingHint);
        SetIcon(SavedIconIndex);
    } else {
        // A receive that found new mail shows the new-mail icon; otherwise the icon from before
        // the step returns.
        SetIcon(newMail ? TrayIcons::NewMail : SavedIconIndex);
    }
}

void TMailServerForm::OnRunFinished(CycleKind kind) {
    m_busy = false;
    if (kind == CycleKind::SendOnly) {
        SetTimerEnabled(true);  // whatever the setting or Pause said before
    } else {
        SetTimerEnabled(m_automatic);  // as the run read it, or as it was when it could not
    }
    // Emitted with m_busy already clear. A slot on it may call Request, which then starts a run at
    // once, and the !m_busy check below keeps a second run from starting on top of it.
    emit CycleEnded(kind);
    if (!m_closing && !m_busy && !m_pending.isEmpty())
        StartRun(m_pending.takeFirst());
}

void TMailServerForm::OnProgress(const QString& user, int percent) {
    // Example: user "bob" at 40 gives "bob : % 40" followed by the LabelDone text.
    SetHint(user + QStringLiteral(" : % ") + QString::number(percent) + ui->LabelDone->text());
}

void TMailServerForm::OnDownloaded(const QString& user, int number, int count) {
    // Balloons appear only while Show info is checked.
    if (!ui->ShowInfoAction->isChecked())
        return;
    const QString title = ui->LabelDownloading->text();
    const QString text = user + QLatin1Char('\n') + ui->LabelReceiving->text() + QString::number(number) +
                         QStringLiteral(" of ") + QString::number(count);
    m_tray->showMessage(title, text, QSystemTrayIcon::Information, kBalloonMs);
    emit BalloonShown(title, text);
}

void TMailServerForm::ShowNewMailPopup(const QString& userName, int count) {
    WriteShellNotifyFile();
    // Example: user "bob" with 3 gives two blank lines, then "bob", the LabelHas text, "3" and the
    // LabelNewMailSuffix text, left aligned.
    ShowPopup(QStringLiteral("\n\n") + userName + QLatin1Char(' ') + ui->LabelHas->text() + QLatin1Char(' ') +
                  QString::number(count) + ui->LabelNewMailSuffix->text(),
              Qt::AlignLeft);
}

void TMailServerForm::ShowPopup(const QString& text, Qt::Alignment alignment) {
    // The pop-up has no parent and is given kPopupSeconds. A click on its link opens the mail
    // folders.
    auto* popup = new TNewMailPopup(QStringLiteral("Nuvix"), text, alignment, kPopupSeconds);
    connect(popup, &TNewMailPopup::UrlClicked, this, &TMailServerForm::MSNPopUpNewMailsURLClick);
    popup->Popup();
    emit PopupShown(text);
}

// --- menu -----------------------------------------------------------------------------------

void TMailServerForm::PauseActionExecute() {
    // While a cycle runs, Pause changes nothing. Otherwise it flips the timer and shows the paused
    // or idle icon, which replaces a new-mail icon.
    if (!m_busy) {
        SetTimerEnabled(!m_timerEnabled);
        m_paused = !m_timerEnabled;
        SetIcon(m_paused ? TrayIcons::Paused : TrayIcons::Idle);
    }
    ui->PauseAction->setChecked(m_paused);  // undoes the menu's own toggle while a cycle runs
}

void TMailServerForm::ShowInfoActionExecute() {
    // The menu toggles the check mark itself; a call from code toggles it here.
    if (sender() != ui->ShowInfoAction)
        ui->ShowInfoAction->setChecked(!ui->ShowInfoAction->isChecked());
}

void TMailServerForm::FilterDialogActionExecute() {
    const QString path = GetFilterAppPath();
    // An empty path, meaning no filter program is set, does nothing.
    if (!path.isEmpty())
        RunProgram(path, QString());
}

void TMailServerForm::NewMessageActionExecute() {
    const QString path = GetEditorPath();
    if (!path.isEmpty())
        RunProgram(path, QStringLiteral("/nm"));
}

void TMailServerForm::MenuItemNewMessageClick() { NewMessageActionExecute(); }

void TMailServerForm::CloseActionExecute() {
    m_closing = true;
    // Queued requests are dropped, and m_closing keeps Request and OnRunFinished from starting any
    // more.
    m_pending.clear();
    m_runner->CancelAndWait();  // a cycle stops at its next safe point; nothing is left half done
    m_busy = false;
    FormDestroy();
    m_tray->hide();
    close();
    QCoreApplication::quit();
}

void TMailServerForm::OpenMailFoldersActionExecute() { OpenMailFolders(); }
void TMailServerForm::CoolTrayIconDblClick() { OpenMailFolders(); }
void TMailServerForm::MSNPopUpNewMailsURLClick() { OpenMailFolders(); }

void TMailServerForm::OpenMailFolders() {
    // Drops a request that arrives while OpenFolderInExplorer(0) has not yet returned.
    if (OpeningExplorer)
        return;
    OpeningExplorer = true;
    OpenFolderInExplorer(0);
    OpeningExplorer = false;
}

// --- srvBox ---------------------------------------------------------------------------------

void TMailServerForm::SrvStShellNotificationFolderChange() {
    QString text;
    // The file's text is the command. A failed read is shown and nothing else happens.
    if (!ShowingErrors([&] { text = StringManager.ReadTextFile(GetServerNotifyDir() + NotifyFileName); }))
        return;
    // Case is ignored: "send" or "Send" also ask for a send-only run. Any text other than SEND or
    // READ does nothing.
    StringManager.UpperCaseText(text);
    if (text == QLatin1String("SEND")) {
        Request(CycleKind::SendOnly);
    } else if (text == QLatin1String("READ")) {
        if (m_iconIndex == TrayIcons::Receiving || m_iconIndex == TrayIcons::Sending)
            SavedIconIndex = TrayIcons::Idle;  // the running step ends without the new-mail icon
        else
            SetIcon(TrayIcons::Idle);
    }
}
