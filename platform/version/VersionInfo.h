#pragma once
// The version information our programs and libraries carry: "Key=Value" lines (the names of a
// Windows version resource: CompanyName, FileDescription, FileVersion, ...) in the read-only ELF
// section ".nuvix_version". The text ends at its first NUL.
#include <QList>
#include <QPair>
#include <QString>
#include <optional>

class TVersionInfo {
public:
    static constexpr const char* SectionName = ".nuvix_version";

    // Parses the section's bytes (UTF-8); lines without "=" are skipped, the first of repeated
    // keys counts.
    static TVersionInfo Parse(const QByteArray& sectionBytes);
    // The file's version information; nullopt when it carries none (no such section, not an
    // ELF file, damaged or unreadable).
    static std::optional<TVersionInfo> ReadFromFile(const QString& path);

    // The value of `key` (compared ignoring case, as version queries do); empty when absent.
    QString Value(const QString& key) const;
    const QList<QPair<QString, QString>>& Entries() const { return m_entries; }

private:
    qsizetype IndexOf(const QString& key) const;
    QList<QPair<QString, QString>> m_entries;
};
