#pragma once
// Every message box of the suite goes through this service, with the fixed button sets the
// programs use. Tests install a scripted responder; without a display the texts go to stderr.
#include <QString>
#include <memory>

enum class MsgButtons { Ok, YesNo, NoOk, YesOk, YesNoCancel };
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
// The default error box: the text in a critical message box with OK.
void showError(const QString& text);
}  // namespace MessageBox
