#include "OutlookSource.h"

#include "core/NuvixError.h"
#include "settings/Registry.h"

OutlookMailItem NoOutlookSource::MailItem(int, int) { throw NuvixError(QStringLiteral("Outlook is not available")); }

QString GetOutlookDataFile() {
    TRegistry reg;
    if (!reg.OpenKeyReadOnly(QStringLiteral("\\Software\\Morvane\\Nuvix\\Import")))
        return {};
    try {
        return reg.ReadString(QStringLiteral("OutlookDataFile"));
    } catch (const RegistryError&) {
        return {};
    }
}
