#pragma once
// TMailServerForm: the tray program's main form. It is never shown; the tray icon, its menu, the
// timer, the srvBox watcher and the new-mail pop-up are its face. Each cycle runs on a worker
// thread; only one runs at a time, and requests that come meanwhile (menu, "SEND") wait for its end.
#include "ISendReceiveCycle.h"

#include <QList>
#include <QSystemTrayIcon>
#include <QWidget>
#include <memory>

namespace Ui {
class MailServerForm;
}
class DirWatcher;
class QTimer;
class TCycleRunner;
class TSideBarMenu;

// The timer interval for a cycle interval in ms: clamped to what a timer holds; 0 when there is
// no automatic cycle (0, NULL or negative).
int TimerIntervalFor(qint64 intervalMs);

class TMailServerForm : public QWidget {
    Q_OBJECT
public:
    static inline const QString RestingHint = QStringLiteral("Nuvix v 1.5");

    explicit TMailServerForm(std::shared_ptr<ISendReceiveCycle> cycle, QWidget* parent = nullptr);
    ~TMailServerForm() override;

    // Start-up: autostart question, watcher, timer, start-up notice, first run.
    void FormCreate();
    void FormDestroy();

    int IconIndex() const { return m_iconIndex; }
    QString Hint() const { return m_hint; }
    bool Busy() const { return m_busy; }
    bool TimerEnabled() const { return m_timerEnabled; }
    // The running timer's interval; 0 when automatic cycles cannot run.
    int TimerInterval() const { return m_interval; }
    bool TimerActive() const;
    bool IsWatching() const;
    // Requests waiting for the running cycle to end.
    int PendingRequests() const { return int(m_pending.size()); }
    QSystemTrayIcon* TrayIcon() const { return m_tray; }
    // Reads the automatic cycle's settings again while the store was locked at start-up.
    QTimer* SettingsRetry() const { return m_settingsRetry; }
    TSideBarMenu* PopupMenu() const { return m_menu; }

    void ShowNewMailPopup(const QString& userName, int count);

public slots:
    void SendReceiveActionExecute();
    void SendAndReceivTimerTimer();
    void PauseActionExecute();
    void ShowInfoActionExecute();
    void FilterDialogActionExecute();
    void NewMessageActionExecute();
    void MenuItemNewMessageClick();
    void CloseActionExecute();
    void OpenMailFoldersActionExecute();
    void CoolTrayIconDblClick();
    void MSNPopUpNewMailsURLClick();
    void SrvStShellNotificationFolderChange();

signals:
    void IconChanged(int index);
    void BalloonShown(const QString& title, const QString& text);
    void PopupShown(const QString& text);
    // A run ended and Busy is clear again.
    void CycleEnded(CycleKind kind);

private:
    void SetIcon(int index);
    void SetHint(const QString& hint);
    void SetTimerEnabled(bool enabled);
    void ReadTimerSettings();
    void Request(CycleKind kind);
    void StartRun(CycleKind kind);
    void OnStepStarted(CycleStep step);
    void OnStepFinished(CycleStep step, bool newMail);
    void OnRunFinished(CycleKind kind);
    void OnProgress(const QString& user, int percent);
    void OnDownloaded(const QString& user, int number, int count);
    void ShowPopup(const QString& text, Qt::Alignment alignment);
    void OpenMailFolders();
    void AskForAutostart();
    void BuildMenu();

    std::unique_ptr<Ui::MailServerForm> ui;
    std::shared_ptr<ISendReceiveCycle> m_cycle;
    TCycleRunner* m_runner = nullptr;
    QSystemTrayIcon* m_tray = nullptr;
    TSideBarMenu* m_menu = nullptr;
    QTimer* m_timer = nullptr;
    QTimer* m_settingsRetry = nullptr;
    DirWatcher* m_watcher = nullptr;

    int m_iconIndex = 0;
    int SavedIconIndex = 0;
    QString m_hint;
    bool m_busy = false;
    bool m_timerEnabled = false;
    bool m_automatic = false;  // the automatic cycle's setting, as last read
    bool m_paused = false;  // the check mark of Pause
    int m_interval = 0;
    bool OpeningExplorer = false;
    bool m_closing = false;
    QList<CycleKind> m_pending;
};
