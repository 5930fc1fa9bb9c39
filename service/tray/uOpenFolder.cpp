/*
 * Maps a mail folder type to a shell path and starts the `nuvix` program from this program's
 * directory on that path, detached, so this program does not wait for it.
 */
#include "uOpenFolder.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>

QString MailFolderShellPath(int folderType) {
    QString path = QStringLiteral("/e,::{20D04FE0-3AEA-1069-A2D8-08002B30309D}\\::{70E0AFE5-8896-4D41-A7B6-9AADE72F4F8D}");
    switch (folderType) {
    case 1: return path + QStringLiteral("\\InBox");
    case 2: return path + QStringLiteral("\\OutBox");
    case 3: return path + QStringLiteral("\\Draft");
    case 4: return path + QStringLiteral("\\Deleted");
    case 5: return path + QStringLiteral("\\Sent");
    case 7: return path + QStringLiteral("\\Address Book");
    // Type 6 and any unlisted value give the bare root path.
    default: return path;
    }
}

QString GetFolderBrowserPath() {
    const QString path = QCoreApplication::applicationDirPath() + QStringLiteral("/nuvix");
    const QFileInfo fi(path);
    // A directory, or a file without execute permission, counts as not installed.
    return fi.isFile() && fi.isExecutable() ? path : QString();
}

bool OpenFolderInExplorer(int folderType) {
    const QString browser = GetFolderBrowserPath();
    // An empty path means no folder browser, so nothing is started.
    if (browser.isEmpty())
        return false;
    // One argument: the shell path's backslashes are part of it, not escapes to be split on.
    return QProcess::startDetached(browser, {MailFolderShellPath(folderType)});
}
