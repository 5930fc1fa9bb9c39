// File icons by name: from the icon theme where one is installed, else the style's own pictures.
#include "SysImg.h"

#include <QApplication>
#include <QDir>
#include <QSignalSpy>
#include <QStyle>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// QIcon has no equality operator, so icons count as the same when their 16-pixel renderings match.
bool SameImage(const QIcon& a, const QIcon& b) { return a.pixmap(16).toImage() == b.pixmap(16).toImage(); }
}  // namespace

TEST(SysImageList, SpecialFoldersInAnyCase) {
    TSysImageList list;
    // Lookups of special folder names ignore case. Index 0 is the generic file icon, so a special
    // folder gets a positive index.
    const int computer = list.GetIconIndex("My Computer", false);
    EXPECT_GT(computer, 0);
    EXPECT_EQ(list.GetIconIndex("mY cOMPUTER", false), computer);
    EXPECT_TRUE(SameImage(list.Icon(computer), QApplication::style()->standardIcon(QStyle::SP_ComputerIcon)));
    const int trash = list.GetIconIndex("RECYCLE BIN", false);
    EXPECT_NE(trash, computer);
    EXPECT_TRUE(SameImage(list.Icon(trash), QApplication::style()->standardIcon(QStyle::SP_TrashIcon)));
}

TEST(SysImageList, FileNamesByExtensionWithoutTouchingDisk) {
    QTemporaryDir dir;
    const QString cwd = QDir::currentPath();
    // Switching to an empty directory lets the final check prove that lookups by name create no
    // files there.
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    TSysImageList list;
    const int pdf = list.GetIconIndex("report.PDF", false);
    EXPECT_GT(pdf, 0);
    EXPECT_EQ(list.IconName(pdf), "application/pdf");
    // The lookup goes by the extension, ignoring case, so both ".PDF" and ".pdf" share one index.
    // An unknown extension or an empty name falls back to index 0.
    EXPECT_EQ(list.GetIconIndex("other.pdf", false), pdf);
    EXPECT_NE(list.GetIconIndex("notes.txt", false), pdf);
    EXPECT_EQ(list.GetIconIndex("data.qqzzunknown", false), 0);  // unknown: the generic file icon
    EXPECT_EQ(list.GetIconIndex("", false), 0);
    EXPECT_FALSE(list.Icon(0).isNull());
    EXPECT_FALSE(list.Icon(pdf).isNull());
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    // The current directory is restored before the folder lookups, which use the real directory
    // path.
    QDir::setCurrent(cwd);

    const int folder = list.GetIconIndex(dir.path(), false);
    // The open flag gives a folder a separate index from the closed one.
    const int openFolder = list.GetIconIndex(dir.path(), true);
    EXPECT_EQ(list.IconName(folder), "inode/directory");
    EXPECT_NE(openFolder, folder);
}

TEST(SysImageList, IconSizeRebinds) {
    TSysImageList list;
    const int pdf = list.GetIconIndex("a.pdf", false);
    const int small = QApplication::style()->pixelMetric(QStyle::PM_SmallIconSize);
    const int large = QApplication::style()->pixelMetric(QStyle::PM_LargeIconSize);
    EXPECT_EQ(list.Pixmap(pdf).size(), QSize(small, small));
    // QSignalSpy counts OnChange emissions. Only a real size change emits one, so setting the same
    // size twice leaves the count at 1.
    QSignalSpy changed(&list, &TSysImageList::OnChange);
    list.SetIconSize(TIconSize::isLargeIcons);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(list.Pixmap(pdf).size(), QSize(large, large));
    list.SetIconSize(TIconSize::isLargeIcons);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(list.GetIconIndex("a.pdf", false), pdf);  // indexes stay valid
}
