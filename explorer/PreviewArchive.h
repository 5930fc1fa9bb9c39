#pragma once
// What the preview shows of one message, made ready away from the window: the message exported
// from the store, read by the mail component and written into the view's work directory as the
// web archive the preview loads, within the bounds of PreviewLimits.
#include <QString>
#include <functional>

struct TPreviewArchive {
    QString emlPath;            // the exported message; empty when the store gave none
    bool readable = false;      // the mail component read the exported message
    QString archivePath;        // the page the preview loads
    QString toText;             // the To addresses, joined by ";"
    bool shownAsText = false;   // the body was beyond the bounds: its text is shown
    QString error;              // why the page could not be written (store or mail errors)
};

// Exports message `mailId` into `workDirectory` (ending with "/"; nothing is written without
// one) and prepares its page. Runs on any thread, on that thread's store connection; stops
// early, with what it has, once `superseded` answers true.
TPreviewArchive PreparePreviewArchive(qint32 mailId, const QString& workDirectory,
                                      const std::function<bool()>& superseded = [] { return false; });
