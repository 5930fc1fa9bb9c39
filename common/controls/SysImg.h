#pragma once
// TSysImageList: the icon the desktop shows for a file name, for attachment lists. Icons come
// from the file name's MIME type (by extension only; no file is read or created) through the icon
// theme, ending in the style's standard icons, so a session without an icon theme still gets one.
// The list grows as names are asked for; index 0 is the generic file icon.
#include <QColor>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QObject>
#include <QPixmap>

enum class TIconSize { isSmallIcons, isLargeIcons };

class TSysImageList : public QObject {
    Q_OBJECT
public:
    explicit TSysImageList(QObject* parent = nullptr);

    TIconSize IconSize() const { return m_iconSize; }
    void SetIconSize(TIconSize size);
    QColor BkColor = Qt::transparent;

    // The icon index for a file name, a path or a special folder name ("My Computer", ...).
    // `open` asks for the open-folder variant.
    int GetIconIndex(const QString& name, bool open = false);

    int Count() const { return int(m_icons.size()); }
    QIcon Icon(int index) const;
    QPixmap Pixmap(int index) const;  // at the current icon size, on BkColor
    QString IconName(int index) const;  // what the icon stands for (a MIME type, a folder, ...)
    QSize ImageSize() const;

signals:
    void OnChange();

private:
    void AttachSystemList();
    int IndexFor(const QString& key, const QIcon& icon);

    TIconSize m_iconSize = TIconSize::isSmallIcons;
    int m_extent = 16;
    QList<QIcon> m_icons;
    QList<QString> m_names;
    QHash<QString, int> m_index;
};
