#pragma once
// The Outlook data both import programs read: the data file the user named in the settings.
#include "OutlookSource.h"

#include <QString>
#include <memory>

// Value "OutlookDataFile" of \Software\Morvane\Nuvix\Import; empty when none is set.
QString GetOutlookDataFile();

// The source for that data file (never available when none is set).
std::shared_ptr<IOutlookSource> NewConfiguredOutlookSource();
