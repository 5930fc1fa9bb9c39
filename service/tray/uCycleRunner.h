#pragma once
// Runs one cycle of ISendReceiveCycle on a worker thread of its own (so it has its own store
// connection) and reports its steps back, queued, to the thread that owns the runner.
#include "ISendReceiveCycle.h"

#include <QObject>
#include <atomic>
#include <functional>

class QThread;

class TCycleRunner : public QObject {
    Q_OBJECT
public:
    explicit TCycleRunner(ISendReceiveCycle& cycle, QObject* parent = nullptr);
    ~TCycleRunner() override;

    bool IsRunning() const { return m_thread != nullptr; }
    // Starts a run; the caller makes sure none is running. `checkUnread`: tell whether any mail
    // is still unread (NothingUnread) before the first step.
    void Start(CycleKind kind, bool checkUnread = false);
    // Asks the running cycle to stop and waits for its thread; Finished is not emitted then.
    void CancelAndWait();

signals:
    void StepStarted(CycleStep step);
    // Also after a step that failed, so its icon is put back.
    void StepFinished(CycleStep step, bool newMail);
    void Failed(const QString& text);
    // No unread mail is left in the store (asked for by Start).
    void NothingUnread();
    // The automatic cycle's setting, read at the run's end (not sent when the store could not
    // be read).
    void Settled(bool automatic);
    // The worker thread has ended.
    void Finished(CycleKind kind);

private:
    void Work(CycleKind kind, bool checkUnread);
    // Runs `run`; what it raised goes out as Failed. Whether it ran through.
    bool Reporting(const std::function<void()>& run);

    ISendReceiveCycle& m_cycle;
    QThread* m_thread = nullptr;
    quint64 m_generation = 0;
    std::atomic_bool m_cancelled{false};
};
