// tintaro: the theme editor.
#include "uMainForm.h"

#include "core/ProgramStart.h"
#include "ui/NuvixApplication.h"

int main(int argc, char** argv) {
    if (ProgramStart::HelpRequested(argc, argv,
                                    "usage: tintaro\nOpens the theme editor (the stationery themes the message "
                                    "editor offers); it takes no arguments.\n"))
        return 0;
    if (!ProgramStart::WebEngineCanStart("tintaro", argc, argv))
        return 1;
    // The previews are web views: their GL contexts are shared, set before the application exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    NuvixApplication app(argc, argv);
    TThemesForm window;
    window.show();
    return app.exec();
}
