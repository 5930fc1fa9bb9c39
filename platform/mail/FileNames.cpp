/*
 * Turns file names that messages carry into names usable on disk. cutAtSeparators and
 * withoutDirectionTurns shape every shown name, and safeBaseName builds on them to drop control
 * characters, leading dots and excess length. numberedName and stemAndExtension supply the "name
 * (n)" candidates that saveNewFile tries in order until one is written. uniqueName follows its own
 * "_n" scheme, with an optional list of names already handed out.
 */
#include "FileNames.h"

#include "MailError.h"

#include "core/NuvixError.h"
#include "files/AtomicFile.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>

namespace MailFileNames {

namespace {

// Splits "name.ext" into stem and extension (with its dot); compound ".tar.*" extensions stay whole.
std::pair<QString, QString> stemAndExtension(const QString& name) {
    const QFileInfo fi(name);
    QString ext = fi.suffix();
    const QString complete = fi.completeSuffix();
    // Only a two-part suffix starting with "tar." is joined: "a.tar.gz" gives ".tar.gz", while
    // "x.y.tar.gz" (complete suffix "y.tar.gz") keeps ".gz".
    if (complete.startsWith(QLatin1String("tar."), Qt::CaseInsensitive) && complete.count(u'.') == 1)
        ext = complete;
    // A name without a suffix, such as "README", comes back whole with an empty extension.
    if (ext.isEmpty() || ext.size() >= name.size())
        return {name, QString()};
    return {name.left(name.size() - ext.size() - 1), QLatin1Char('.') + ext};
}

// The embeddings, overrides and isolates of bidirectional text (U+202A-U+202E, U+2066-U+2069).
bool turnsDirection(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
}

}  // namespace

QString withoutDirectionTurns(const QString& name) {
    QString shown = name;
    shown.removeIf(turnsDirection);
    return shown;
}

QString cutAtSeparators(const QString& name) {
    // Taking the later of the two positions handles mixed separators: "C:\dir/sub\f.pdf" is cut
    // after the last backslash, leaving "f.pdf". When both searches give -1 there is no separator
    // and the whole name is kept.
    const qsizetype cut = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    return withoutDirectionTurns(cut < 0 ? name : name.mid(cut + 1));
}

QString attachedName(const QString& name) {
    const QString attached = cutAtSeparators(name).trimmed();
    if (attached.isEmpty())
        throw MailError(QStringLiteral("An attachment needs a file name"));
    return attached;
}

QString namelessAttachmentName(const QString& mimeType) {
    const QString suffix = QMimeDatabase().mimeTypeForName(mimeType.trimmed()).preferredSuffix();
    return QStringLiteral("attachment") + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
}

QString safeBaseName(const QString& name, const QString& fallback) {
    QString out;
    out.reserve(name.size());
    for (QChar c : cutAtSeparators(name)) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            continue;
        out.append(c);
    }
    // Leading dots would hide the file (".bashrc") or name the directory itself ("..").
    for (;;) {
        out = out.trimmed();
        qsizetype dots = 0;
        while (dots < out.size() && out.at(dots) == QLatin1Char('.'))
            ++dots;
        if (dots == 0)
            break;
        out.remove(0, dots);
    }
    if (out.isEmpty())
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

QString numberedName(const QString& name, int n) {
    if (n <= 1)
        return name;
    const auto [stem, ext] = stemAndExtension(name);
    return stem + QStringLiteral(" (%1)").arg(n) + ext;
}

QString saveNewFile(const QString& directory, const QString& nameFromMessage, const QByteArray& bytes) {
    if (directory.isEmpty() || !QFileInfo(directory).isDir())
        throw FileError(QStringLiteral("Cannot save \"%1\" into \"%2\": no such directory").arg(nameFromMessage, directory));
    const QDir dir(directory);
    const QString name = safeBaseName(nameFromMessage);
    // Enough for any directory a person keeps; the bound only ends a loop on a broken file system.
    for (int n = 1; n <= 100000; ++n) {
        // n = 1 tries the safe name itself, and later rounds try "name (2)", "name (3)" and so on.
        // The first path that writeNew accepts is returned.
        const QString path = dir.filePath(numberedName(name, n));
        if (AtomicFile::writeNew(path, bytes))
            return path;
    }
    throw FileError(QStringLiteral("Cannot save \"%1\" into \"%2\": every name is taken").arg(name, directory));
}

QString uniqueName(const QString& dir, const QString& name, QStringList* taken) {
    const QDir d(dir);
    auto used = [&](const QString& candidate) {
        return (taken && taken->contains(candidate, Qt::CaseInsensitive)) || QFileInfo::exists(d.filePath(candidate));
    };
    QString result = name;
    // The complete suffix is used here, unlike numberedName: "report.v2.pdf" becomes
    // "report_2.v2.pdf". Names in `taken` match ignoring case, while existing files are checked
    // through the file system.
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
    // The result is recorded even when unchanged, so a later call with the same name moves on to
    // "_2".
    if (taken)
        taken->append(result);
    return result;
}

}  // namespace MailFileNames
