#include "SetupRoot.h"

#include "store/MailSchema.h"
#include "core/NuvixError.h"
#include "files/XdgDirs.h"
#include "ShellLibrary.h"
#include "settings/Registry.h"
#include "settings/RegistryFile.h"
#include "uDefaultClient.h"
#include "uRegUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTextStream>

namespace {

// Settings key (below the Nuvix key; "" for the key itself), value name and file name of every
// program the suite installs.
struct ProgramEntry {
    const char* subKey;
    const char* value;
    const char* file;
};
const ProgramEntry kPrograms[] = {
    {"", "NuvixSrv", "courlen"},
    {"", "Editor", "quillory"},
    {"", "FilterApp", "siftra"},
    {"", "ImpCont", "rostra"},
    {"", "ImpMail", "inbrel"},
    {"", "Search", "trovik"},
    {"", "MapiDLL", "libmapton.so"},
    {"", "ThemeEditor", "tintaro"},
    {"Modules", "Nuvix", "libfoldrin.so"},
};

QString withSlash(const QString& dir) { return dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/'); }

void makePrivateDir(const QString& dir) {
    if (!QDir().mkpath(dir))
        throw NuvixError(QStringLiteral("Cannot create directory \"%1\"").arg(dir));
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

}  // namespace

QString DefaultRootDirectory() {
    return XdgDirs::dataHome() + QStringLiteral("/nuvix");
}

SetupResult SetupRoot(const QString& rootIn, const QString& binDir) {
    SetupResult r;
    r.root = QDir(rootIn).absolutePath();
    r.storeDir = r.root + QStringLiteral("/store");
    makePrivateDir(r.root);
    for (const char* sub : {"store", "work", "shlbox", "srvbox"})
        makePrivateDir(r.root + QLatin1Char('/') + QLatin1String(sub));

    r.storeCreated = MailSchema::CreateOrUpgrade(r.storeDir);

    // One replace of the settings file for all of them.
    RegistryFile::Batch batch;
    TRegistry reg;
    const QString bin = QDir(binDir).absolutePath();
    for (const ProgramEntry& p : kPrograms) {
        reg.OpenKey(*p.subKey ? NuvixSubKey(QLatin1String(p.subKey)) : NuvixKey, true);
        reg.WriteString(QLatin1String(p.value), bin + QLatin1Char('/') + QLatin1String(p.file));
        reg.CloseKey();
    }
    reg.OpenKey(NuvixKey, true);
    reg.WriteString(QStringLiteral("WorkDir"), withSlash(r.root + QStringLiteral("/work")));
    reg.WriteString(QStringLiteral("shlBox"), withSlash(r.root + QStringLiteral("/shlbox")));
    reg.WriteString(QStringLiteral("srvBox"), withSlash(r.root + QStringLiteral("/srvbox")));
    reg.CloseKey();
    reg.OpenKey(NuvixSubKey(QStringLiteral("DB")), true);
    reg.WriteString(QStringLiteral("path"), r.storeDir);
    reg.CloseKey();
    // The Outlook data file (.pst) the importers read: left empty for the user to fill in, and
    // never replaced once set.
    reg.OpenKey(NuvixSubKey(QStringLiteral("Import")), true);
    if (!reg.ValueExists(QStringLiteral("OutlookDataFile")))
        reg.WriteString(QStringLiteral("OutlookDataFile"), QString());
    reg.CloseKey();
    // The editor asks whether to become the default mail client until the user answers otherwise.
    EnsureShowDefOption();
    batch.commit();

    // The desktop entry that lets the desktop start the editor for mailto: links.
    InstallDesktopFiles(bin + QStringLiteral("/quillory"));
    return r;
}

bool RegisterFolderBrowser(const QString& binDir) {
    const QString library = QDir(binDir).absoluteFilePath(QStringLiteral("libfoldrin.so"));
    if (!QFileInfo::exists(library)) {
        QTextStream(stderr) << "The folder browser extension " << library << " is missing." << Qt::endl;
        return false;
    }
    return Shell::RegisterServer(library) == Shell::ResultOk;
}
