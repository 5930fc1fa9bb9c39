#pragma once
// Whole-file writes that never leave a half-written file: the bytes go to a temporary file in the
// same directory, which then takes the target's name by rename. Failures raise FileError and leave
// the old file as it was.
#include <QByteArray>
#include <QString>

namespace AtomicFile {
// Creates or replaces `path`.
void write(const QString& path, const QByteArray& bytes);
// Creates `path` only when no file of that name exists: false (and nothing written) when one
// does, also when it appears while the bytes are written.
bool writeNew(const QString& path, const QByteArray& bytes);
}  // namespace AtomicFile
