#include "store/GlobalSettings.h"

#include "uDataUtilities.h"

#include <QSqlQuery>

namespace GlobalSettings {

std::optional<TGlobalSettings> Load() {
    std::optional<QSqlQuery> q =
        OpenSql(QStringLiteral("select SendAndReceive, SendAndReceiveTime, StartOnWinStart from Global order by ID"));
    if (!q || !q->next())
        return std::nullopt;
    return TGlobalSettings{q->value(0).toBool(), q->value(1).toInt(), q->value(2).toBool()};
}

void Save(const TGlobalSettings& settings) {
    ExecSql(QStringLiteral("update Global set SendAndReceiveTime=?, StartOnWinStart=?, SendAndReceive=? where ID=1"),
            {settings.SendAndReceiveTime, int(settings.StartOnWinStart), int(settings.SendAndReceive)});
}

}  // namespace GlobalSettings
