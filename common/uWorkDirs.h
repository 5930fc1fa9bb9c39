#pragma once
// Per-operation work directories below WorkDir, named by GUIDs, private to the user (0700).
#include <QString>

// A new GUID with braces and upper-case hex: "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
QString NewGuidString();
// WorkDir + new GUID + "/", created; empty when WorkDir names no existing directory.
QString CreateWorkSubdirectory();
// True when `directory` is a GUID-named directory directly below WorkDir, as the two functions
// above make them: only such a directory may be deleted by someone who did not make it.
bool IsWorkSubdirectory(const QString& directory);
// Deletes the directory's content (never following symbolic links) and, when asked, itself.
// Does nothing for an empty or relative path or a missing directory.
void DeleteDirectoryTree(const QString& directory, bool removeItself);

namespace uMailUtils {
// As above, except that a WorkDir that is set but missing is created first.
QString CreateWorkSubdirectory();
void DeleteDirectoryTree(const QString& directory, bool removeItself);
// The editor's path read through the ini-style access; same result as ::GetEditorPath.
QString GetEditorPath();
}  // namespace uMailUtils
