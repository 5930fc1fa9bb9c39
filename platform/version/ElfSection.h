#pragma once
// Reads one named section of an ELF file (64-bit, little-endian) without loading or running it.
// Every offset, size and name read from the file is checked against the file's size without
// overflow, so a damaged or hostile file gives an answer, never a crash or a read outside it.
#include <QByteArray>
#include <QString>

namespace ElfSection {

enum class Status {
    Found,       // the section exists; `bytes` holds its content (empty for a section without bytes)
    NoSection,   // a sound ELF file without such a section
    NotElf,      // not a 64-bit little-endian ELF file
    Damaged,     // the headers point outside the file or contradict each other
    Unreadable,  // the file could not be opened or read
};

struct Result {
    Status status = Status::Unreadable;
    QByteArray bytes;
};

// The largest number of section headers and the largest name table read; real files stay far
// below, and a hostile file cannot make the reader allocate more.
inline constexpr quint64 MaxSections = 1u << 16;
inline constexpr quint64 MaxNameTable = 1u << 20;

// The first section called `name`; at most `maxBytes` of its content are read.
Result Read(const QString& path, const QByteArray& name, quint64 maxBytes = 1u << 16);
// The same on a file image in memory.
Result ReadFromImage(const QByteArray& image, const QByteArray& name, quint64 maxBytes = 1u << 16);

}  // namespace ElfSection
