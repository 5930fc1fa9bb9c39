// siftra: the rule manager. With "-r" or "-f" it runs rules without any window and ends; otherwise
// it opens the rule list.
#include "uCmdLineHandler.h"
#include "uMessageRules.h"
#include "uRuleRunner.h"

#include "core/MessageBox.h"
#include "ui/NuvixApplication.h"

#include <QCoreApplication>
#include <optional>

int main(int argc, char** argv) {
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
