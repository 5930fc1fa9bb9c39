#pragma once
// A send-and-receive cycle for the tray form's tests: counts its runs, can be held inside a step
// (a gate the test opens), can fail, and plays a script of progress signals while receiving.
#include "ISendReceiveCycle.h"

#include "core/NuvixError.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

class FakeCycle : public ISendReceiveCycle {
public:
    // Answers (the worker reads some of them).
    qint64 interval = 600000;
    std::atomic_bool automatic{true};
    std::atomic_int unread{0};
    bool prepareOk = true;
    std::atomic_bool loadOk{true};

    // Worker-side behaviour.
    std::atomic_bool newMail{false};
    std::atomic_bool failSend{false};
    std::function<void(FakeCycle&)> whileReceiving;

    std::atomic_int sends{0}, receives{0}, running{0}, maxRunning{0}, cancels{0};
    std::atomic<int> heldIn{-1};  // the step waiting at the gate (CycleStep as int), -1 none

    std::optional<TTimerSettings> TimerSettings(int) override { return TTimerSettings{interval, automatic}; }
    bool AutoSendReceive() override { return automatic; }
    int UnreadCount() override { return unread; }
    bool Prepare(CycleKind) override { return prepareOk; }
    bool Load(CycleKind) override { return loadOk; }

    void SendOutbox() override {
        Enter(CycleStep::Send);
        ++sends;
        const bool fail = failSend;
        Leave();
        if (fail)
            throw StoreError(QStringLiteral("disk full"));
    }
    bool ReceiveAllAccounts() override {
        Enter(CycleStep::Receive);
        ++receives;
        if (whileReceiving)
            whileReceiving(*this);
        Leave();
        return newMail;
    }
    void Cancel() override {
        ++cancels;
        Release();
    }

    // The gate: while held, each step waits at its start.
    void Hold(CycleStep step) {
        std::lock_guard lock(m_mutex);
        m_holdStep = int(step);
    }
    void Release() {
        {
            std::lock_guard lock(m_mutex);
            m_holdStep = -1;
        }
        m_cv.notify_all();
    }

private:
    void Enter(CycleStep step) {
        const int now = ++running;
        int seen = maxRunning;
        while (now > seen && !maxRunning.compare_exchange_weak(seen, now)) {
        }
        std::unique_lock lock(m_mutex);
        if (m_holdStep == int(step)) {
            heldIn = int(step);
            m_cv.wait(lock, [this] { return m_holdStep == -1; });
            heldIn = -1;
        }
    }
    void Leave() { --running; }

    std::mutex m_mutex;
    std::condition_variable m_cv;
    int m_holdStep = -1;
};
