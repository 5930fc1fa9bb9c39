#pragma once
// The settings-store entries that make a library a namespace extension, and the reading of them
// by the host. Class keys live under HKEY_CLASSES_ROOT\CLSID, the junction under
// HKEY_LOCAL_MACHINE\...\Explorer\<parent>\NameSpace, the class IDs in Shell Extensions\Approved.
#include "ShellTypes.h"

#include <QList>
#include <QString>
#include <QUuid>

namespace Shell {

// A virtual folder class with its icon handler and type library.
struct FolderClassRegistration {
    QUuid classId;
    QString name;  // what the host shows for the junction
    QString infoTip;
    quint32 attributes = 0;
    bool hideFolderVerbs = false;
    QUuid iconHandlerClassId;  // null: none
    QString libraryPath;       // absolute
    QUuid typeLibId;           // null: none
    QString typeLibName;
    QString typeLibVersion;
};

void RegisterFolderClass(const FolderClassRegistration& reg);
void UnregisterFolderClass(const FolderClassRegistration& reg);

// A junction as the host finds it.
struct JunctionInfo {
    QUuid classId;
    QString name;
    QString infoTip;
    quint32 attributes = 0;
    QString libraryPath;
    QUuid iconHandlerClassId;
    QString iconHandlerLibraryPath;
};

// The approved junctions below My Computer, in the order they were registered. A junction whose
// class has no library is left out.
QList<JunctionInfo> RegisteredJunctions();

// The canonical absolute path of the library that holds `symbol` (a relative dlopen path made
// absolute); empty when it cannot be found.
QString LibraryPathOf(const void* symbol);

// "{XXXXXXXX-...}" in upper case, as the keys are named.
QString ClassIdText(const QUuid& id);

}  // namespace Shell
