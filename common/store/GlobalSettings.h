#pragma once
// The one row of table Global: the tray's automatic send-and-receive cycle and its interval, and
// the user's choice to start the tray with the session, as the settings page shows them and the
// tray follows them.
#include <optional>

struct TGlobalSettings {
    // A store without the row works with these: no automatic cycle, an hour between cycles.
    bool SendAndReceive = false;
    int SendAndReceiveTime = 60;  // minutes; NULL reads as 0 (no automatic cycle)
    bool StartOnWinStart = false;
};

namespace GlobalSettings {

// The first row; nullopt without one or without a store.
std::optional<TGlobalSettings> Load();
// The first row, or the defaults above.
TGlobalSettings LoadOrDefaults();
// The milliseconds between two automatic cycles (0: none; at most what an int holds).
int SendReceiveInterval(const TGlobalSettings& settings);
// Writes row 1 (the row the store is made with).
void Save(const TGlobalSettings& settings);

}  // namespace GlobalSettings
