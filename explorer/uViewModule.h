#pragma once
// TSxModuleView: the shell objects the library declares (the virtual folder below My Computer, its
// icon handler and the folder view with its status bar), their registration, and the object
// creation behind DllGetClassObject.
#include "ShellInterfaces.h"
#include "ShellRegistration.h"

#include <QUuid>

namespace TSxModuleView {

inline const QUuid SxVirtualFolderClassId{QStringLiteral("{70E0AFE5-8896-4D41-A7B6-9AADE72F4F8D}")};
inline const QUuid SxExtractIconClassId{QStringLiteral("{7CE82A62-D9B2-4BB6-AB12-E55F47F09002}")};
inline const QUuid FoldrinTypeLibId{QStringLiteral("{0ABF1DA8-8D7E-492A-A4AE-A5B68F457548}")};
inline const QString Description = QStringLiteral("Nuvix");
inline const QString InfoTip = QStringLiteral("Nuvix by Morvane AB");
// Browsable, folder, has subfolders; never deletable, renamable, a drop target or a file.
inline constexpr quint32 Attributes = Shell::AttrBrowsable | Shell::AttrFolder | Shell::AttrHasSubfolder;

Shell::FolderClassRegistration Registration(const QString& libraryPath);
Shell::Result RegisterServer(const QString& libraryPath);
Shell::Result UnregisterServer(const QString& libraryPath);
// A new object of the class when it offers the interface.
Shell::Result GetClassObject(const char* classId, const char* interfaceId, void** object);

// SxStatusBar1: "Nuvix e-mail" with the program's picture, then an empty part.
QList<Shell::StatusPart> StatusBarParts();
QIcon NuvixIcon(bool open);

}  // namespace TSxModuleView
