// rostra: the contacts import wizard.
#include "PstOutlookSource.h"
#include "WabSource.h"
#include "uMainWizard.h"

#include "ui/NuvixApplication.h"
#include "ui/WidgetMessageBox.h"

int main(int argc, char** argv) {
    NuvixApplication app(argc, argv);
    InstallWidgetMessageBoxes();
    auto* form = new TRostraForm(NewSystemWabSource(), NewConfiguredOutlookSource());
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->FormCreate();
    form->show();
    return app.exec();
}
