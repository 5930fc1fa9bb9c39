// tintaro: the theme editor.
#include "uMainForm.h"

#include "ui/NuvixApplication.h"

int main(int argc, char** argv) {
    NuvixApplication app(argc, argv);
    TThemesForm window;
    window.show();
    return app.exec();
}
