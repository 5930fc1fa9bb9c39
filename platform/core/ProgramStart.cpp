/*
 * Checks made on the raw command line before any application object exists. A --help request
 * prints the given usage, and a root process is refused unless the web engine's sandbox is turned
 * off.
 */
#include "ProgramStart.h"

#include <QByteArray>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace ProgramStart {

bool HelpRequested(int argc, char** argv, const char* usage) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            std::fputs(usage, stdout);
            std::fflush(stdout);
            return true;
        }
    }
    return false;
}

bool WebEngineCanStart(const char* program, int argc, char** argv) {
    // Starting is allowed when not root, or when the sandbox is off by QTWEBENGINE_DISABLE_SANDBOX
    // or by --no-sandbox in the flags or arguments.
    if (geteuid() != 0 || !qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX") ||
        qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").contains("--no-sandbox"))
        return true;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--no-sandbox") == 0)
            return true;
    std::fprintf(stderr,
                 "%s: cannot start as root with the web engine's sandbox on; set QTWEBENGINE_DISABLE_SANDBOX=1 "
                 "to run it without the sandbox, or start it as an ordinary user\n",
                 program);
    return false;
}

}  // namespace ProgramStart
