// courlen: the tray program that sends and receives mail.
#include "MailComponent.h"
#include "MailNet.h"
#include "uSendReceiveCycle.h"
#include "uSingleInstance.h"
#include "uTrayForm.h"

#include "core/ProgramStart.h"
#include "ui/NuvixApplication.h"
#include "ui/WidgetMessageBox.h"

int main(int argc, char** argv) {
    if (ProgramStart::HelpRequested(argc, argv,
                                    "usage: courlen\nThe tray program: sends and receives mail on a timer and from its "
                                    "menu; it takes no arguments and runs once per session.\n"))
        return 0;
    MailNetInit();  // before any thread starts
    MailComponentInit();
    // Wayland lets no window place itself, and the pop-up must sit at the screen's corner.
    if (qEnvironmentVariableIsSet("DISPLAY") && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    NuvixApplication app(argc, argv);
    // No main window: closing the start-up question or a pop-up must not end the program.
    app.setQuitOnLastWindowClosed(false);
    app.setApplicationDisplayName(QString());

    const TSingleInstance instance(TrayMutexName);
    if (!instance.IsFirst())
        return 0;  // one per session; the second start ends silently
    InstallWidgetMessageBoxes();

    TMailServerForm form(std::make_shared<TSendReceiveCycle>());
    form.FormCreate();
    return app.exec();
}
