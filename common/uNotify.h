#pragma once
// The two notification files "nuvix.not": writers replace the file whole (temporary file and
// rename), so watchers never read half a text.
#include <QString>

inline const QString NotifyFileName = QStringLiteral("nuvix.not");

// Writes the current date and time into the shlBox file: every open folder view refreshes.
// False when shlBox names no directory or the write failed.
bool WriteShellNotifyFile();
// Writes a command word ("READ", "SEND") into the srvBox file for the tray program.
bool WriteServerNotifyFile(const QString& word);
