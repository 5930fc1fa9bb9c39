// inbrel: the mail import program.
#include "MailComponent.h"
#include "PstOutlookSource.h"
#include "uInbrel.h"

#include "ui/NuvixApplication.h"
#include "ui/WidgetMessageBox.h"

int main(int argc, char** argv) {
    MailComponentInit();
    NuvixApplication app(argc, argv);
    InstallWidgetMessageBoxes();
    auto* form = new TImportMailForm(NewConfiguredOutlookSource());
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->FormCreate();
    form->show();
    return app.exec();
}
