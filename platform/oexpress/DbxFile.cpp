/*
 * Holds one file's bytes for bounds-checked reads, mapped when possible and otherwise copied into
 * m_copy. m_data points at either source, so readers never need to know which was used.
 */
#include "DbxFile.h"

#include "core/NuvixError.h"

DbxFile::DbxFile(const QString& path) : m_file(path) {
    if (!m_file.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, m_file.errorString()));
    m_size = m_file.size();
    // An empty file is never mapped; it goes through readAll, whose empty result matches the size
    // of 0.
    if (m_size > 0)
        m_data = m_file.map(0, m_size);
    m_mapped = m_data != nullptr;
    if (!m_mapped) {
        m_copy = m_file.readAll();
        if (m_copy.size() != m_size)
            throw FileError(QStringLiteral("Cannot read file \"%1\". %2").arg(path, m_file.errorString()));
        m_data = reinterpret_cast<const uchar*>(m_copy.constData());
    }
}

DbxFile::~DbxFile() {
    // Only a mapping is undone here; a copy is freed along with m_copy.
    if (m_mapped)
        m_file.unmap(const_cast<uchar*>(m_data));
}

bool DbxFile::word(qint64 offset, quint32& value) const {
    if (!contains(offset, 4))
        return false;
    value = LittleEndian32(m_data + offset);
    return true;
}
