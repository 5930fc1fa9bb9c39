/*
 * Connects the shell host to the mail program: GetClassObject hands out a new virtual folder or
 * icon handler by class ID, and RegisterServer and UnregisterServer write or remove the folder
 * class entry that Registration builds. The folder object keeps the host it is initialized with
 * and passes listing, context menus, delete confirmation and view creation to the process's data
 * module or to CreateMailListView. Each of those calls runs inside ShowingErrors, and when it
 * fails the folder answers with an empty list, a null menu or view, or a refused delete.
 * Initialize stores the host, so EnumObjects and GetContextMenu pass whatever host it left, null
 * before it is called.
 */
#include "uViewModule.h"

#include "uDataModule.h"
#include "uMailListView.h"

#include "MailComponent.h"
#include "core/ShowErrors.h"
#include "ui/ThemeIcon.h"

#include <QApplication>
#include <QStyle>

namespace TSxModuleView {

namespace {

// SxVirtualFolder: the mail folders below My Computer, served by the process's data module.
class TSxVirtualFolder : public Shell::IShellFolder {
public:
    void Initialize(Shell::IShellHost* host, const QUuid& junction) override {
        m_host = host;
        Q_UNUSED(junction);
        // The host is stored before this runs, so a failing start-up is reported while the folder
        // still keeps its host.
        ShowingErrors([] { MailComponentInit(); });
    }

    QList<Shell::ItemData> EnumObjects(const Shell::Item& parent) override {
        QList<Shell::ItemData> items;
        // The data module fills items in place, so a failure partway can leave some entries
        // behind; the false result is what clears them.
        if (!ShowingErrors([&] { TSxPermanentDataModule::Instance().SxByHandProviderPopulate(m_host, parent, items); }))
            items.clear();  // an abandoned listing lists nothing
        return items;
    }

    // The root and every subfolder report the same constant flags.
    quint32 GetAttributesOf(const Shell::Item&) override { return Attributes; }

    // Only the root carries a tip; any other item gets an empty QString.
    QString GetInfoTip(const Shell::Item& item) override { return item.id.isRoot() ? InfoTip : QString(); }

    QMenu* GetContextMenu(const Shell::Item& item, QWidget*) override {
        QMenu* menu = nullptr;
        ShowingErrors([&] { menu = TSxPermanentDataModule::Instance().SxByHandProviderGetFolderContextMenu(m_host, item); });
        return menu;
    }

    bool ConfirmDelete(const QList<Shell::Item>& items, QWidget* owner) override {
        bool allow = false;
        ShowingErrors([&] { allow = TSxPermanentDataModule::Instance().SxByHandProviderConfirmDelete(items, owner); });
        return allow;
    }

    QIcon GetIcon(int iconIndex, bool large) override { return TSxPermanentDataModule::FolderIcon(iconIndex, large); }

    QWidget* CreateViewWindow(const Shell::Item& folder, Shell::IShellBrowser* browser, QWidget* parent) override {
        QWidget* view = nullptr;
        // view stays null when CreateMailListView fails inside ShowingErrors.
        ShowingErrors([&] { view = CreateMailListView(folder, browser, parent); });
        return view;
    }

private:
    Shell::IShellHost* m_host = nullptr;
};

// SxExtractIcon: the pictures of the junction; never cached by the browser.
class TSxExtractIcon : public Shell::IExtractIcon {
public:
    QIcon GetIcon(bool open, bool large) override {
        Q_UNUSED(large);
        // Only the open state picks the picture; the same icon serves both sizes.
        return NuvixIcon(open);
    }
};

}  // namespace

QIcon NuvixIcon(bool open) {
    return ThemeIcon::named(open ? QStringLiteral("mail-folder-inbox") : QStringLiteral("internet-mail"),
                            QStyle::SP_DriveNetIcon);
}

QList<Shell::StatusPart> StatusBarParts() {
    return {{NuvixIcon(false), QStringLiteral("Nuvix e-mail"), 150}, {QIcon(), QString(), 300}};
}

// Only libraryPath varies between calls, so unregistering rebuilds exactly the record that
// registration wrote, with the header's IDs, name, tip and attributes and the folder verbs hidden.
Shell::FolderClassRegistration Registration(const QString& libraryPath) {
    Shell::FolderClassRegistration r;
    r.classId = SxVirtualFolderClassId;
    r.name = Description;
    r.infoTip = InfoTip;
    r.attributes = Attributes;
    r.hideFolderVerbs = true;
    r.iconHandlerClassId = SxExtractIconClassId;
    r.libraryPath = libraryPath;
    r.typeLibId = FoldrinTypeLibId;
    r.typeLibName = QStringLiteral("Foldrin Library");
    r.typeLibVersion = QStringLiteral("1.0");
    return r;
}

Shell::Result RegisterServer(const QString& libraryPath) {
    // An empty path returns the self-registration code before anything is written.
    if (libraryPath.isEmpty())
        return Shell::ResultSelfRegClass;
    // A failure inside RegisterFolderClass maps to the same self-registration code as an empty
    // path.
    return ShowingErrors([&] { Shell::RegisterFolderClass(Registration(libraryPath)); }) ? Shell::ResultOk
                                                                                         : Shell::ResultSelfRegClass;
}

Shell::Result UnregisterServer(const QString& libraryPath) {
    return ShowingErrors([&] { Shell::UnregisterFolderClass(Registration(libraryPath)); }) ? Shell::ResultOk
                                                                                           : Shell::ResultSelfRegClass;
}

Shell::Result GetClassObject(const char* classId, const char* interfaceId, void** object) {
    // A null out-pointer fails at once; otherwise *object is cleared first, so every failing
    // return below leaves it null.
    if (!object)
        return Shell::ResultFail;
    *object = nullptr;
    // A null classId or interfaceId is read as empty: a null class matches neither class ID and
    // ends in ResultClassNotAvailable, while a null interface fails the interface check with
    // ResultNoInterface.
    const QUuid id(QLatin1String(classId ? classId : ""));
    const QByteArray iid(interfaceId ? interfaceId : "");
    // Each class offers exactly one interface; asking a known class for any other gives
    // ResultNoInterface rather than ResultClassNotAvailable.
    if (id == SxVirtualFolderClassId) {
        if (iid != Shell::IID_IShellFolder)
            return Shell::ResultNoInterface;
        *object = static_cast<Shell::IShellFolder*>(new TSxVirtualFolder);
        return Shell::ResultOk;
    }
    if (id == SxExtractIconClassId) {
        if (iid != Shell::IID_IExtractIcon)
            return Shell::ResultNoInterface;
        *object = static_cast<Shell::IExtractIcon*>(new TSxExtractIcon);
        return Shell::ResultOk;
    }
    return Shell::ResultClassNotAvailable;
}

}  // namespace TSxModuleView
