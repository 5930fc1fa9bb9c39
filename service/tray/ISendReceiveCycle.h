#pragma once
// The tray program's one job, apart from its form: send the outbox, receive every account. The
// form runs each cycle on a worker thread (TCycleRunner) and learns what happens through the
// signals below, which arrive queued on its own thread; the icon, hint, balloons and pop-up never
// leave the user-interface thread.
#include <QObject>
#include <QString>

#include <optional>

enum class CycleKind { Full, SendOnly };
enum class CycleStep { Send, Receive };

// The automatic cycle's settings: its interval in ms, in 64 bits (0 or less: no automatic
// cycle), and whether it is on.
struct TTimerSettings {
    qint64 intervalMs = 0;
    bool automatic = false;
};

class ISendReceiveCycle : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // On any thread (each has its own store connection).
    // The automatic cycle's settings from Global, waiting at most `waitMs` for a store another
    // program keeps locked: nullopt when it stayed locked.
    virtual std::optional<TTimerSettings> TimerSettings(int waitMs) = 0;
    virtual bool AutoSendReceive() = 0;
    // Unread messages in the whole store.
    virtual int UnreadCount() = 0;

    // On the user-interface thread, before the worker starts: what must happen there (a missing
    // store is reported by a message box). It reads nothing from the store, which another program
    // may keep locked. False when nothing can run; the reason was already reported.
    virtual bool Prepare(CycleKind kind) = 0;

    // On the worker thread. Failures that end the cycle raise NuvixError.
    // Reads what the run needs from the store (accounts, their passwords: the keyring is asked
    // on the user-interface thread). A store another program keeps locked is waited for as
    // storing waits; false when nothing can run, its reason sent as a Problem.
    virtual bool Load(CycleKind kind) = 0;
    virtual void SendOutbox() = 0;
    // True when at least one account had new messages.
    virtual bool ReceiveAllAccounts() = 0;

    // From any thread: stop the running step as soon as it safely can (the program is closing).
    virtual void Cancel() = 0;

signals:
    void SendProgress(const QString& user, int percent);
    void ReadProgress(const QString& user, int percent);
    // Message `number` of `count` new ones of the account was stored.
    void Downloaded(const QString& user, int number, int count);
    void NewMail(const QString& user, int count);
    // Something the user must hear about that does not end the cycle (an account that failed,
    // a message the server did not accept).
    void Problem(const QString& text);
};
