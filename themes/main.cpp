// tintaro: the theme editor.
#include "uMainForm.h"

#include "ui/NuvixApplication.h"

int main(int argc, char** argv) {
    // The previews are web views: their GL contexts are shared, set before the application exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    NuvixApplication app(argc, argv);
    TThemesForm window;
    window.show();
    return app.exec();
}
