// The Outlook data file the import programs read is the one named in the settings.
#include "ConfiguredOutlook.h"
#include "TempRoot.h"
#include "settings/Registry.h"

#include <gtest/gtest.h>

TEST(ConfiguredOutlook, TheDataFileIsNamedInTheSettings) {
    TempRoot env;
    EXPECT_EQ(GetOutlookDataFile(), QString());
    EXPECT_FALSE(NewConfiguredOutlookSource()->Available());
    TRegistry reg;
    reg.OpenKey(QStringLiteral("\\Software\\Morvane\\Nuvix\\Import"), true);
    reg.WriteString(QStringLiteral("OutlookDataFile"), QStringLiteral("/home/ann/outlook.pst"));
    EXPECT_EQ(GetOutlookDataFile(), "/home/ann/outlook.pst");
}
