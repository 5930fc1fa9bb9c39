#pragma once
// The values that pass between the folder browser and a namespace extension: result codes,
// item attributes, item ID lists and the items a folder lists. Every call runs on the GUI thread.
#include <QByteArray>
#include <QIcon>
#include <QList>
#include <QString>
#include <QUuid>

namespace Shell {

// Result codes of the library entry points, with the values Windows gave them.
using Result = qint32;
inline constexpr Result ResultOk = 0;
inline constexpr Result ResultFalse = 1;
inline constexpr Result ResultNoInterface = qint32(0x80004002u);
inline constexpr Result ResultFail = qint32(0x80004005u);
inline constexpr Result ResultClassNotAvailable = qint32(0x80040111u);
inline constexpr Result ResultSelfRegClass = qint32(0x80040201u);

// The junction every registered extension hangs below.
inline const QUuid MyComputerClassId{QStringLiteral("{20D04FE0-3AEA-1069-A2D8-08002B30309D}")};

// Item attributes (the bits of the registry's ShellFolder\Attributes value).
enum Attribute : quint32 {
    AttrCanRename = 0x00000010u,
    AttrCanDelete = 0x00000020u,
    AttrHasPropSheet = 0x00000040u,
    AttrDropTarget = 0x00000100u,
    AttrBrowsable = 0x08000000u,
    AttrFileSysAncestor = 0x10000000u,
    AttrFolder = 0x20000000u,
    AttrFileSystem = 0x40000000u,
    AttrHasSubfolder = 0x80000000u,
};

// Where an item is: the namespace (junction class) and the payloads from its root down. The
// namespace root itself has no payloads.
struct ItemIdList {
    QUuid junction;
    QList<QByteArray> ids;

    bool isRoot() const { return ids.isEmpty(); }
    // The item's own payload; empty for the root.
    QByteArray payload() const { return ids.isEmpty() ? QByteArray() : ids.last(); }
    ItemIdList child(const QByteArray& payload) const { return {junction, ids + QList<QByteArray>{payload}}; }
    ItemIdList parent() const { return {junction, ids.mid(0, std::max<qsizetype>(0, ids.size() - 1))}; }
    ItemIdList root() const { return {junction, {}}; }
    // Whether this item is `other` or lies below it.
    bool isWithin(const ItemIdList& other) const {
        return junction == other.junction && ids.size() >= other.ids.size() && ids.mid(0, other.ids.size()) == other.ids;
    }
    bool operator==(const ItemIdList& other) const = default;
};

// An item handed to the extension: where it is and the name it shows.
struct Item {
    ItemIdList id;
    QString name;
};

// One child as a folder lists it.
struct ItemData {
    QString name;
    int iconIndex = 0;
    int openIconIndex = 0;
    bool isFolder = true;
    QByteArray payload;
};

// One part of the browser's status bar.
struct StatusPart {
    QIcon icon;
    QString text;
    int width = 100;
};

// Change notices (the shell's "update directory" and "remove directory").
enum class ChangeEvent { UpdateDir, RmDir };

}  // namespace Shell
