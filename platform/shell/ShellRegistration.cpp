/*
 * Writes and removes the settings-store entries of a folder class, and reads them back as
 * JunctionInfo, all through TRegistry. Registration fills the class key (name, tip, ShellFolder
 * attributes, InProcServer32), optionally the icon handler's class key, then the My Computer
 * NameSpace junction and the Approved values. RegisteredJunctions reports only junctions whose
 * class ID parses, is approved and has a library path. Read failures become empty strings or zero
 * rather than errors.
 */
#include "ShellRegistration.h"

#include "core/NuvixError.h"
#include "settings/Registry.h"

#include <QFileInfo>
#include <dlfcn.h>

namespace Shell {

namespace {

const QString kApproved = QStringLiteral("\\Software\\Microsoft\\Windows\\CurrentVersion\\Shell Extensions\\Approved");
const QString kMyComputerNameSpace =
    QStringLiteral("\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\MyComputer\\NameSpace");

// ClassIdText gives one braced upper-case spelling per UUID, so registration and lookup agree on
// the key name.
QString classKey(const QUuid& id) { return QStringLiteral("\\CLSID\\") + ClassIdText(id); }

// OpenKey with true creates missing keys; the empty value name writes the key's default value.
void writeDefault(RegRoot root, const QString& key, const QString& value) {
    TRegistry reg(root);
    reg.OpenKey(key, true);
    reg.WriteString(QString(), value);
}

void writeServer(const QUuid& classId, const QString& libraryPath) {
    TRegistry reg(RegRoot::ClassesRoot);
    reg.OpenKey(classKey(classId) + QStringLiteral("\\InProcServer32"), true);
    reg.WriteString(QString(), libraryPath);
    reg.WriteString(QStringLiteral("ThreadingModel"), QStringLiteral("Both"));
}

// Empty when the key or value is missing or ReadString raises RegistryError, so callers cannot
// tell a missing entry from an empty one.
QString readDefault(RegRoot root, const QString& key, const QString& name = QString()) {
    TRegistry reg(root);
    if (!reg.OpenKey(key, false) || !reg.ValueExists(name))
        return QString();
    try {
        return reg.ReadString(name);
    } catch (const RegistryError&) {
        return QString();
    }
}

// Only the presence of the value named after the class ID counts; its data is never read.
bool isApproved(const QUuid& classId) {
    TRegistry reg(RegRoot::LocalMachine);
    return reg.OpenKey(kApproved, false) && reg.ValueExists(ClassIdText(classId));
}

}  // namespace

QString ClassIdText(const QUuid& id) { return id.toString(QUuid::WithBraces).toUpper(); }

void RegisterFolderClass(const FolderClassRegistration& r) {
    const QString key = classKey(r.classId);
    {
        TRegistry reg(RegRoot::ClassesRoot);
        reg.OpenKey(key, true);
        reg.WriteString(QString(), r.name);
        reg.WriteString(QStringLiteral("InfoTip"), r.infoTip);
        reg.OpenKey(key + QStringLiteral("\\ShellFolder"), true);
        // A DWORD: its high bit is set for folders with subfolders.
        reg.WriteInteger(QStringLiteral("Attributes"), qint32(r.attributes));
        // Only the value's presence matters, so it is written with empty text.
        if (r.hideFolderVerbs)
            reg.WriteString(QStringLiteral("HideFolderVerbs"), QString());
    }
    writeServer(r.classId, r.libraryPath);
    if (!r.iconHandlerClassId.isNull()) {
        // The icon handler gets its own class key whose InProcServer32 names the same library.
        writeDefault(RegRoot::ClassesRoot, key + QStringLiteral("\\shellex\\IconHandler"), ClassIdText(r.iconHandlerClassId));
        writeServer(r.iconHandlerClassId, r.libraryPath);
    }
    // The junction key is named by the class ID text; its default value is the display name.
    writeDefault(RegRoot::LocalMachine, kMyComputerNameSpace + QLatin1Char('\\') + ClassIdText(r.classId), r.name);
    {
        TRegistry reg(RegRoot::LocalMachine);
        reg.OpenKey(kApproved, true);
        reg.WriteString(ClassIdText(r.classId), r.name);
        if (!r.iconHandlerClassId.isNull())
            reg.WriteString(ClassIdText(r.iconHandlerClassId), r.name);
    }
    // With typeLibVersion "1.0" the key is \TypeLib\{ID}\1.0.
    if (!r.typeLibId.isNull())
        writeDefault(RegRoot::ClassesRoot,
                     QStringLiteral("\\TypeLib\\") + ClassIdText(r.typeLibId) + QLatin1Char('\\') + r.typeLibVersion,
                     r.typeLibName);
}

void UnregisterFolderClass(const FolderClassRegistration& r) {
    TRegistry classes(RegRoot::ClassesRoot);
    // Removal works on key names alone; the path and name fields are not consulted.
    classes.DeleteKey(classKey(r.classId));
    if (!r.iconHandlerClassId.isNull())
        classes.DeleteKey(classKey(r.iconHandlerClassId));
    if (!r.typeLibId.isNull())
        classes.DeleteKey(QStringLiteral("\\TypeLib\\") + ClassIdText(r.typeLibId));
    TRegistry machine(RegRoot::LocalMachine);
    machine.DeleteKey(kMyComputerNameSpace + QLatin1Char('\\') + ClassIdText(r.classId));
    // When the Approved key is absent there are no values to remove.
    if (machine.OpenKey(kApproved, false)) {
        machine.DeleteValue(ClassIdText(r.classId));
        if (!r.iconHandlerClassId.isNull())
            machine.DeleteValue(ClassIdText(r.iconHandlerClassId));
    }
}

QList<JunctionInfo> RegisteredJunctions() {
    QList<JunctionInfo> result;
    TRegistry machine(RegRoot::LocalMachine);
    if (!machine.OpenKey(kMyComputerNameSpace, false))
        return result;
    for (const QString& name : machine.GetKeyNames()) {
        JunctionInfo j;
        // A subkey name that is not a UUID gives a null QUuid and is skipped, as is an unapproved
        // class.
        j.classId = QUuid(name);
        if (j.classId.isNull() || !isApproved(j.classId))
            continue;
        const QString key = classKey(j.classId);
        j.libraryPath = readDefault(RegRoot::ClassesRoot, key + QStringLiteral("\\InProcServer32"));
        if (j.libraryPath.isEmpty())
            continue;
        j.name = readDefault(RegRoot::ClassesRoot, key);
        j.infoTip = readDefault(RegRoot::ClassesRoot, key, QStringLiteral("InfoTip"));
        // A separate TRegistry is needed because ReadInteger reads from the opened key; attributes
        // stay 0 when the value is missing or unreadable.
        TRegistry classes(RegRoot::ClassesRoot);
        if (classes.OpenKey(key + QStringLiteral("\\ShellFolder"), false) &&
            classes.ValueExists(QStringLiteral("Attributes"))) {
            try {
                j.attributes = quint32(classes.ReadInteger(QStringLiteral("Attributes")));
            } catch (const RegistryError&) {
                j.attributes = 0;
            }
        }
        // An empty or unparsable default gives a null ID; an unapproved handler keeps its ID but
        // gets an empty library path.
        j.iconHandlerClassId = QUuid(readDefault(RegRoot::ClassesRoot, key + QStringLiteral("\\shellex\\IconHandler")));
        if (!j.iconHandlerClassId.isNull() && isApproved(j.iconHandlerClassId))
            j.iconHandlerLibraryPath =
                readDefault(RegRoot::ClassesRoot, classKey(j.iconHandlerClassId) + QStringLiteral("\\InProcServer32"));
        result.append(j);
    }
    return result;
}

// dladdr returns 0 when no loaded object contains the address.
QString LibraryPathOf(const void* symbol) {
    Dl_info info{};
    if (dladdr(symbol, &info) == 0 || !info.dli_fname)
        return QString();
    // dlopen("./lib.so") reports the relative name it was given; the registry needs a full path.
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).canonicalFilePath();
}

}  // namespace Shell
