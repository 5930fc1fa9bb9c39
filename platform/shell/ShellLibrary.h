#pragma once
// Loading namespace extension libraries. A library is loaded once per process and never unloaded
// (its objects and widgets may outlive any one caller); its objects come from DllGetClassObject.
#include "ShellInterfaces.h"

#include <QString>
#include <QUuid>
#include <memory>

namespace Shell {

// A new object of the class that offers the interface; nullptr (after a message on standard
// error) when the library cannot be loaded or does not offer it.
std::unique_ptr<IShellFolder> CreateShellFolder(const QString& libraryPath, const QUuid& classId);
std::unique_ptr<IExtractIcon> CreateExtractIcon(const QString& libraryPath, const QUuid& classId);

// What regsvr32 did: loads the library and runs its DllRegisterServer (or DllUnregisterServer).
// Returns the entry point's result, or ResultFail when the library or the export is missing.
Result RegisterServer(const QString& libraryPath);
Result UnregisterServer(const QString& libraryPath);

}  // namespace Shell
