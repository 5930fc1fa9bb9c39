// Button pictures: from the icon theme by their freedesktop names, from an installed common theme
// when the desktop names none (as under the offscreen platform), and from our own set for names
// that no installed theme draws.
#include "IconPixels.h"
#include "ui/ThemeIcon.h"

#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(ThemeIcon, ActionPicturesComeFromAnInstalledThemeWithoutADesktop) {
    for (const char* name : {"format-text-bold", "format-justify-left", "insert-link", "mail-send", "mail-reply-sender",
                             "edit-cut", "folder-new", "view-refresh"}) {
        const QIcon icon = ThemeIcon::named(QLatin1String(name));
        EXPECT_EQ(icon.name(), QLatin1String(name)) << "not from a theme: " << name;
        EXPECT_TRUE(PaintsSomething(icon)) << name;
    }
}

TEST(ThemeIcon, OwnPicturesStandInWhereNoThemeDrawsTheName) {
    // Installed themes lack a numbered list; our own picture is used.
    ASSERT_TRUE(ThemeIcon::isBundled(QStringLiteral("format-list-ordered")));
    EXPECT_TRUE(PaintsSomething(ThemeIcon::named(QStringLiteral("format-list-ordered"))));

    // A machine with no theme at all: every picture of our own set draws.
    QTemporaryDir nothing;
    QIcon::setThemeSearchPaths({nothing.path()});
    QIcon::setThemeName(QStringLiteral("none"));
    QIcon::setFallbackThemeName(QStringLiteral("none"));
    const QFileInfoList own = QDir(QStringLiteral(":/nuvix-icons")).entryInfoList(QDir::Files);
    ASSERT_FALSE(own.isEmpty());
    for (const QFileInfo& file : own) {
        const QIcon icon = ThemeIcon::named(file.completeBaseName());
        EXPECT_TRUE(icon.name().isEmpty()) << qPrintable(file.fileName());
        EXPECT_TRUE(PaintsSomething(icon)) << qPrintable(file.fileName());
    }
}

TEST(ThemeIcon, ANameNobodyDrawsGivesTheCallersFallback) {
    const QString unknown = QStringLiteral("nuvix-no-such-picture");
    EXPECT_TRUE(ThemeIcon::named(unknown).isNull());
    EXPECT_TRUE(PaintsSomething(ThemeIcon::named(unknown, QStyle::SP_DirIcon)));
}
