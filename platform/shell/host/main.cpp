// nuvix: the folder browser. Shows the registered namespace junctions below My Computer and opens
// the folder a shell path names ("/e,::{...}\::{...}\InBox").
#include "ShellBrowserWindow.h"

#include "ui/NuvixApplication.h"

int main(int argc, char** argv) {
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
