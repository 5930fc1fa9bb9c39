// quillory: the message editor. One message per process; the command line names the mode.
#include "MailComponent.h"
#include "uMailDM.h"
#include "uMainForm.h"

#include "core/ProgramStart.h"
#include "ui/NuvixApplication.h"
#include "ui/WidgetMessageBox.h"

namespace {
const char* const kUsage =
    "usage: quillory <one of>\n"
    "  /nm              write a new message\n"
    "  /rp=<ID>         reply to the sender of stored message <ID>\n"
    "  /ra=<ID>         reply to the sender and all recipients\n"
    "  /fw=<ID>         forward the message\n"
    "  /ed=<ID>         go on with a stored draft\n"
    "  /pr=<ID>         show the message\n"
    "  mailto:<addresses>   write a new message to the addresses\n"
    "  <file>.eml       open a message file\n"
    "  /mapisend=<path> send what another program hands over\n"
    "Without one of these the editor ends at once.\n";
}  // namespace

int main(int argc, char** argv) {
    if (ProgramStart::HelpRequested(argc, argv, kUsage))
        return 0;
    if (!ProgramStart::WebEngineCanStart("quillory", argc, argv))
        return 1;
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
