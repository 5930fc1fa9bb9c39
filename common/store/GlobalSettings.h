#pragma once
// The one row of table Global: the tray's automatic send-and-receive cycle and its interval, and
// the user's choice to start the tray with the session, as the settings page shows them.
#include <optional>

struct TGlobalSettings {
    bool SendAndReceive = false;
    int SendAndReceiveTime = 0;  // minutes; NULL reads as 0
    bool StartOnWinStart = false;
};

namespace GlobalSettings {

// The first row; nullopt without one or without a store.
std::optional<TGlobalSettings> Load();
// Writes row 1 (the row the store is made with).
void Save(const TGlobalSettings& settings);

}  // namespace GlobalSettings
