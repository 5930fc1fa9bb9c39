// quillory: the message editor. One message per process; the command line names the mode.
#include "MailComponent.h"
#include "uMailDM.h"
#include "uMainForm.h"

#include "ui/NuvixApplication.h"
#include "ui/WidgetMessageBox.h"

int main(int argc, char** argv) {
    MailComponentInit();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);  // the editing surface is a web view
    NuvixApplication app(argc, argv);
    InstallWidgetMessageBoxes();
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();

    TMailDataModule dataModule;
    TEditorForm form(&dataModule);
    form.FormCreate(arguments);
    // The start-up may end the program before the window is ever shown.
    if (form.Terminated())
        return 0;
    form.show();
    return app.exec();
}
