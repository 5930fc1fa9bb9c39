// trovik: the mail search program, its search window and nothing else.
#include "uTrovik.h"

#include "core/ProgramStart.h"
#include "ui/NuvixApplication.h"

int main(int argc, char** argv) {
    if (ProgramStart::HelpRequested(argc, argv, "usage: trovik\nOpens the mail search window; it takes no arguments.\n"))
        return 0;
    NuvixApplication app(argc, argv);
    TFTrovik window;
    window.show();
    return app.exec();
}
