// rostra: the contacts import wizard.
#include "ConfiguredOutlook.h"
#include "WabSource.h"
#include "uMainWizard.h"

#include "core/ProgramStart.h"
#include "ui/NuvixApplication.h"
#include "ui/WidgetMessageBox.h"

// A help request ends the program with 0 before any window exists.
int main(int argc, char** argv) {
    if (ProgramStart::HelpRequested(argc, argv,
                                    "usage: rostra\nOpens the contacts import wizard (Windows Address Book files and "
                                    "Outlook contacts); it takes no arguments.\n"))
        return 0;
    NuvixApplication app(argc, argv);
    InstallWidgetMessageBoxes();
    // WA_DeleteOnClose makes Qt delete the form when its window closes, so nothing else owns the
    // raw pointer.
    auto* form = new TRostraForm(NewSystemWabSource(), NewConfiguredOutlookSource());
    form->setAttribute(Qt::WA_DeleteOnClose);
    // FormCreate fills the source list and picks the first page, so it must run before show.
    form->FormCreate();
    form->show();
    return app.exec();
}
