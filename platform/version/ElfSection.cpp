/*
 * Finds a named section in a 64-bit little-endian ELF file or in-memory image and returns its
 * bytes, cut to maxBytes. Read and ReadFromImage each wrap their bytes in a Source, a size plus a
 * range reader, and ReadSection does all the parsing through it. It reads the ELF header, then
 * section 0 for extended counts, the whole header table and the section name table, then searches
 * the headers by name. Each range is checked with Inside against the size before it is read. A
 * section count over MaxSections or a name table over MaxNameTable counts as damaged.
 */
#include "ElfSection.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <elf.h>
#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>

namespace ElfSection {

namespace {

// The file as a size and a reader of byte ranges already checked against that size.
struct Source {
    quint64 size = 0;
    std::function<std::optional<QByteArray>(quint64 offset, quint64 length)> read;
};

// True when [offset, offset + length) lies inside a file of `size` bytes (no overflow).
bool Inside(quint64 offset, quint64 length, quint64 size) { return offset <= size && length <= size - offset; }

// A little-endian field of a header read before; the caller read enough bytes for it.
template <typename T>
T Field(const QByteArray& bytes, size_t offset) {
    // A field that would run past the bytes read stays zero instead of reading outside them.
    T raw{};
    if (offset + sizeof(T) <= size_t(bytes.size()))
        std::memcpy(&raw, bytes.constData() + offset, sizeof(T));
    return qFromLittleEndian(raw);
}

// The few Elf64_Shdr fields the search needs, widened for the 32-bit ones.
struct SectionHeader {
    quint32 name;
    quint32 type;
    quint64 offset;
    quint64 size;
    quint32 link;
};

// Headers are 64 bytes each, so index 2 reads bytes 128 to 191 of the table.
SectionHeader HeaderAt(const QByteArray& table, quint64 index) {
    const size_t base = size_t(index * sizeof(Elf64_Shdr));
    return {Field<quint32>(table, base + offsetof(Elf64_Shdr, sh_name)),
            Field<quint32>(table, base + offsetof(Elf64_Shdr, sh_type)),
            Field<quint64>(table, base + offsetof(Elf64_Shdr, sh_offset)),
            Field<quint64>(table, base + offsetof(Elf64_Shdr, sh_size)),
            Field<quint32>(table, base + offsetof(Elf64_Shdr, sh_link))};
}

// A failure carries no bytes.
Result Fail(Status status) { return {status, {}}; }

Result ReadSection(const Source& src, const QByteArray& name, quint64 maxBytes) {
    if (src.size < sizeof(Elf64_Ehdr))
        return Fail(Status::NotElf);
    const std::optional<QByteArray> ehdr = src.read(0, sizeof(Elf64_Ehdr));
    if (!ehdr)
        return Fail(Status::Unreadable);
    const auto* ident = reinterpret_cast<const unsigned char*>(ehdr->constData());
    if (ident[EI_MAG0] != ELFMAG0 || ident[EI_MAG1] != ELFMAG1 || ident[EI_MAG2] != ELFMAG2 ||
        ident[EI_MAG3] != ELFMAG3 || ident[EI_CLASS] != ELFCLASS64 || ident[EI_DATA] != ELFDATA2LSB)
        return Fail(Status::NotElf);
    // HeaderAt steps by sizeof(Elf64_Shdr), so any other entry size would misread every header.
    if (Field<quint16>(*ehdr, offsetof(Elf64_Ehdr, e_shentsize)) != sizeof(Elf64_Shdr))
        return Fail(Status::NotElf);

    const quint64 tableOffset = Field<quint64>(*ehdr, offsetof(Elf64_Ehdr, e_shoff));
    if (tableOffset == 0)
        return Fail(Status::NoSection);  // no section header table at all
    // Section 0 is read next, so at least one header must fit.
    if (!Inside(tableOffset, sizeof(Elf64_Shdr), src.size))
        return Fail(Status::Damaged);

    // With many sections the count and the name table's index move into section 0.
    const std::optional<QByteArray> first = src.read(tableOffset, sizeof(Elf64_Shdr));
    if (!first)
        return Fail(Status::Unreadable);
    const SectionHeader zero = HeaderAt(*first, 0);
    quint64 count = Field<quint16>(*ehdr, offsetof(Elf64_Ehdr, e_shnum));
    // An e_shnum of zero means the real count sits in section 0's size field.
    if (count == 0)
        count = zero.size;
    quint64 namesIndex = Field<quint16>(*ehdr, offsetof(Elf64_Ehdr, e_shstrndx));
    if (namesIndex == SHN_XINDEX)
        namesIndex = zero.link;
    // MaxSections is tested before the table size is formed from the count.
    if (count == 0 || count > MaxSections || !Inside(tableOffset, count * sizeof(Elf64_Shdr), src.size) ||
        namesIndex >= count)
        return Fail(Status::Damaged);

    const std::optional<QByteArray> table = src.read(tableOffset, count * sizeof(Elf64_Shdr));
    if (!table)
        return Fail(Status::Unreadable);
    const SectionHeader names = HeaderAt(*table, namesIndex);
    // A name table of type SHT_NOBITS has no bytes in the file to read.
    if (names.type == SHT_NOBITS || names.size > MaxNameTable || !Inside(names.offset, names.size, src.size))
        return Fail(Status::Damaged);
    const std::optional<QByteArray> nameTable = src.read(names.offset, names.size);
    if (!nameTable)
        return Fail(Status::Unreadable);

    // The first header whose name matches wins, section 0 included.
    for (quint64 i = 0; i < count; ++i) {
        const SectionHeader h = HeaderAt(*table, i);
        // The name must end with its NUL inside the table.
        if (h.name >= quint64(nameTable->size()) || quint64(nameTable->size()) - h.name < quint64(name.size()) + 1)
            continue;
        // For ".note" (5 bytes) in a 16-byte name table, an offset of 10 leaves 6 bytes for name
        // and NUL and is compared; an offset of 11 leaves 5 and was skipped.
        if (std::memcmp(nameTable->constData() + h.name, name.constData(), size_t(name.size())) != 0 ||
            nameTable->at(qsizetype(h.name + quint64(name.size()))) != '\0')
            continue;
        if (h.type == SHT_NOBITS)
            return {Status::Found, {}};  // occupies no bytes in the file
        if (!Inside(h.offset, h.size, src.size))
            return Fail(Status::Damaged);
        // The whole section must lie inside the file even when only part is read; a 4096-byte
        // section with maxBytes 256 gives its first 256 bytes.
        const std::optional<QByteArray> content = src.read(h.offset, std::min(h.size, maxBytes));
        if (!content)
            return Fail(Status::Unreadable);
        return {Status::Found, *content};
    }
    return Fail(Status::NoSection);
}

}  // namespace

Result Read(const QString& path, const QByteArray& name, quint64 maxBytes) {
    // Only regular files: opening a FIFO for reading would wait for a writer.
    if (!QFileInfo(path).isFile())
        return Fail(Status::Unreadable);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Fail(Status::Unreadable);
    // A negative size means QFile could not tell the length.
    const qint64 size = file.size();
    if (size < 0)
        return Fail(Status::Unreadable);
    // The reader captures the open file by reference and is used only within this call.
    Source src{quint64(size), [&file](quint64 offset, quint64 length) -> std::optional<QByteArray> {
                   if (!file.seek(qint64(offset)))
                       return std::nullopt;
                   QByteArray bytes = file.read(qint64(length));
                   if (quint64(bytes.size()) != length)
                       return std::nullopt;  // the file shrank meanwhile
                   return bytes;
               }};
    return ReadSection(src, name, maxBytes);
}

Result ReadFromImage(const QByteArray& image, const QByteArray& name, quint64 maxBytes) {
    // The image is captured by reference; ReadSection checks each range with Inside before asking,
    // so mid always gets offsets inside the image.
    Source src{quint64(image.size()), [&image](quint64 offset, quint64 length) -> std::optional<QByteArray> {
                   return image.mid(qsizetype(offset), qsizetype(length));
               }};
    return ReadSection(src, name, maxBytes);
}

}  // namespace ElfSection
