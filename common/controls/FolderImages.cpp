/*
 * Builds the list of folder icons. Each is taken from the icon theme by name with a QStyle
 * standard icon as the fallback, or is the style's plain folder icon where no themed one is used.
 */
#include "FolderImages.h"

#include "ui/ThemeIcon.h"

#include <QApplication>
#include <QStyle>

QList<QIcon> FolderTypeImages() {
    QStyle* style = QApplication::style();
    const QIcon folder = style->standardIcon(QStyle::SP_DirIcon);
    auto themed = [](const char* name, QStyle::StandardPixmap fallback) {
        return ThemeIcon::named(QString::fromLatin1(name), fallback);
    };
    // The position in this list is the index a folder is drawn with; slots 6, 8 and 9 share the
    // plain directory icon.
    return {
        themed("mail-folder-inbox", QStyle::SP_ComputerIcon),   // 0 root
        themed("mail-folder-inbox", QStyle::SP_DirIcon),        // 1 inbox
        themed("mail-folder-outbox", QStyle::SP_DirIcon),       // 2 outbox
        themed("folder-documents", QStyle::SP_DirIcon),         // 3 drafts
        themed("user-trash", QStyle::SP_TrashIcon),             // 4 deleted items
        themed("mail-folder-sent", QStyle::SP_DirIcon),         // 5 sent items
        folder,                                                 // 6
        themed("x-office-address-book", QStyle::SP_FileDialogContentsView),  // 7 address book
        folder,                                                 // 8
        folder,                                                 // 9 the user's folders
    };
}
