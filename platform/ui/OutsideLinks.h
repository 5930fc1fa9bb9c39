#pragma once
// Links clicked in a page that shows mail (a received message in the preview, a document in the
// editor) never take the page anywhere: web and mail addresses go to the desktop's program for
// them, every other link (a local file, ftp, script, an unknown scheme) is dropped.
#include <QUrl>
#include <functional>

namespace OutsideLinks {

// Whether a clicked link is handed to the desktop: http, https and mailto addresses only.
bool leavesPage(const QUrl& url);
// Hands the link to the desktop when it leaves the page; drops it otherwise.
void open(const QUrl& url);
// Replaces how leaving links are opened (tests record them); nullptr puts the desktop back.
void setOpener(std::function<void(const QUrl&)> opener);

}  // namespace OutsideLinks
