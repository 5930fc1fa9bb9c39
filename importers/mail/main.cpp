// inbrel: the mail import program.
#include "ConfiguredOutlook.h"
#include "MailComponent.h"
#include "uInbrel.h"

#include "core/ProgramStart.h"
#include "ui/NuvixApplication.h"
#include "ui/WidgetMessageBox.h"

// A help request ends the program with 0 before any window exists.
int main(int argc, char** argv) {
    if (ProgramStart::HelpRequested(argc, argv,
                                    "usage: inbrel\nOpens the mail import wizard (Outlook Express stores and Outlook "
                                    "data files); it takes no arguments.\n"))
        return 0;
    // MailComponentInit runs before the application object is created.
    MailComponentInit();
    NuvixApplication app(argc, argv);
    InstallWidgetMessageBoxes();
    // WA_DeleteOnClose makes Qt delete the form when its window closes; its destructor then
    // removes the work directory.
    auto* form = new TImportMailForm(NewConfiguredOutlookSource());
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->FormCreate();
    form->show();
    return app.exec();
}
