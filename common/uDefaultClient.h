#pragma once
// Whether Nuvix is the desktop's mail client, and whether the tray program starts with the
// session. Both live in the desktop's own files: the "x-scheme-handler/mailto" entry of
// mimeapps.list names the desktop file of the default client, and a desktop file in the
// autostart directory starts the tray program.
#include <QString>

// The desktop file id of the default "mailto:" handler (the first item of the first entry found:
// the desktop's own list, then $XDG_CONFIG_HOME/mimeapps.list, then the system lists); empty
// when none names one.
QString GetDefaultMailClientName();
// Our mailto desktop file's id; empty until `nuvix-setup` installed the file.
QString GetOwnClientName();
// The Exec value of that file (the editor's quoted path and "%u"); empty when not installed.
QString GetOwnMailtoCommand();
// False without an own name; else whether the two names agree ignoring case.
bool IsDefaultMailClient();
// Makes our desktop file the "mailto:" handler in $XDG_CONFIG_HOME/mimeapps.list, keeping every
// other line of that file. Does nothing without an own name; raises FileError when the file
// cannot be written.
void MakeDefaultMailClient();

// True when the autostart directory holds a "NuvixSrv.desktop" (name compared ignoring case)
// that is not switched off by Hidden=true or X-GNOME-Autostart-enabled=false.
bool IsServerAutostart();
// On: writes the autostart file starting the tray program (GetServerPath, quoted), creating the
// directory when needed; nothing when there is no tray program path. Off: removes the file.
// Raises FileError when a write fails.
void SetServerAutostart(bool on);

// Installs our desktop files below $XDG_DATA_HOME/applications: the "mailto:" handler that starts
// the editor found at `editorPath`. Run by the installer; harmless when run again.
void InstallDesktopFiles(const QString& editorPath);
