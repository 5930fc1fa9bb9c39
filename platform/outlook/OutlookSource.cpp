/*
 * Gives the never-available source its one throwing member and decides whether a source can be
 * used, warning the user when it cannot.
 */
#include "OutlookSource.h"

#include "core/MessageBox.h"
#include "core/NuvixError.h"

OutlookMailItem NoOutlookSource::MailItem(int, int) { throw NuvixError(QStringLiteral("Outlook is not available")); }

bool IsOutlookSourceAvailable(IOutlookSource* source) {
    if (!source)
        return false;
    try {
        if (source->Available())
            return true;
    } catch (const NuvixError&) {
        // An error thrown by Available() means unavailable, and no box is shown.
        return false;
    }
    const QString reason = source->NotAvailableReason();
    if (!reason.isEmpty())
        MessageBox::show(reason, MsgButtons::Ok, MsgIcon::Warning);
    return false;
}
