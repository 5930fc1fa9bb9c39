/*
 * Reads the Outlook data file path from the settings and builds the import source on it.
 */
#include "ConfiguredOutlook.h"

#include "PstOutlookSource.h"
#include "core/NuvixError.h"
#include "settings/Registry.h"

QString GetOutlookDataFile() {
    TRegistry reg;
    if (!reg.OpenKeyReadOnly(QStringLiteral("\\Software\\Morvane\\Nuvix\\Import")))
        return {};
    // A failed read gives the same empty path as a missing key.
    try {
        return reg.ReadString(QStringLiteral("OutlookDataFile"));
    } catch (const RegistryError&) {
        return {};
    }
}

std::shared_ptr<IOutlookSource> NewConfiguredOutlookSource() {
    return std::make_shared<PstOutlookSource>(GetOutlookDataFile());
}
