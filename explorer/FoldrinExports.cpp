// The four entry points of libfoldrin.so; everything else in the library stays hidden.
#include "RootPanelRegistration.h"
#include "ShellRegistration.h"
#include "uViewModule.h"

#include <QtGlobal>

namespace {
// The root of the mail folders shows its settings pages.
const bool rootPanelRegistered = (RegisterRootPanel(), true);
}  // namespace

extern "C" {

Q_DECL_EXPORT Shell::Result DllGetClassObject(const char* classId, const char* interfaceId, void** object) {
    return TSxModuleView::GetClassObject(classId, interfaceId, object);
}

// The library stays loaded as long as the process lives.
Q_DECL_EXPORT Shell::Result DllCanUnloadNow() { return Shell::ResultFalse; }

Q_DECL_EXPORT Shell::Result DllRegisterServer() {
    return TSxModuleView::RegisterServer(Shell::LibraryPathOf(reinterpret_cast<const void*>(&DllRegisterServer)));
}

Q_DECL_EXPORT Shell::Result DllUnregisterServer() {
    return TSxModuleView::UnregisterServer(Shell::LibraryPathOf(reinterpret_cast<const void*>(&DllUnregisterServer)));
}

}
