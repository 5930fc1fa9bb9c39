/*
 * Turns the bytes of an INI file into a two-level hash keyed by upper-cased section and key names,
 * then answers lookups from that hash. The constructor and FromBytes both feed Parse, which
 * decodes the text once, walks it line by line and fills m_sections. The lookup methods only read
 * the hash, trimming and upper-casing the names they get so they meet the stored form.
 */
#include "IniFile.h"

#include "core/CaseMap.h"

#include <QFile>
#include <QStringDecoder>

namespace {

QString DecodeText(QByteArray bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    // Stateless decoding takes the whole buffer in one call, so any invalid or cut-off sequence
    // sets hasError and sends the text to the fallback.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    QStringDecoder cp1252("windows-1252");
    return cp1252.isValid() ? QString(cp1252.decode(bytes)) : QString::fromLatin1(bytes);
}

QString Unquote(const QString& value) {
    if (value.size() >= 2) {
        const QChar first = value.front();
        // Only a matching pair is removed: 'a' gives a, while "a' and a lone quote stay as they
        // are.
        if ((first == u'"' || first == u'\'') && value.back() == first)
            return value.mid(1, value.size() - 2);
    }
    return value;
}

}  // namespace

// The name is kept even when the file cannot be opened; m_sections then stays empty and every
// lookup gives its default.
TIniFile::TIniFile(const QString& fileName) : m_fileName(fileName) {
    QFile file(fileName);
    if (file.open(QIODevice::ReadOnly))
        Parse(file.readAll());
}

TIniFile TIniFile::FromBytes(const QByteArray& bytes) {
    TIniFile ini;
    ini.Parse(bytes);
    return ini;
}

void TIniFile::Parse(const QByteArray& bytes) {
    const QString text = DecodeText(bytes);
    QHash<QString, QString>* current = nullptr;
    bool currentIsFirst = false;  // a repeated section adds nothing: the first one wins
    for (QStringView line : QStringView(text).split(u'\n')) {
        line = line.trimmed();  // also drops the CR of CR LF
        if (line.isEmpty() || line.front() == u';')
            continue;
        if (line.front() == u'[') {
            const qsizetype close = line.indexOf(u']');
            // Without a closing bracket the rest of the line is the name, so "[ Mail " and "[ Mail
            // ] x" both give MAIL.
            const QString name = CaseMap::upper(line.mid(1, close < 0 ? -1 : close - 1).trimmed().toString());
            currentIsFirst = !m_sections.contains(name);
            current = &m_sections[name];
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        // Pairs before any section header are dropped, and the key ends at the first "=", so
        // "a=b=c" stores key A with value "b=c".
        if (!current || !currentIsFirst || eq < 0)
            continue;
        const QString key = CaseMap::upper(line.left(eq).trimmed().toString());
        if (!current->contains(key))
            current->insert(key, Unquote(line.mid(eq + 1).trimmed().toString()));
    }
}

bool TIniFile::SectionExists(const QString& section) const {
    return m_sections.contains(CaseMap::upper(section.trimmed()));
}

bool TIniFile::ValueExists(const QString& section, const QString& key) const {
    const auto it = m_sections.constFind(CaseMap::upper(section.trimmed()));
    return it != m_sections.constEnd() && it->contains(CaseMap::upper(key.trimmed()));
}

QString TIniFile::ReadString(const QString& section, const QString& key, const QString& defaultValue) const {
    const auto it = m_sections.constFind(CaseMap::upper(section.trimmed()));
    if (it == m_sections.constEnd())
        return defaultValue;
    const auto value = it->constFind(CaseMap::upper(key.trimmed()));
    return value == it->constEnd() ? defaultValue : *value;
}
