/*
 * Reads and edits the desktop's own key files to learn and set the default mailto handler and the
 * tray program's autostart entry. Lookups walk the list and directory order built here, and the
 * first hit wins. Edits go through DesktopEntry's ReadFile, SetValue and WriteFile, so a missing
 * file reads as empty and is created, and the other keys of an existing file are kept. Directories
 * are created with makeDir before any write.
 */
#include "uDefaultClient.h"

#include "uDesktopEntry.h"

#include "files/XdgDirs.h"
#include "uRegUtils.h"

#include "core/NuvixError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString kOwnDesktopId = QStringLiteral("nuvix-mail.desktop");
const QString kAutostartName = QStringLiteral("NuvixSrv.desktop");
const QString kEntryGroup = QStringLiteral("Desktop Entry");
const QString kDefaultsGroup = QStringLiteral("Default Applications");
const QString kMailtoKey = QStringLiteral("x-scheme-handler/mailto");

// The lists that can name the default handler, most important first.
QStringList mimeappsLists() {
    // With XDG_CURRENT_DESKTOP=GNOME, each directory gives ".../gnome-mimeapps.list" before
    // ".../mimeapps.list".
    const QStringList desktops = DesktopEntry::CurrentDesktops();
    QStringList lists;
    auto addDir = [&](const QString& dir) {
        for (const QString& d : desktops)
            lists << dir + QLatin1Char('/') + d + QStringLiteral("-mimeapps.list");
        lists << dir + QStringLiteral("/mimeapps.list");
    };
    // Config lists come before the applications directories' lists, and user directories before
    // system ones.
    addDir(XdgDirs::configHome());
    for (const QString& dir : XdgDirs::configDirs())
        addDir(dir);
    addDir(XdgDirs::dataHome() + QStringLiteral("/applications"));
    for (const QString& dir : XdgDirs::dataDirs())
        addDir(dir + QStringLiteral("/applications"));
    return lists;
}

// Our installed mailto desktop file, the user's own copy first; empty when there is none.
QString ownDesktopFile() {
    QStringList dirs{XdgDirs::dataHome()};
    dirs += XdgDirs::dataDirs();
    for (const QString& dir : dirs) {
        const QString path = dir + QStringLiteral("/applications/") + kOwnDesktopId;
        if (QFileInfo(path).isFile())
            return path;
    }
    return {};
}

QString autostartDir() { return XdgDirs::configHome() + QStringLiteral("/autostart"); }

// Every file of the autostart directory named like ours, ignoring case.
QStringList autostartFiles() {
    QStringList out;
    const QDir dir(autostartDir());
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden))
        if (name.compare(kAutostartName, Qt::CaseInsensitive) == 0)
            out << dir.filePath(name);
    return out;
}

bool isSwitchedOff(const QString& text) {
    const auto hidden = DesktopEntry::ReadValue(text, kEntryGroup, QStringLiteral("Hidden"));
    const auto enabled = DesktopEntry::ReadValue(text, kEntryGroup, QStringLiteral("X-GNOME-Autostart-enabled"));
    // Values are trimmed but compared in exact lower case, so Hidden=True does not switch the file
    // off.
    return (hidden && hidden->trimmed() == QLatin1String("true")) ||
           (enabled && enabled->trimmed() == QLatin1String("false"));
}

void makeDir(const QString& dir) {
    // mkpath also succeeds when the directory already exists, so this raises only when it cannot
    // be made.
    if (!QDir().mkpath(dir))
        throw FileError(QStringLiteral("Cannot create directory \"%1\"").arg(dir));
}

}  // namespace

QString GetDefaultMailClientName() {
    for (const QString& list : mimeappsLists()) {
        // A list that is missing or unreadable reads as empty and gives nullopt, so the search
        // moves on.
        const auto entry = DesktopEntry::ReadValue(DesktopEntry::ReadFile(list), kDefaultsGroup, kMailtoKey);
        if (!entry)
            continue;
        // For "a.desktop;b.desktop;" the first item is "a.desktop"; an entry starting with ";"
        // gives an empty item, and the next list is tried.
        const QString first = entry->section(QLatin1Char(';'), 0, 0).trimmed();
        if (!first.isEmpty())
            return first;
    }
    return {};
}

// The id is fixed; the file's presence in a data directory only decides whether it is reported.
QString GetOwnClientName() { return ownDesktopFile().isEmpty() ? QString() : kOwnDesktopId; }

