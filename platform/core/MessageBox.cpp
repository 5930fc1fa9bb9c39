/*
 * Routes every message box to one shared service, run on the application's thread. show calls the
 * service directly when there is no application object or when it already runs on that thread;
 * otherwise it queues the call there and blocks for the answer. install and service share a
 * mutex-guarded pointer that defaults to the stderr fallback.
 */
#include "MessageBox.h"

#include <QCoreApplication>
#include <QTextStream>
#include <QThread>
#include <mutex>

namespace {

class StderrMessageBoxService : public IMessageBoxService {
public:
    MsgResult show(const QString& text, const QString& caption, MsgButtons buttons, MsgIcon) override {
        QTextStream err(stderr);
        if (!caption.isEmpty())
            err << caption << ": ";
        err << text << Qt::endl;
        // Each button set answers with its first button, so NoOk gives No and OkCancel gives Ok.
        switch (buttons) {
        case MsgButtons::Ok: return MsgResult::Ok;
        case MsgButtons::YesNo: return MsgResult::Yes;
        case MsgButtons::NoOk: return MsgResult::No;
        case MsgButtons::YesOk: return MsgResult::Yes;
        case MsgButtons::YesNoCancel: return MsgResult::Yes;
        case MsgButtons::OkCancel: return MsgResult::Ok;
        }
        return MsgResult::Ok;
    }
};

std::mutex g_lock;
std::shared_ptr<IMessageBoxService> g_service;

}  // namespace

namespace MessageBox {

IMessageBoxService& service() {
    std::lock_guard guard(g_lock);
    if (!g_service)
        g_service = std::make_shared<StderrMessageBoxService>();
    return *g_service;
}

void install(std::shared_ptr<IMessageBoxService> svc) {
    std::lock_guard guard(g_lock);
    g_service = std::move(svc);
}

MsgResult show(const QString& text, MsgButtons buttons, MsgIcon icon, const QString& caption) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread())
        return service().show(text, caption, buttons, icon);
    // Widgets (and whatever a service touches) belong to the GUI thread: ask there and wait.
    MsgResult answer = MsgResult::Ok;
    // Blocks until the GUI thread runs the lambda; its captured references stay valid because this
    // thread waits the whole time.
    QMetaObject::invokeMethod(
        app, [&] { return service().show(text, caption, buttons, icon); }, Qt::BlockingQueuedConnection, &answer);
    return answer;
}

void serveWaitingRequests() {
    QCoreApplication* app = QCoreApplication::instance();
    // Delivers only queued method calls, the kind show's blocking requests post, without running
    // the rest of the event loop.
    if (app && QThread::currentThread() == app->thread())
        QCoreApplication::sendPostedEvents(app, QEvent::MetaCall);
}

void showError(const QString& text) { show(text, MsgButtons::Ok, MsgIcon::Error, QStringLiteral("Error")); }

}  // namespace MessageBox
