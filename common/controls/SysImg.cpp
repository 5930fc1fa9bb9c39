/*
 * Hands out indices into a growing list of icons, each keyed by what it stands for, so all names
 * of the same kind share one entry. GetIconIndex picks the key and icon: special folder names
 * first, then existing directories, then the MIME type by extension. IndexFor adds an entry only
 * when its key is new. The icon size only sets the square extent that Pixmap renders at; the
 * stored icons stay as they are.
 */
#include "SysImg.h"

#include "core/CaseMap.h"
#include "ui/ThemeIcon.h"

#include <QApplication>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QPainter>
#include <QStyle>

namespace {

struct SpecialFolder {
    const char* name;
    // Used only to build the key "special:<number>", so every spelling of one folder's name maps
    // to one entry.
    int number;  // the shell's folder number, kept to name the icon
    QStyle::StandardPixmap pixmap;
};

const SpecialFolder kSpecialFolders[] = {
    {"Desktop", 0, QStyle::SP_DesktopIcon},         {"Control Panel", 3, QStyle::SP_FileIcon},
    {"Printers", 4, QStyle::SP_FileIcon},           {"My Documents", 5, QStyle::SP_DirHomeIcon},
    {"Recycle Bin", 10, QStyle::SP_TrashIcon},      {"My Computer", 17, QStyle::SP_ComputerIcon},
    {"Network Neighborhood", 18, QStyle::SP_DriveNetIcon},
};

QStyle* Style() { return QApplication::style(); }

}  // namespace

TSysImageList::TSysImageList(QObject* parent) : QObject(parent) {
    // Registered first so that it takes index 0, which GetIconIndex returns for names whose type
    // is unknown.
    IndexFor(QStringLiteral("generic"), Style()->standardIcon(QStyle::SP_FileIcon));
    AttachSystemList();
}

void TSysImageList::AttachSystemList() {
    // Only the extent changes; stored icons are rendered at it when a pixmap is asked for.
    m_extent = Style()->pixelMetric(m_iconSize == TIconSize::isSmallIcons ? QStyle::PM_SmallIconSize
                                                                         : QStyle::PM_LargeIconSize);
}

void TSysImageList::SetIconSize(TIconSize size) {
    // The same size again emits no signal, so views are not redrawn for nothing.
    if (size == m_iconSize)
        return;
    m_iconSize = size;
    AttachSystemList();
    emit OnChange();
}

QSize TSysImageList::ImageSize() const { return QSize(m_extent, m_extent); }

int TSysImageList::IndexFor(const QString& key, const QIcon& icon) {
    const auto it = m_index.constFind(key);
    // An existing key keeps its first icon, and the icon passed now is ignored.
    if (it != m_index.constEnd())
        return *it;
    m_icons.append(icon);
    m_names.append(key);
    m_index.insert(key, int(m_icons.size() - 1));
    return int(m_icons.size() - 1);
}

int TSysImageList::GetIconIndex(const QString& name, bool open) {
    for (const SpecialFolder& folder : kSpecialFolders)
        if (CaseMap::sameIgnoringCase(name, QString::fromLatin1(folder.name)))
            return IndexFor(QStringLiteral("special:%1").arg(folder.number), Style()->standardIcon(folder.pixmap));

    const QFileInfo info(name);
    // isDir asks the file system about the name, and an empty name is excluded before that.
    if (!name.isEmpty() && info.isDir()) {
        return open ? IndexFor(QStringLiteral("inode/directory:open"),
                               ThemeIcon::named(QStringLiteral("folder-open"), QStyle::SP_DirOpenIcon))
                    : IndexFor(QStringLiteral("inode/directory"), ThemeIcon::named(QStringLiteral("folder"), QStyle::SP_DirIcon));
    }
    // By the extension alone: the default mode would read a file of that name when the extension
    // decides nothing, and an attachment's name is no path on this machine.
    static const QMimeDatabase mimeDatabase;
    const QMimeType mime = mimeDatabase.mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
    // The default type is the one given to unknown extensions, so such names share the generic
    // icon at index 0.
    if (!mime.isValid() || mime.isDefault())
        return 0;
    // Tries the type's own theme icon, then its generic theme icon, then the style's file icon.
    const QIcon icon =
        ThemeIcon::named(mime.iconName(), ThemeIcon::named(mime.genericIconName(), QStyle::SP_FileIcon));
    // Keyed by the MIME type's name, so "a.txt" and "b.txt" share one entry.
    return IndexFor(mime.name(), icon);
}

QIcon TSysImageList::Icon(int index) const { return index >= 0 && index < m_icons.size() ? m_icons[index] : QIcon(); }

QString TSysImageList::IconName(int index) const {
    return index >= 0 && index < m_names.size() ? m_names[index] : QString();
}

QPixmap TSysImageList::Pixmap(int index) const {
    // An index out of range gives a null icon, which paints nothing and leaves only the BkColor
    // square.
    QPixmap pixmap(ImageSize());
    pixmap.fill(BkColor);
    QPainter painter(&pixmap);
    Icon(index).paint(&painter, pixmap.rect());
    return pixmap;
}
