// The base directories: unset, empty and relative values all count as unset, so every program
// (settings file, root, desktop files, the single-instance lock) agrees on where things are.
#include "EnvGuard.h"
#include "files/XdgDirs.h"
#include "settings/RegistryFile.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <functional>

namespace {

struct XdgCase {
    const char* variable;
    std::function<QString()> read;
    const char* fallback;  // below $HOME
    const char* suffix;    // what the reader puts after the base directory
};

TEST(XdgDirs, RelativeOrEmptyMeansUnset) {
    QTemporaryDir home;
    EnvGuard env("HOME", home.path());
    env.unset("NUVIX_REGISTRY");
    const XdgCase cases[] = {
        {"XDG_CONFIG_HOME", XdgDirs::configHome, "/.config", ""},
        {"XDG_DATA_HOME", XdgDirs::dataHome, "/.local/share", ""},
        {"XDG_CONFIG_HOME", RegistryFile::path, "/.config", "/nuvix/registry.json"},
    };
    for (const XdgCase& c : cases) {
        SCOPED_TRACE(c.variable);
        const QString fallback = home.path() + QLatin1String(c.fallback) + QLatin1String(c.suffix);
        env.unset(c.variable);
        EXPECT_EQ(c.read(), fallback);
        env.set(c.variable, QString());
        EXPECT_EQ(c.read(), fallback);
        env.set(c.variable, QStringLiteral("relative/dir"));
        EXPECT_EQ(c.read(), fallback);
        env.set(c.variable, QStringLiteral("/abs/dir"));
        EXPECT_EQ(c.read(), QStringLiteral("/abs/dir") + QLatin1String(c.suffix));
    }
}

TEST(XdgDirs, ListsKeepTheirAbsoluteEntriesAndRuntimeDirMustExist) {
    EnvGuard env;
    env.set("XDG_DATA_DIRS", QStringLiteral("rel:/usr/share::/opt/share"));
    EXPECT_EQ(XdgDirs::dataDirs(), QStringList({"/usr/share", "/opt/share"}));
    env.set("XDG_DATA_DIRS", QStringLiteral("only/relative"));
    EXPECT_EQ(XdgDirs::dataDirs(), QStringList({"/usr/local/share", "/usr/share"}));
    env.unset("XDG_CONFIG_DIRS");
    EXPECT_EQ(XdgDirs::configDirs(), QStringList({"/etc/xdg"}));

    // The runtime directory must be the user's alone: a shared one (like /tmp) counts as unset.
    QTemporaryDir run, shared;
    QFile::setPermissions(shared.path(), QFileDevice::Permissions(0x7777));
    env.set("XDG_RUNTIME_DIR", run.path());
    EXPECT_EQ(XdgDirs::runtimeDir(), run.path());
    for (const QString& bad : {run.filePath("missing"), QStringLiteral("relative"), QString(), shared.path()}) {
        env.set("XDG_RUNTIME_DIR", bad);
        EXPECT_EQ(XdgDirs::runtimeDir(), QString()) << bad.toStdString();
    }
}

}  // namespace
