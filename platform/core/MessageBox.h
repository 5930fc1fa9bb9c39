#pragma once
// Every message box of the suite goes through this service, with the fixed button sets the
// programs use. Texts are shown as plain text: they come from servers, messages and files. Tests install a scripted responder; without a display the texts go to stderr.
// Requests may come from any thread: the service is always called on the GUI thread (the
// thread of the application object), and a worker waits for the answer.
#include <QString>
#include <memory>

enum class MsgButtons { Ok, YesNo, NoOk, YesOk, YesNoCancel, OkCancel };
enum class MsgIcon { None, Information, Warning, Error, Question };
enum class MsgResult { Ok, Yes, No, Cancel };

class IMessageBoxService {
public:
    virtual ~IMessageBoxService() = default;
    virtual MsgResult show(const QString& text, const QString& caption, MsgButtons buttons, MsgIcon icon) = 0;
};

namespace MessageBox {
// The service in use; by default texts go to standard error and the first button's answer
// is returned (what an unattended program would do).
IMessageBoxService& service();
// Installs a service (the widget implementation at program start, a fake in tests).
// Passing nullptr restores the default.
void install(std::shared_ptr<IMessageBoxService> svc);

MsgResult show(const QString& text, MsgButtons buttons = MsgButtons::Ok, MsgIcon icon = MsgIcon::None,
               const QString& caption = {});
// Answers the requests that worker threads are waiting on. Called on the GUI thread by code that
// waits for a worker without running the event loop (joining a thread), so a worker that asked
// a question meanwhile is not left waiting for ever.
void serveWaitingRequests();
// The default error box: the text in a critical message box with OK.
void showError(const QString& text);
}  // namespace MessageBox
