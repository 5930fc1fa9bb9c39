// Button pictures: from the icon theme by their freedesktop names, from an installed common theme
// when the desktop names none (as under the offscreen platform), and from our own set for names
// that no installed theme draws.
#include "ui/ThemeIcon.h"

#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// True when the icon paints something at the size of a tool bar picture.
bool Paints(const QIcon& icon) {
    const QImage image = icon.pixmap(24, 24).toImage();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                return true;
    return false;
}

}  // namespace

TEST(ThemeIcon, ActionPicturesComeFromAnInstalledThemeWithoutADesktop) {
    for (const char* name : {"format-text-bold", "format-justify-left", "insert-link", "mail-send", "mail-reply-sender",
                             "edit-cut", "folder-new", "view-refresh"}) {
        const QIcon icon = ThemeIcon::named(QLatin1String(name));
        EXPECT_EQ(icon.name(), QLatin1String(name)) << "not from a theme: " << name;
        EXPECT_TRUE(Paints(icon)) << name;
    }
}

TEST(ThemeIcon, OwnPicturesStandInWhereNoThemeDrawsTheName) {
    // Installed themes lack a numbered list; our own picture is used.
    ASSERT_TRUE(ThemeIcon::isBundled(QStringLiteral("format-list-ordered")));
    EXPECT_TRUE(Paints(ThemeIcon::named(QStringLiteral("format-list-ordered"))));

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
        EXPECT_TRUE(Paints(icon)) << qPrintable(file.fileName());
    }
}

TEST(ThemeIcon, ANameNobodyDrawsGivesTheCallersFallback) {
    const QString unknown = QStringLiteral("nuvix-no-such-picture");
    EXPECT_TRUE(ThemeIcon::named(unknown).isNull());
    EXPECT_TRUE(Paints(ThemeIcon::named(unknown, QStyle::SP_DirIcon)));
}
