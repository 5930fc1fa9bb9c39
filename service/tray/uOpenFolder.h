#pragma once
// Opening the mail folders in the folder browser (`nuvix`), which plays Explorer's part.
#include <QString>

// The shell path of a mail folder by folder type (1 InBox, 2 OutBox, 3 Draft, 4 Deleted, 5 Sent,
// 7 Address Book; anything else: the root of the mail folders).
QString MailFolderShellPath(int folderType);
// The folder browser beside this program; empty when it is not installed.
QString GetFolderBrowserPath();
// Starts the folder browser on the folder; false when there is none or it could not start.
bool OpenFolderInExplorer(int folderType);
