/*
 * Reads "Key=Value" version text out of an ELF section and looks keys up in it. Parse keeps only
 * the text before the first NUL, decodes it as UTF-8, splits it into lines and keeps the first
 * entry of each key, with keys compared ignoring case. ReadFromFile gets the section through
 * ElfSection::Read and parses it only when the section was found.
 */
#include "VersionInfo.h"

#include "ElfSection.h"

TVersionInfo TVersionInfo::Parse(const QByteArray& sectionBytes) {
    TVersionInfo info;
    // With no NUL, indexOf gives -1 and all bytes count as text.
    const qsizetype end = sectionBytes.indexOf('\0');
    const QString text = QString::fromUtf8(end < 0 ? sectionBytes : sectionBytes.left(end));
    for (QStringView line : QStringView(text).split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        const qsizetype eq = line.indexOf(u'=');
        // eq <= 0 skips lines without "=" and lines with an empty key, such as "=x".
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).toString();
        // Because IndexOf ignores case, "fileversion=2" after "FileVersion=1" is dropped.
        if (info.IndexOf(key) < 0)
            info.m_entries.append({key, line.mid(eq + 1).toString()});
    }
    return info;
}

std::optional<TVersionInfo> TVersionInfo::ReadFromFile(const QString& path) {
    const ElfSection::Result section = ElfSection::Read(path, QByteArray(SectionName));
    // A found section may be empty; it still yields an empty info rather than nullopt.
    if (section.status != ElfSection::Status::Found)
        return std::nullopt;
    return Parse(section.bytes);
}

qsizetype TVersionInfo::IndexOf(const QString& key) const {
    for (qsizetype i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].first.compare(key, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString TVersionInfo::Value(const QString& key) const {
    const qsizetype i = IndexOf(key);
    return i < 0 ? QString() : m_entries[i].second;
}