QString GetOwnMailtoCommand() {
    const QString path = ownDesktopFile();
    if (path.isEmpty())
        return {};
    return DesktopEntry::ReadValue(DesktopEntry::ReadFile(path), kEntryGroup, QStringLiteral("Exec")).value_or(QString());
}

bool IsDefaultMailClient() {
    const QString own = GetOwnClientName();
    // toUpper on both sides makes the match case-blind; an empty default never matches a non-empty
    // own id.
    return !own.isEmpty() && own.toUpper() == GetDefaultMailClientName().toUpper();
}

void MakeDefaultMailClient() {
    const QString own = GetOwnClientName();
    if (own.isEmpty())
        return;
    const QString dir = XdgDirs::configHome();
    makeDir(dir);
    const QString path = dir + QStringLiteral("/mimeapps.list");
    const QString text = DesktopEntry::ReadFile(path);
    // The whole mailto value becomes our id and ";", so other handlers named in that entry of this
    // file are no longer listed.
    DesktopEntry::WriteFile(path, DesktopEntry::SetValue(text, kDefaultsGroup, kMailtoKey, own + QLatin1Char(';')));
}

bool IsServerAutostart() {
    for (const QString& file : autostartFiles())
        if (!isSwitchedOff(DesktopEntry::ReadFile(file)))
            return true;
    return false;
}

void SetServerAutostart(bool on) {
    if (!on) {
        // Removal stops at the first file that cannot be deleted; the files before it are already
        // gone.
        for (const QString& file : autostartFiles())
            if (!QFile::remove(file))
                throw FileError(QStringLiteral("Cannot delete file \"%1\"").arg(file));
        return;
    }
    const QString server = GetServerPath();
    if (server.isEmpty())
        return;
    makeDir(autostartDir());
    const QStringList existing = autostartFiles();
    // An existing file (the first match) is reused so its other keys survive; otherwise
    // NuvixSrv.desktop is created.
    const QString path = existing.isEmpty() ? autostartDir() + QLatin1Char('/') + kAutostartName : existing.first();
    QString text = DesktopEntry::ReadFile(path);
    text = DesktopEntry::SetValue(text, kEntryGroup, QStringLiteral("Type"), QStringLiteral("Application"));
    text = DesktopEntry::SetValue(text, kEntryGroup, QStringLiteral("Name"), QStringLiteral("Nuvix mail service"));
    text = DesktopEntry::SetValue(text, kEntryGroup, QStringLiteral("Exec"), DesktopEntry::QuoteExecArgument(server));
    // Both switches are set so that isSwitchedOff, and with it IsServerAutostart, reports this
    // file as on.
    text = DesktopEntry::SetValue(text, kEntryGroup, QStringLiteral("Hidden"), QStringLiteral("false"));
    text = DesktopEntry::SetValue(text, kEntryGroup, QStringLiteral("X-GNOME-Autostart-enabled"), QStringLiteral("true"));
    DesktopEntry::WriteFile(path, text);
}

void InstallDesktopFiles(const QString& editorPath) {
    const QString dir = XdgDirs::dataHome() + QStringLiteral("/applications");
    makeDir(dir);
    const QString path = dir + QLatin1Char('/') + kOwnDesktopId;
    // Starting from the current text keeps keys added by others, so a second run only rewrites
    // these eight keys.
    QString text = DesktopEntry::ReadFile(path);
    // The path in Exec is quoted with its "%" doubled, while the appended " %u" stays a field code
    // for the mailto URL.
    const std::pair<const char*, QString> values[] = {
        {"Type", QStringLiteral("Application")},
        {"Name", QStringLiteral("Nuvix Mail")},
        {"Comment", QStringLiteral("Write an e-mail message")},
        {"Exec", DesktopEntry::QuoteExecArgument(editorPath) + QStringLiteral(" %u")},
        {"MimeType", QStringLiteral("x-scheme-handler/mailto;")},
        {"Categories", QStringLiteral("Network;Email;")},
        {"Terminal", QStringLiteral("false")},
        {"NoDisplay", QStringLiteral("true")},
    };
    for (const auto& [key, value] : values)
        text = DesktopEntry::SetValue(text, kEntryGroup, QLatin1String(key), value);
    DesktopEntry::WriteFile(path, text);
}
