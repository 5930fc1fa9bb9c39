// trovik: the mail search program, its search window and nothing else.
#include "uTrovik.h"

#include "ui/NuvixApplication.h"

int main(int argc, char** argv) {
    NuvixApplication app(argc, argv);
    TFTrovik window;
    window.show();
    return app.exec();
}
