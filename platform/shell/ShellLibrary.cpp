/*
 * Turns the exports of namespace extension libraries into callable entry points and owned
 * interface objects. Every lookup goes through one per-process cache keyed by path, so each later
 * call for that path reuses the loaded library. Each failure, whether the load, a missing export
 * or a DllGetClassObject result other than ResultOk, is written to standard error where noted and
 * ends in nullptr or ResultFail, never an exception.
 */
#include "ShellLibrary.h"

#include <QHash>
#include <QLibrary>
#include <QTextStream>

namespace Shell {

namespace {

// Loaded libraries by path; the QLibrary objects are kept so that nothing ever unloads them.
QLibrary* loadLibrary(const QString& path) {
    // Keyed by the exact path text, so two spellings of one file make two entries.
    static QHash<QString, QLibrary*> loaded;
    if (QLibrary* lib = loaded.value(path))
        return lib;
    auto* lib = new QLibrary(path);
    // With PreventUnloadHint the code stays mapped even if a QLibrary object were destroyed.
    lib->setLoadHints(QLibrary::PreventUnloadHint);
    if (!lib->load()) {
        QTextStream(stderr) << "Cannot load " << path << ": " << lib->errorString() << Qt::endl;
        // Only successful loads enter the cache, so a failing path is tried and reported again on
        // every call.
        delete lib;
        return nullptr;
    }
    loaded.insert(path, lib);
    return lib;
}

template <typename Fn>
Fn resolve(const QString& path, const char* name) {
    QLibrary* lib = loadLibrary(path);
    if (!lib)
        return nullptr;
    // The cast assumes the export has exactly the signature Fn; nothing here can check it.
    auto fn = reinterpret_cast<Fn>(lib->resolve(name));
    if (!fn)
        QTextStream(stderr) << path << " does not export " << name << Qt::endl;
    return fn;
}

void* createObject(const QString& path, const QUuid& classId, const char* interfaceId) {
    const auto get = resolve<DllGetClassObjectFn>(path, "DllGetClassObject");
    if (!get)
        return nullptr;
    void* object = nullptr;
    // The class ID goes in braced upper-case Latin-1 text, the same form as ClassIdText.
    const QByteArray id = classId.toString(QUuid::WithBraces).toUpper().toLatin1();
    // Any other result, ResultFalse included, discards whatever was written to object.
    if (get(id.constData(), interfaceId, &object) != ResultOk)
        return nullptr;
    return object;
}

}  // namespace

std::unique_ptr<IShellFolder> CreateShellFolder(const QString& libraryPath, const QUuid& classId) {
    // The library must return a pointer to exactly IShellFolder for this interface name; the
    // unique_ptr deletes it through the virtual destructor.
    return std::unique_ptr<IShellFolder>(static_cast<IShellFolder*>(createObject(libraryPath, classId, IID_IShellFolder)));
}

std::unique_ptr<IExtractIcon> CreateExtractIcon(const QString& libraryPath, const QUuid& classId) {
    return std::unique_ptr<IExtractIcon>(static_cast<IExtractIcon*>(createObject(libraryPath, classId, IID_IExtractIcon)));
}

Result RegisterServer(const QString& libraryPath) {
    const auto fn = resolve<DllRegisterServerFn>(libraryPath, "DllRegisterServer");
    return fn ? fn() : ResultFail;
}

Result UnregisterServer(const QString& libraryPath) {
    const auto fn = resolve<DllUnregisterServerFn>(libraryPath, "DllUnregisterServer");
    return fn ? fn() : ResultFail;
}

}  // namespace Shell
