// Runs one whole send-and-receive cycle in a process of its own, for the crash-safety tests.
// Arguments: <key>=<password> pairs for the keyring (pop3/<email>, smtp/<ID>). The settings and
// the store come from the environment (NUVIX_REGISTRY, ...). Exit code 0 after a whole cycle.
#include "MailComponent.h"
#include "MailNet.h"
#include "MemoryPasswordStore.h"
#include "uSendReceiveCycle.h"

#include "core/NuvixError.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv) {
    MailNetInit();
    MailComponentInit();
    QCoreApplication app(argc, argv);
    auto keyring = std::make_shared<MemoryPasswordStore>();
    for (const QString& arg : app.arguments().mid(1))
        keyring->write(arg.section(QLatin1Char('='), 0, 0), arg.section(QLatin1Char('='), 1));
    Keyring::install(keyring);
    TSendReceiveCycle cycle;
    QObject::connect(&cycle, &ISendReceiveCycle::Problem,
                     [](const QString& text) { std::fprintf(stderr, "%s\n", qPrintable(text)); });
    try {
        if (!cycle.Prepare(CycleKind::Full) || !cycle.Load(CycleKind::Full))
            return 2;
        cycle.SendOutbox();
        cycle.ReceiveAllAccounts();
    } catch (const NuvixError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.text()));
        return 1;
    }
    return 0;
}
