// siftra: the rule manager. With "-r" or "-f" it runs rules without any window and ends; otherwise
// it opens the rule list.
#include "uCmdLineHandler.h"
#include "uMessageRules.h"
#include "uRuleRunner.h"

#include "core/MessageBox.h"
#include "core/ProgramStart.h"
#include "ui/NuvixApplication.h"

#include <QCoreApplication>
#include <optional>

namespace {
const char* const kUsage =
    "usage: siftra [-f <folder ID>] [-r <rule ID>]\n"
    "Without arguments the rule manager opens. With a switch the rules run and no window opens:\n"
    "  -f <folder ID>               every active rule on that folder\n"
    "  -r <rule ID>                 that rule on newly received mail (every active rule there when the\n"
    "                               value is not a whole number)\n"
    "  -f <folder ID> -r <rule ID>  that rule on that folder\n";
}  // namespace

int main(int argc, char** argv) {
    if (ProgramStart::HelpRequested(argc, argv, kUsage))
        return 0;
    // Decided before any application object exists: the run mode needs no display, and a GUI
    // application would take its own options out of the arguments.
    QStringList parameters;
    for (int i = 1; i < argc; ++i)
        parameters << QString::fromLocal8Bit(argv[i]);
    std::optional<TRuleRunRequest> request;
    try {
        request = DecideRuleRun(TCmdLineHandler(parameters));
    } catch (const NuvixError& e) {
        MessageBox::showError(e.text());
        return 1;
    }
    if (request->kind != TRuleRunRequest::OpenWindow) {
        QCoreApplication app(argc, argv);
        return RunRulesWithoutWindow(*request);
    }
    NuvixApplication app(argc, argv);
    TMessageRules window;
    window.show();
    return app.exec();
}
