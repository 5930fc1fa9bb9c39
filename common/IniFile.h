#pragma once
// A read-only INI file with the Windows profile rules: section and key names ignore letter case,
// the first occurrence of a section or key wins, ";" starts a comment line, lines without "="
// are ignored, a value is the rest of the line, trimmed, with one pair of outer quotes removed.
// The text is UTF-8 (a BOM is skipped), or Windows-1252 when it is not valid UTF-8.
// (QSettings cannot serve: it cuts values at ";" and ",".)
#include <QHash>
#include <QString>

class TIniFile {
public:
    // Reads the whole file; a file that cannot be read gives an empty INI file.
    explicit TIniFile(const QString& fileName);
    static TIniFile FromBytes(const QByteArray& bytes);

    const QString& FileName() const { return m_fileName; }
    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& key) const;
    QString ReadString(const QString& section, const QString& key, const QString& defaultValue) const;

private:
    TIniFile() = default;
    void Parse(const QByteArray& bytes);

    QString m_fileName;
    // Upper-cased section name -> upper-cased key -> value.
    QHash<QString, QHash<QString, QString>> m_sections;
};
