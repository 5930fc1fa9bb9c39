/*
 * Thin helpers of the mail data module that need no instance: the folder lookup and attachment
 * reads go to the store rows, file writes go through AtomicFile, and temporary names come from the
 * global helper.
 */
#include "uMailDM.h"

#include "files/AtomicFile.h"
#include "store/AttachmentRows.h"
#include "store/FolderRows.h"
#include "uDataUtilities.h"

int TMailDataModule::GetOutboxFolderId() { return FolderRows::FolderOfType(folOutBox, 0); }

void TMailDataModule::SaveAttachmentToFile(int attachmentId, const QString& path) {
    // An attachment with no stored data writes nothing and raises nothing.
    if (const std::optional<QByteArray> bytes = AttachmentRows::Data(attachmentId))
        SaveStreamToFile(path, *bytes);
}

bool TMailDataModule::SaveStreamToFile(const QString& path, const QByteArray& bytes) {
    AtomicFile::write(path, bytes);
    return true;
}

QString TMailDataModule::MakeTempFileName(const QString& extension) { return ::MakeTempFileName(extension); }
