/*
 * Reads and writes a folder item's eight-byte payload as two little-endian signed 32-bit integers,
 * FolderId at offset 0 and FolderType at offset 4. CreateFromItem and WriteToItem only route the
 * item's payload through CreateFromBytes and ToBytes.
 */
#include "uMailGrain.h"

#include <QVariant>
#include <algorithm>
#include <array>
#include <QtEndian>

TMailGrain TMailGrain::CreateFromItem(const Shell::Item& item) { return CreateFromBytes(item.id.payload()); }

TMailGrain TMailGrain::CreateFromBytes(const QByteArray& bytes) {
    TMailGrain grain;
    if (bytes.size() < Size)
        return grain;
    // Copied out byte by byte: a payload buffer carries no alignment promise.
    std::array<char, Size> raw{};
    std::copy_n(bytes.constBegin(), Size, raw.begin());
    grain.FolderId = qFromLittleEndian<qint32>(raw.data());
    grain.FolderType = qFromLittleEndian<qint32>(raw.data() + 4);
    return grain;
}

QByteArray TMailGrain::ToBytes() const {
    // Zero-filled to exactly Size bytes before both fields are stored into it.
    QByteArray bytes(Size, '\0');
    qToLittleEndian<qint32>(FolderId, bytes.data());
    qToLittleEndian<qint32>(FolderType, bytes.data() + 4);
    return bytes;
}

void TMailGrain::WriteToItem(Shell::ItemData& item) const { item.payload = ToBytes(); }
