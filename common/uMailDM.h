#pragma once
// The store routines of the mail data module that need no instance of it.
#include <QByteArray>
#include <QString>

class TMailDataModule {
public:
    // The last outbox folder's ID (order by ID); 0 when there is none.
    static int GetOutboxFolderId();
    // Replaces `target` by the attachment's bytes; leaves it unchanged when there is no such row
    // or its Data is NULL.
    static void LoadAttachmentData(int attachmentId, QByteArray& target);
    static void SaveAttachmentToFile(int attachmentId, const QString& path);
    // Writes the bytes to the path (replacing it atomically); raises FileError when it cannot.
    static bool SaveStreamToFile(const QString& path, const QByteArray& bytes);
    static QString MakeTempFileName(const QString& extension);
};
