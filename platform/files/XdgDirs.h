#pragma once
// The freedesktop base directories. A variable that is unset, empty or not an absolute path
// counts as unset (the base directory rules), so every program finds the same settings file,
// root and desktop files whatever the environment holds.
#include <QString>
#include <QStringList>

namespace XdgDirs {
QString configHome();       // $XDG_CONFIG_HOME, else ~/.config
QString dataHome();         // $XDG_DATA_HOME, else ~/.local/share
QStringList configDirs();   // $XDG_CONFIG_DIRS, else /etc/xdg
QStringList dataDirs();     // $XDG_DATA_DIRS, else /usr/local/share:/usr/share
// $XDG_RUNTIME_DIR when it is a directory of the user's that no one else may write to; else
// empty (the caller picks a private place of its own, never a shared temporary directory).
QString runtimeDir();
// Whether `dir` is a directory (not a link to one) owned by the user that no one else may write to.
bool isPrivateDir(const QString& dir);
}  // namespace XdgDirs
