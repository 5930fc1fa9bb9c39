/*
 * Reads the receive limits from the settings key, converting units. Each value falls back to a
 * default when it is missing, of the wrong type, or out of range.
 */
#include "ReceiveLimits.h"

#include "MailServerSettings.h"
#include "core/NuvixError.h"
#include "uRegUtils.h"
#include "settings/Registry.h"

#include <algorithm>
#include <optional>

namespace {
QString receiveKey() { return NuvixSubKey(QStringLiteral("Receive")); }

// Gives nullopt when the key is not open or the value is absent.
std::optional<qint32> readInteger(const TRegistry& reg, const QString& name) {
    try {
        if (reg.HasCurrentKey() && reg.ValueExists(name))
            return reg.ReadInteger(name);
    } catch (const RegistryError&) {
        // a value of another type: as if unset
    }
    return std::nullopt;
}
}  // namespace

TReceiveLimits GetReceiveLimits() {
    TRegistry reg;
    reg.OpenKey(receiveKey(), false);
    TReceiveLimits limits;
    const std::optional<qint32> mb = readInteger(reg, QStringLiteral("MaxMessageSizeMB"));
    // Converted to 64 bits before the shift, so 4096 MB gives 4,294,967,296 bytes instead of
    // overflowing 32 bits.
    limits.maxMessageBytes = !mb ? MailServerSettings::DefaultMaxMessageBytes : *mb > 0 ? qint64(*mb) << 20 : 0;
    const std::optional<qint32> stall = readInteger(reg, QStringLiteral("StallSeconds"));
    // Unlike the size limit, 0 or less here means the default, not unlimited.
    limits.stallSeconds = stall && *stall > 0 ? *stall : MailServerSettings::DefaultStallSeconds;
    const std::optional<qint32> unsized = readInteger(reg, QStringLiteral("UnsizedKBPerSecond"));
    limits.unsizedBytesPerSecond =
        unsized && *unsized > 0 ? qint64(*unsized) << 10 : MailServerSettings::DefaultUnsizedBytesPerSecond;
    const std::optional<qint32> storeWait = readInteger(reg, QStringLiteral("StoreWaitSeconds"));
    // Capped at an hour, so 7200 gives 3600.
    limits.storeWaitSeconds =
        storeWait && *storeWait > 0 ? std::min(*storeWait, 3600) : TReceiveLimits::DefaultStoreWaitSeconds;
    return limits;
}
