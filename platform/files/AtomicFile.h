#pragma once
// Whole-file writes that never leave a half-written file: the bytes go to a temporary file in the
// same directory, which then replaces the target by rename. Failures raise FileError and leave
// the old file as it was.
#include <QByteArray>
#include <QString>

namespace AtomicFile {
void write(const QString& path, const QByteArray& bytes);
}
