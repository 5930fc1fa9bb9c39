#pragma once
// Starting other programs: with the verb "open" (no wait) or as a command line waited for.
#include <QString>

// Starts `file` with the parameter text split like a shell command line; documents and URLs go
// to the desktop's default handler. Outcome not checked; the caller does not wait.
void RunProgram(const QString& file, const QString& parameters);
// Runs the whole command line and waits for it; its exit code, or -1 when it could not start or
// crashed. Its output is discarded.
int RunAndWait(const QString& commandLine);
// Opens a document or address with the desktop's handler.
void OpenDocument(const QString& urlOrPath);
