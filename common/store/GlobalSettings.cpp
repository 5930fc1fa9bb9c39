/*
 * Loads, saves and converts the single Global settings row behind the tray's send-and-receive
 * cycle and start-with-session choice.
 */
#include "store/GlobalSettings.h"

#include "uDataUtilities.h"

#include <QSqlQuery>
#include <algorithm>
#include <limits>

namespace GlobalSettings {

std::optional<TGlobalSettings> Load() {
    std::optional<QSqlQuery> q =
        OpenSql(QStringLiteral("select SendAndReceive, SendAndReceiveTime, StartOnWinStart from Global order by ID"));
    // Only the lowest-ID row is read; with no row, or no store, the result is nullopt.
    if (!q || !q->next())
        return std::nullopt;
    // Read as 64-bit, then clamped into int range; a NULL value reads as 0.
    const qint64 minutes = q->value(1).toLongLong();
    return TGlobalSettings{q->value(0).toBool(),
                           int(std::clamp<qint64>(minutes, std::numeric_limits<int>::min(), std::numeric_limits<int>::max())),
                           q->value(2).toBool()};
}

TGlobalSettings LoadOrDefaults() { return Load().value_or(TGlobalSettings()); }

int SendReceiveInterval(const TGlobalSettings& settings) {
    // Minutes times 60000 is computed in 64 bits, then clamped to 0..INT_MAX. So 60 gives
    // 3,600,000, a negative value gives 0, and 40000 (2.4e9 ms) gives 2147483647.
    const qint64 ms = qint64(settings.SendAndReceiveTime) * 60000;
    return int(std::clamp<qint64>(ms, 0, std::numeric_limits<int>::max()));
}

void Save(const TGlobalSettings& settings) {
    // Only row 1 is updated; without that row nothing is written.
    ExecSql(QStringLiteral("update Global set SendAndReceiveTime=?, StartOnWinStart=?, SendAndReceive=? where ID=1"),
            {settings.SendAndReceiveTime, int(settings.StartOnWinStart), int(settings.SendAndReceive)});
}

}  // namespace GlobalSettings
