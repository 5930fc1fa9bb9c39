/*
 * Keeps one process-wide opener, made on first use, which open() calls only for http, https and
 * mailto links; setOpener swaps it, and an empty function restores the desktop one.
 */
#include "OutsideLinks.h"

#include <QDesktopServices>

namespace {

std::function<void(const QUrl&)>& opener() {
    static std::function<void(const QUrl&)> open = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    return open;
}

}  // namespace

bool OutsideLinks::leavesPage(const QUrl& url) {
    // Lower-cased, so a link written with HTTPS or MAILTO is handed on too.
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto");
}

void OutsideLinks::open(const QUrl& url) {
    if (leavesPage(url))
        opener()(url);
}

void OutsideLinks::setOpener(std::function<void(const QUrl&)> open) {
    opener() = open ? std::move(open) : [](const QUrl& url) { QDesktopServices::openUrl(url); };
}
