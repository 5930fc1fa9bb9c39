/*
 * Reads and writes the programs' shared registry settings through TRegistry and TRegIniFile. Most
 * getters open a key without creating it and fall back to the empty text, -1 or a default. Most
 * setters create the key they write to. Program paths and notification directories are checked
 * against the file system, and the one-shot flags are reset through RegistryExchangeInteger.
 * First-run work chains the OfficeParams commands and the help page through a TCommandSequence,
 * and a stack-driven walk searches a whole hive for keys by upper-cased name.
 */
#include "uRegUtils.h"

#include "StrMan.h"
#include "core/NuvixError.h"
#include "settings/Registry.h"
#include "uProcessUtils.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString mvKey() { return NuvixSubKey(QStringLiteral("MV")); }

// A string value of a key opened without creating it; empty when key or value is missing.
QString readExisting(const QString& key, const QString& name) {
    TRegistry reg;
    // The key is opened without creating it, so a plain read never adds keys.
    if (!reg.OpenKey(key, false) || !reg.ValueExists(name))
        return QString();
    return reg.ReadString(name);
}

QString existingFileOrEmpty(const QString& path) {
    // A directory or a missing file both give the empty text.
    return !path.isEmpty() && QFileInfo(path).isFile() ? path : QString();
}

QString programPath(const QString& key, const QString& name) { return existingFileOrEmpty(readExisting(key, name)); }

// The ini-style read of a directory value under the Nuvix key, creating the key when missing.
QString iniDirectory(const QString& name) {
    const TRegIniFile ini(NuvixKey);
    return ini.ReadString(QString(), name, QString());
}

QString notifyDir(const QString& name) {
    const QString dir = iniDirectory(name);
    // A value that names no existing directory gives the empty text, so the writers skip it.
    // "C:/Box" becomes "C:/Box/".
    if (dir.isEmpty() || !QFileInfo(dir).isDir())
        return QString();
    return dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/');
}

bool takeFlag(const QString& name) {
    TRegistry reg;
    // When the key is missing, the flag is false and nothing is created.
    if (!reg.OpenKey(NuvixKey, false))
        return false;
    return RegistryExchangeInteger(RegRoot::CurrentUser, NuvixKey, name, 1, 0);
}

// For example, folder 7 gives the key NuvixKey\MV\MV7.
QString sortKey(int folderId) { return mvKey() + QStringLiteral("\\MV") + QString::number(folderId); }

}  // namespace

QString NuvixSubKey(const QString& subKey) { return NuvixKey + QLatin1Char('\\') + subKey; }

// Unlike the other program paths, this one is not checked against the file system.
QString GetServerPath() { return readExisting(NuvixKey, QStringLiteral("NuvixSrv")); }
QString GetEditorPath() { return programPath(NuvixKey, QStringLiteral("Editor")); }
QString GetFilterAppPath() { return programPath(NuvixKey, QStringLiteral("FilterApp")); }
QString GetShellExtensionPath() { return programPath(NuvixSubKey(QStringLiteral("Modules")), QStringLiteral("Nuvix")); }
QString GetImpContPath() { return programPath(NuvixKey, QStringLiteral("ImpCont")); }
QString GetImpMailPath() { return programPath(NuvixKey, QStringLiteral("ImpMail")); }
QString GetSearchAppPath() { return programPath(NuvixKey, QStringLiteral("Search")); }
QString GetMapiDllPath() { return programPath(NuvixKey, QStringLiteral("MapiDLL")); }
QString GetThemeEditorPath() { return programPath(NuvixKey, QStringLiteral("ThemeEditor")); }

QString GetShellNotifyDir() { return notifyDir(QStringLiteral("shlBox")); }
QString GetServerNotifyDir() { return notifyDir(QStringLiteral("srvBox")); }

bool TakeFirstRun() { return takeFlag(QStringLiteral("FirstRun")); }
bool TakeStartOnlineHelp() { return takeFlag(QStringLiteral("StartOnlineHelp")); }
QString GetOnlineHelpUrl() { return readExisting(NuvixKey, QStringLiteral("OnlineHelpURL")); }

TCommandSequence* RunOfficeParams(QObject* parent) {
    TRegistry reg;
    // The key is created when missing, so an empty key gives an empty sequence that only emits
    // Finished.
    reg.OpenKey(NuvixSubKey(QStringLiteral("OfficeParams")), true);
    QStringList commands;
    // A value of another type raises, as any registry read of the wrong type does.
    for (const QString& name : reg.GetValueNames())
        commands << reg.ReadString(name);
    return TCommandSequence::Start(commands, parent);
}

TCommandSequence* RunFirstRunSequence(QObject* parent) {
    // Both flags are taken on every call, even when the first one is not set.
    TCommandSequence* sequence = TakeFirstRun() ? RunOfficeParams(parent) : nullptr;
    const QString helpUrl = TakeStartOnlineHelp() ? GetOnlineHelpUrl() : QString();
    if (helpUrl.isEmpty())
        return sequence;
    if (!sequence)
        sequence = TCommandSequence::Start({}, parent);
    // The help page opens once the commands have ended, as it did when they were waited for.
    QObject::connect(sequence, &TCommandSequence::Finished, sequence, [helpUrl] { OpenDocument(helpUrl); });
    return sequence;
}

int GetShowDefOption() {
    TRegistry reg;
    // The result of the open is ignored.
    reg.OpenKey(NuvixKey, false);  // a missing key fails the read below
    return reg.ReadInteger(QStringLiteral("ShowDefOption"));
}

