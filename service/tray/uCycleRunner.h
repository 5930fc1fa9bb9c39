#pragma once
// Runs one cycle of ISendReceiveCycle on a worker thread of its own (so it has its own store
// connection) and reports its steps back, queued, to the thread that owns the runner.
#include "ISendReceiveCycle.h"

#include <QObject>
#include <atomic>

class QThread;

class TCycleRunner : public QObject {
    Q_OBJECT
public:
    explicit TCycleRunner(ISendReceiveCycle& cycle, QObject* parent = nullptr);
    ~TCycleRunner() override;

    bool IsRunning() const { return m_thread != nullptr; }
    // Starts a run; the caller makes sure none is running.
    void Start(CycleKind kind);
    // Asks the running cycle to stop and waits for its thread; Finished is not emitted then.
    void CancelAndWait();

signals:
    void StepStarted(CycleStep step);
    // Also after a step that failed, so its icon is put back.
    void StepFinished(CycleStep step, bool newMail);
    void Failed(const QString& text);
    // The worker thread has ended.
    void Finished(CycleKind kind);

private:
    void Work(CycleKind kind);

    ISendReceiveCycle& m_cycle;
    QThread* m_thread = nullptr;
    quint64 m_generation = 0;
    std::atomic_bool m_cancelled{false};
};
