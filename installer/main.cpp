// nuvix-setup [root]: creates the root directory, the mail store and the settings, and registers
// the folder browser extension.
#include "SetupRoot.h"

#include "core/NuvixError.h"
#include "core/ProgramStart.h"

#include <QCoreApplication>
#include <QTextStream>

namespace {
const char* const kUsage =
    "usage: nuvix-setup [root-directory]\n"
    "Creates the root directory (default $XDG_DATA_HOME/nuvix) with the mail store, writes the settings\n"
    "and registers the folder browser's library; harmless when run again.\n";
}  // namespace

int main(int argc, char** argv) {
    if (ProgramStart::HelpRequested(argc, argv, kUsage))
        return 0;
    // Registering loads the folder browser's library, which brings QtWebEngine along; it asks for
    // this before any application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() > 1 || (!args.isEmpty() && args.first().startsWith(QLatin1Char('-')))) {
        QTextStream(stderr) << kUsage;
        return 2;
    }
    try {
        const QString root = args.isEmpty() ? DefaultRootDirectory() : args.first();
        const SetupResult r = SetupRoot(root, QCoreApplication::applicationDirPath());
        QTextStream(stdout) << "Nuvix root: " << r.root << "\nMail store: " << r.storeDir
                            << (r.storeCreated ? " (created)" : " (kept)")
                            << "\nOutlook data file for the importers: settings value OutlookDataFile of "
                               "\\Software\\Morvane\\Nuvix\\Import (a .pst path)"
                            << Qt::endl;
        return RegisterFolderBrowser(QCoreApplication::applicationDirPath()) ? 0 : 1;
    } catch (const NuvixError& e) {
        QTextStream(stderr) << "nuvix-setup: " << e.text() << Qt::endl;
        return 1;
    }
}
