#pragma once
// A small, sound ELF image made in memory (64-bit, little-endian) and the means to damage it:
// the header, then the section name table, then each section's bytes, then the section headers.
#include <QByteArray>
#include <QList>
#include <elf.h>

struct ElfImageSection {
    QByteArray name;
    QByteArray bytes;
    quint32 type = SHT_PROGBITS;
};

class ElfImage {
public:
    // Section 0 (the null section) and the name table (last) are added by the builder.
    explicit ElfImage(const QList<ElfImageSection>& sections);

    QByteArray bytes;
    quint64 tableOffset = 0;  // where the section headers start
    int count = 0;            // number of section headers
    int namesIndex = 0;

    // Overwrites a field of the file header or of section header `index`.
    // The field is given by EH(...) or SH(...): its offset and width.
    void SetHeader(size_t fieldOffset, int width, quint64 value);
    void SetSection(int index, size_t fieldOffset, int width, quint64 value);
    // A 64-bit field of section header `index`.
    quint64 SectionField(int index, size_t fieldOffset) const;
};

// Field offsets and widths, e.g. EH(e_shoff).
#define EH(field) offsetof(Elf64_Ehdr, field), int(sizeof(Elf64_Ehdr::field))
#define SH(field) offsetof(Elf64_Shdr, field), int(sizeof(Elf64_Shdr::field))
