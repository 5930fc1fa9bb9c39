#pragma once
// TMailGrain: the eight-byte payload every mail folder item carries (FolderId, then FolderType,
// each a little-endian signed 32-bit integer). It ties a folder item to its Folder row.
#include "ShellTypes.h"

#include <QByteArray>

class TMailGrain {
public:
    qint32 FolderId = 0;
    qint32 FolderType = 0;

    static constexpr int Size = 8;

    // The item's payload; a short or missing payload (the namespace root) reads as 0/0, a longer
    // one is read from its first eight bytes.
    static TMailGrain CreateFromItem(const Shell::Item& item);
    static TMailGrain CreateFromBytes(const QByteArray& bytes);
    static TMailGrain CreateFromFolder(qint32 folderId, qint32 folderType) { return {folderId, folderType}; }
    void WriteToItem(Shell::ItemData& item) const;
    QByteArray ToBytes() const;
};
