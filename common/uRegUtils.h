#pragma once
// The settings the programs share under \Software\Morvane\Nuvix: where the other programs are,
// the shared directories, the one-shot flags and the mail list's view state.
#include "settings/RegistryTree.h"

#include <QString>
#include <QStringList>

// The key under which the programs keep their settings, and a key below it ("DB", "MV\\MV7").
inline const QString NuvixKey = QStringLiteral("\\Software\\Morvane\\Nuvix");
QString NuvixSubKey(const QString& subKey);

class QObject;
class TCommandSequence;

// Program paths: empty when the value is missing or, except for the tray program, when no file
// of that path exists.
QString GetServerPath();
QString GetEditorPath();
QString GetFilterAppPath();
QString GetShellExtensionPath();
QString GetImpContPath();
QString GetImpMailPath();
QString GetSearchAppPath();
QString GetMapiDllPath();
QString GetThemeEditorPath();

// The notification directories with one "/" appended; empty when the value names no directory.
QString GetShellNotifyDir();
QString GetServerNotifyDir();

// One-shot flags: true exactly once after the value was set to 1 (taken under the settings lock).
bool TakeFirstRun();
bool TakeStartOnlineHelp();
QString GetOnlineHelpUrl();
// Starts every OfficeParams command in turn, each after the previous one ended, without blocking
// the event loop (TCommandSequence).
TCommandSequence* RunOfficeParams(QObject* parent = nullptr);
// The first-run sequence of the tray program and the folder browser: the OfficeParams commands
// when FirstRun is set, then the help page when StartOnlineHelp is set (each flag taken once).
// Returns at once; the sequence (nullptr when there is nothing to do) emits Finished at its end.
TCommandSequence* RunFirstRunSequence(QObject* parent = nullptr);

// Whether the editor asks to become the default mail client (nonzero = ask). The value must
// exist: reading a missing key or value, or one that is not an integer, raises RegistryError, and
// so does writing when the key is missing. The set-up makes it (1) where it is missing.
int GetShowDefOption();
void SetShowDefOption(int value);
void EnsureShowDefOption();

// Whether the tray program asks at start-up to start when the user logs in: true until the
// question was answered No (value AskForAutostart 0), so a No is asked only once. A value that is
// missing or not a number counts as "ask".
bool GetAskForAutostart();
void SetAskForAutostart(bool ask);

// Mail list view state.
void SaveColumnsOrder(const QString& order);
QString LoadColumnsOrder();
void SaveSortSettings(int folderId, int column, quint8 direction);
// column is -1 when the folder has no key or a value cannot be read.
void LoadSortSettings(int folderId, int& column, quint8& direction);
void SaveMailViewHeight(int height);
int LoadMailViewHeight();  // -1 when unset
// The height of the search window's result part, as the user last left its splitter.
void SaveSearchResultHeight(int height);
int LoadSearchResultHeight();  // -1 when unset

// The language file settings (Software\Morvane\Nuvix\Lang\ path and langcode).
QString GetLanguagePathSetting();
QString GetLanguageCodeSetting();

// The default values of every key below `root` (the whole hive) whose name, upper-cased, equals
// `upperName`, in the order the keys are reached; such a key is not searched below. A key without
// a default value gives the empty text; a default value that is not text raises RegistryError.
QStringList FindRegistryKeyValues(RegRoot root, const QString& upperName);
