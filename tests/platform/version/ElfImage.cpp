/*
 * Builds a small 64-bit, little-endian x86-64 ELF image in a QByteArray and lets tests overwrite
 * header fields in place. The constructor writes a zeroed file header, then each section's bytes,
 * then the name table, then padding to 8 bytes, then the section headers. The null header comes
 * first and the name table's header last. It records tableOffset, count and namesIndex, so that
 * SetSection and SectionField find header `index` at tableOffset + index * sizeof(Elf64_Shdr). The
 * file header's fields are filled last, once the table offset is known.
 */
#include "ElfImage.h"

#include <QtEndian>
#include <cstring>

namespace {
// Writes the low 1, 2 or 4 bytes of value, little-endian; any other width writes all 8. The caller
// keeps offset + width inside bytes.
void Put(QByteArray& bytes, size_t offset, quint64 value, int width) {
    char* p = bytes.data() + offset;
    switch (width) {
    case 1: *p = char(value); break;
    case 2: qToLittleEndian<quint16>(quint16(value), p); break;
    case 4: qToLittleEndian<quint32>(quint32(value), p); break;
    default: qToLittleEndian<quint64>(value, p); break;
    }
}
}  // namespace

ElfImage::ElfImage(const QList<ElfImageSection>& sections) {
    Elf64_Ehdr eh{};
    std::memcpy(eh.e_ident, ELFMAG, SELFMAG);
    eh.e_ident[EI_CLASS] = ELFCLASS64;
    eh.e_ident[EI_DATA] = ELFDATA2LSB;
    eh.e_ident[EI_VERSION] = EV_CURRENT;
    eh.e_type = ET_DYN;
    eh.e_machine = EM_X86_64;
    eh.e_version = EV_CURRENT;
    eh.e_ehsize = sizeof(Elf64_Ehdr);
    eh.e_shentsize = sizeof(Elf64_Shdr);

    // The table starts with a NUL, so offset 0 is the empty name of the null section. For sections
    // ".text" and ".bss", the offsets are 1 and 7, because ".text\0" takes 6 bytes.
    QByteArray names(1, '\0');
    QList<quint32> nameOffsets;
    for (const ElfImageSection& s : sections) {
        nameOffsets.append(quint32(names.size()));
        names += s.name + '\0';
    }
    const quint32 namesName = quint32(names.size());
    names += QByteArray(".shstrtab") + '\0';

    bytes = QByteArray(sizeof(Elf64_Ehdr), '\0');
    QList<Elf64_Shdr> headers(1, Elf64_Shdr{});
    for (int i = 0; i < sections.size(); ++i) {
        Elf64_Shdr h{};
        h.sh_name = nameOffsets[i];
        h.sh_type = sections[i].type;
        h.sh_flags = SHF_ALLOC;
        // An SHT_NOBITS section gets the current end as its offset and its claimed size, but adds
        // no bytes, so the next section starts at the same offset.
        h.sh_offset = quint64(bytes.size());
        h.sh_size = quint64(sections[i].bytes.size());
        if (sections[i].type != SHT_NOBITS)
            bytes += sections[i].bytes;
        headers.append(h);
    }
    Elf64_Shdr nh{};
    nh.sh_name = namesName;
    nh.sh_type = SHT_STRTAB;
    nh.sh_offset = quint64(bytes.size());
    nh.sh_size = quint64(names.size());
    bytes += names;
    headers.append(nh);

    // Pads so the header table starts on an 8-byte boundary.
    while (bytes.size() % 8)
        bytes += '\0';
    tableOffset = quint64(bytes.size());
    count = int(headers.size());
    namesIndex = count - 1;
    eh.e_shoff = tableOffset;
    eh.e_shnum = quint16(count);
    eh.e_shstrndx = quint16(namesIndex);
    // The structures are written field by field in little-endian order, as a file holds them.
    for (const Elf64_Shdr& h : headers) {
        // The block is zero-filled, so sh_addr, sh_link, sh_info, sh_addralign and sh_entsize stay
        // 0. Only the five fields below are set.
        const qsizetype at = bytes.size();
        bytes += QByteArray(sizeof(Elf64_Shdr), '\0');
        Put(bytes, at + offsetof(Elf64_Shdr, sh_name), h.sh_name, 4);
        Put(bytes, at + offsetof(Elf64_Shdr, sh_type), h.sh_type, 4);
        Put(bytes, at + offsetof(Elf64_Shdr, sh_flags), h.sh_flags, 8);
        Put(bytes, at + offsetof(Elf64_Shdr, sh_offset), h.sh_offset, 8);
        Put(bytes, at + offsetof(Elf64_Shdr, sh_size), h.sh_size, 8);
    }
    // Copies the identification bytes over the zeroed header. Fields not set below, such as
    // e_entry and e_phoff, stay 0.
    std::memcpy(bytes.data(), eh.e_ident, EI_NIDENT);
    SetHeader(EH(e_type), eh.e_type);
    SetHeader(EH(e_machine), eh.e_machine);
    SetHeader(EH(e_version), eh.e_version);
    SetHeader(EH(e_shoff), eh.e_shoff);
    SetHeader(EH(e_ehsize), eh.e_ehsize);
    SetHeader(EH(e_shentsize), eh.e_shentsize);
    SetHeader(EH(e_shnum), eh.e_shnum);
    SetHeader(EH(e_shstrndx), eh.e_shstrndx);
}

void ElfImage::SetHeader(size_t fieldOffset, int width, quint64 value) { Put(bytes, fieldOffset, value, width); }

void ElfImage::SetSection(int index, size_t fieldOffset, int width, quint64 value) {
    Put(bytes, size_t(tableOffset) + size_t(index) * sizeof(Elf64_Shdr) + fieldOffset, value, width);
}

quint64 ElfImage::SectionField(int index, size_t fieldOffset) const {
    // Always reads 8 bytes, so for a 32-bit field such as sh_name the upper half holds the next
    // field. The caller masks it off.
    return qFromLittleEndian<quint64>(bytes.constData() + tableOffset + size_t(index) * sizeof(Elf64_Shdr) + fieldOffset);
}