void SetShowDefOption(int value) {
    TRegistry reg;
    if (!reg.OpenKey(NuvixKey, false))
        throw RegistryError(QStringLiteral("The settings key %1 is missing").arg(NuvixKey));
    reg.WriteInteger(QStringLiteral("ShowDefOption"), value);
}

void EnsureShowDefOption() {
    TRegistry reg;
    reg.OpenKey(NuvixKey, true);
    // An existing value of any kind is kept as it is.
    if (!reg.ValueExists(QStringLiteral("ShowDefOption")))
        reg.WriteInteger(QStringLiteral("ShowDefOption"), 1);
}

bool GetAskForAutostart() {
    TRegistry reg;
    if (!reg.OpenKey(NuvixKey, false) || !reg.ValueExists(QStringLiteral("AskForAutostart")))
        return true;
    try {
        return reg.ReadInteger(QStringLiteral("AskForAutostart")) != 0;
    } catch (const RegistryError&) {
        return true;
    }
}

void SetAskForAutostart(bool ask) {
    TRegistry reg;
    reg.OpenKey(NuvixKey, true);
    reg.WriteInteger(QStringLiteral("AskForAutostart"), ask ? 1 : 0);
}

void SaveColumnsOrder(const QString& order) {
    TRegistry reg;
    reg.OpenKey(mvKey(), true);
    reg.WriteString(QStringLiteral("ColumnsOrder"), order);
}

QString LoadColumnsOrder() { return readExisting(mvKey(), QStringLiteral("ColumnsOrder")); }

void SaveSortSettings(int folderId, int column, quint8 direction) {
    TRegistry reg;
    reg.OpenKey(sortKey(folderId), true);
    reg.WriteInteger(QStringLiteral("SortColumn"), column);
    reg.WriteInteger(QStringLiteral("SortOrder"), direction);
}

void LoadSortSettings(int folderId, int& column, quint8& direction) {
    // Column is set before anything else. Direction is left untouched when the key is missing, so
    // the caller's own value stands.
    column = -1;
    TRegistry reg;
    if (!reg.OpenKey(sortKey(folderId), false))
        return;
    try {
        column = reg.ReadInteger(QStringLiteral("SortColumn"));
        direction = quint8(reg.ReadInteger(QStringLiteral("SortOrder")));  // read back as one byte
    } catch (const RegistryError&) {
        // If the column reads but the order does not, the column goes back to -1, so the caller
        // never gets half a setting.
        column = -1;
    }
}

namespace {

void writeListHeight(const QString& name, int height) {
    TRegistry reg;
    reg.OpenKey(mvKey(), true);
    reg.WriteInteger(name, height);
}

int readListHeight(const QString& name) {
    TRegistry reg;
    if (!reg.OpenKey(mvKey(), false) || !reg.ValueExists(name))
        return -1;
    // A value that exists but is not an integer is not caught here, unlike in the sort settings.
    return reg.ReadInteger(name);
}

}  // namespace

void SaveMailViewHeight(int height) { writeListHeight(QStringLiteral("MV_HEIGHT"), height); }
int LoadMailViewHeight() { return readListHeight(QStringLiteral("MV_HEIGHT")); }
void SaveSearchResultHeight(int height) { writeListHeight(QStringLiteral("SearchResultHeight"), height); }
int LoadSearchResultHeight() { return readListHeight(QStringLiteral("SearchResultHeight")); }

QString GetLanguagePathSetting() {
    const TRegIniFile ini(NuvixSubKey(QStringLiteral("Lang")));
    return ini.ReadString(QString(), QStringLiteral("path"), QString());
}

QString GetLanguageCodeSetting() {
    const TRegIniFile ini(NuvixSubKey(QStringLiteral("Lang")));
    return ini.ReadString(QString(), QStringLiteral("langcode"), QString());
}

QStringList FindRegistryKeyValues(RegRoot root, const QString& upperName) {
    QStringList found;
    TRegistry reg(root);
    // A walk in the order a recursive one takes: each subkey is matched, or searched below
    // before its next sibling is looked at. Each key path is taken from the root.
    struct Frame {
        // The key's path from the root, ending in a backslash, or empty for the root itself.
        QString path;
        QStringList names;
        qsizetype next = 0;
    };
    auto open = [&reg](const QString& path) {
        Frame f{path, {}, 0};
        // The leading backslash makes the path start at the root. The key is closed right after
        // listing, so reg is free for the next open. A key that cannot be opened has no names and
        // is popped on the next pass.
        if (reg.OpenKeyReadOnly(QStringLiteral("\\") + path)) {
            f.names = reg.GetKeyNames();
            reg.CloseKey();
        }
        return f;
    };
    std::vector<Frame> stack{open(QString())};
    while (!stack.empty()) {
        // This reference points into the vector, which push_back may move.
        Frame& f = stack.back();
        if (f.next >= f.names.size()) {
            stack.pop_back();
            continue;
        }
        const QString name = f.names.at(f.next++);
        // For example, "" and "Software" give "Software\", and its child "Classes" gives
        // "Software\Classes\".
        const QString sub = f.path + name + u'\\';
        QString upper = name;
        StringManager.UpperCaseText(upper);
        // A matching key's own subkeys are never searched.
        if (upper != upperName) {
            stack.push_back(open(sub));  // `f` is not used after this
        } else if (reg.OpenKeyReadOnly(QStringLiteral("\\") + sub)) {
            // The empty name reads the key's default value.
            found << reg.ReadString(QString());
            reg.CloseKey();
        }
    }
    return found;
}
