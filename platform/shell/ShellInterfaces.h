#pragma once
// The interfaces between the folder browser (the host) and a namespace extension library. The
// library's objects are created through its exported DllGetClassObject; the host owns what it
// gets and deletes it through the interface. No exception crosses this boundary: an extension
// catches and reports its own errors, and answers with an empty result.
#include "ShellTypes.h"

class QMenu;
class QWidget;

namespace Shell {

// Interface names that DllGetClassObject is asked for.
inline constexpr char IID_IShellFolder[] = "IShellFolder";
inline constexpr char IID_IExtractIcon[] = "IExtractIcon";

// What the host offers every folder object.
class IShellHost {
public:
    virtual ~IShellHost() = default;
    // Queues a notice; the host acts on it after the current call has returned (flush, no wait).
    // UpdateDir lists the item's children again; RmDir drops the item.
    virtual void ChangeNotify(ChangeEvent event, const ItemIdList& item) = 0;
    // The window that owns the extension's dialogs and menus.
    virtual QWidget* OwnerWindow() const = 0;
};

// What the host offers the view of one folder.
class IShellBrowser {
public:
    virtual ~IShellBrowser() = default;
    virtual QWidget* OwnerWindow() const = 0;
    virtual void SetStatusParts(const QList<StatusPart>& parts) = 0;
    virtual void SetStatusText(int part, const QString& text) = 0;
};

// The folder object of one namespace junction.
class IShellFolder {
public:
    virtual ~IShellFolder() = default;
    // Called once, before anything else, with the host and the junction the folder serves.
    virtual void Initialize(IShellHost* host, const QUuid& junction) = 0;
    // The children of `parent` (the root or an item this folder listed).
    virtual QList<ItemData> EnumObjects(const Item& parent) = 0;
    virtual quint32 GetAttributesOf(const Item& item) = 0;
    virtual QString GetInfoTip(const Item& item) = 0;
    // The item's context menu, owned by the extension; nullptr when the item has none.
    virtual QMenu* GetContextMenu(const Item& item, QWidget* owner) = 0;
    // Asked before the host would delete items; false refuses.
    virtual bool ConfirmDelete(const QList<Item>& items, QWidget* owner) = 0;
    // The picture of an icon index of this folder's icon lists.
    virtual QIcon GetIcon(int iconIndex, bool large) = 0;
    // The view of a folder, made for `parent`; the host deletes it when it leaves the folder.
    virtual QWidget* CreateViewWindow(const Item& folder, IShellBrowser* browser, QWidget* parent) = 0;
};

// The icon handler of a junction class: the junction's own icons.
class IExtractIcon {
public:
    virtual ~IExtractIcon() = default;
    virtual QIcon GetIcon(bool open, bool large) = 0;
};

// The library's exports.
using DllGetClassObjectFn = Result (*)(const char* classId, const char* interfaceId, void** object);
using DllCanUnloadNowFn = Result (*)();
using DllRegisterServerFn = Result (*)();
using DllUnregisterServerFn = Result (*)();

}  // namespace Shell
