#pragma once
// One .dbx file held read-only in memory (mapped), with bounds-checked little-endian reads.
// Nothing in a store file is trusted: every read says whether its bytes lie inside the file.
#include <QByteArray>
#include <QFile>
#include <QString>

class DbxFile {
public:
    // Opens the file for reading; raises FileError when it cannot be opened or read.
    explicit DbxFile(const QString& path);
    ~DbxFile();
    DbxFile(const DbxFile&) = delete;
    DbxFile& operator=(const DbxFile&) = delete;

    qint64 size() const { return m_size; }
    // True when the `length` bytes from `offset` lie inside the file.
    bool contains(qint64 offset, qint64 length) const {
        return offset >= 0 && length >= 0 && offset <= m_size && length <= m_size - offset;
    }
    // The bytes at `offset`; only after contains() said yes.
    const uchar* at(qint64 offset) const { return m_data + offset; }
    // A 32-bit little-endian word at `offset`; false when it lies (partly) outside the file.
    bool word(qint64 offset, quint32& value) const;

private:
    QFile m_file;
    QByteArray m_copy;  // when the file cannot be mapped (empty files, some file systems)
    const uchar* m_data = nullptr;
    bool m_mapped = false;
    qint64 m_size = 0;
};

// A 32-bit little-endian word from four bytes.
inline quint32 LittleEndian32(const uchar* p) {
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}
