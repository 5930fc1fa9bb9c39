#include "FileNames.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace MailFileNames {

QString cutAtSeparators(const QString& name) {
    const qsizetype cut = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    return cut < 0 ? name : name.mid(cut + 1);
}

QString safeBaseName(const QString& name, const QString& fallback) {
    QString out;
    out.reserve(name.size());
    for (QChar c : cutAtSeparators(name)) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            continue;
        out.append(c);
    }
    out = out.trimmed();
    // Names made only of dots would climb out of (or stay in) the directory itself.
    bool onlyDots = true;
    for (QChar c : out)
        onlyDots = onlyDots && c == QLatin1Char('.');
    if (out.isEmpty() || onlyDots)
        return fallback;
    // Keep names within what file systems take (255 bytes), keeping the extension.
    while (out.toUtf8().size() > 200) {
        const QString ext = QFileInfo(out).suffix().left(16);
        QString stem = out.left(out.size() - (ext.isEmpty() ? 0 : ext.size() + 1));
        stem.chop(std::max<qsizetype>(1, stem.size() / 8));
        out = ext.isEmpty() ? stem : stem + QLatin1Char('.') + ext;
    }
    return out;
}

QString uniqueName(const QString& dir, const QString& name, QStringList* taken) {
    const QDir d(dir);
    auto used = [&](const QString& candidate) {
        return (taken && taken->contains(candidate, Qt::CaseInsensitive)) || QFileInfo::exists(d.filePath(candidate));
    };
    QString result = name;
    if (used(result)) {
        const QFileInfo fi(name);
        const QString ext = fi.completeSuffix();
        const QString stem = ext.isEmpty() ? name : name.left(name.size() - ext.size() - 1);
        for (int n = 2;; ++n) {
            result = stem + QStringLiteral("_%1").arg(n) + (ext.isEmpty() ? QString() : QLatin1Char('.') + ext);
            if (!used(result))
                break;
        }
    }
    if (taken)
        taken->append(result);
    return result;
}

}  // namespace MailFileNames
