#pragma once
// What `nuvix-setup` does, as a library so test fixtures make their roots the same way.
#include <QString>

struct SetupResult {
    QString root;      // the root directory
    QString storeDir;  // the store directory (holds mailstore.db)
    bool storeCreated = false;
};

// The root used when none is given: $XDG_DATA_HOME/nuvix (~/.local/share/nuvix).
QString DefaultRootDirectory();

// Creates (harmlessly when run again) the root with store/, work/, shlbox/ and srvbox/, creates
// or upgrades the store, and writes every program path (programs are looked for in `binDir`),
// WorkDir, shlBox, srvBox and DB\path into the settings store, and Import\OutlookDataFile (empty)
// when it is not set yet. Raises NuvixError on failure.
SetupResult SetupRoot(const QString& root, const QString& binDir);

// Registers the folder browser's extension library in `binDir` the way regsvr32 did: loads it and
// runs its DllRegisterServer. False (with a message on standard error) when it is missing or fails.
bool RegisterFolderBrowser(const QString& binDir);
