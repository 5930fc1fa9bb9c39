// nuvix: the folder browser. Shows the registered namespace junctions below Computer and opens
// the folder a shell path names ("/e,::{...}\::{...}\InBox").
#include "ShellBrowserWindow.h"

#include "core/ProgramStart.h"
#include "ui/NuvixApplication.h"

namespace {
const char* const kUsage =
    "usage: nuvix [/e,<shell path>]\n"
    "Opens the folder browser. A shell path opens that folder, for example the inbox:\n"
    "  nuvix '/e,::{20D04FE0-3AEA-1069-A2D8-08002B30309D}\\::{70E0AFE5-8896-4D41-A7B6-9AADE72F4F8D}\\InBox'\n";
}  // namespace

int main(int argc, char** argv) {
    if (ProgramStart::HelpRequested(argc, argv, kUsage))
        return 0;
    if (!ProgramStart::WebEngineCanStart("nuvix", argc, argv))
        return 1;
    // Views made inside extension libraries use QtWebEngine, which needs this before the
    // application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    NuvixApplication app(argc, argv);
    Shell::ShellBrowserWindow window;
    window.LoadJunctions();
    const QStringList arguments = app.arguments().mid(1);
    if (!arguments.isEmpty())
        window.OpenShellPath(arguments);
    window.show();
    return app.exec();
}
