#pragma once
// The tray program's one job, apart from its form: send the outbox, receive every account. The
// form runs each cycle on a worker thread (TCycleRunner) and learns what happens through the
// signals below, which arrive queued on its own thread; the icon, hint, balloons and pop-up never
// leave the user-interface thread.
#include <QObject>
#include <QString>

enum class CycleKind { Full, SendOnly };
enum class CycleStep { Send, Receive };

class ISendReceiveCycle : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // On the user-interface thread.
    // The automatic cycle's interval in ms from Global, in 64 bits (0 or less: no automatic cycle).
    virtual qint64 SendReceiveInterval() = 0;
    virtual bool AutoSendReceive() = 0;
    // Unread messages in the whole store.
    virtual int UnreadCount() = 0;
    // Gets a run ready before the worker starts: the work a worker must not do (keyring jobs need
    // this thread's event loop; a missing store is reported by a message box). False when nothing
    // can run; the reason was already reported.
    virtual bool Prepare(CycleKind kind) = 0;

    // On the worker thread. Failures that end the cycle raise NuvixError.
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
