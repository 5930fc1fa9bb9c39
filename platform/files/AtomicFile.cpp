#include "AtomicFile.h"

#include "core/NuvixError.h"

#include <QSaveFile>

namespace AtomicFile {

void write(const QString& path, const QByteArray& bytes) {
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        throw FileError(QStringLiteral("Cannot create file \"%1\". %2").arg(path, f.errorString()));
    if (f.write(bytes) != bytes.size() || !f.commit())
        throw FileError(QStringLiteral("Cannot write file \"%1\". %2").arg(path, f.errorString()));
}

}  // namespace AtomicFile
