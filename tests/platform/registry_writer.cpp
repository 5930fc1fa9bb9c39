// Helper process for the settings-store tests: writes `count` values named <prefix><i> into one
// key, each write a separate change, or takes the one-shot flag and prints whether it got it.
#include "settings/Registry.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() >= 2 && a[1] == "take") {
        const bool got = RegistryExchangeInteger(RegRoot::CurrentUser, "\\Software\\Morvane\\Nuvix", "FirstRun", 1, 0);
        QTextStream(stdout) << (got ? "took" : "none") << Qt::endl;
        return 0;
    }
    if (a.size() < 3)
        return 2;
    const QString prefix = a[1];
    const int count = a[2].toInt();
    TRegistry reg;
    reg.OpenKey("\\Software\\Shared", true);
    for (int i = 0; i < count; ++i)
        reg.WriteInteger(prefix + QString::number(i), i);
    return 0;
}
