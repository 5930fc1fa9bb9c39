#include "uMailDM.h"

#include "files/AtomicFile.h"
#include "uDataUtilities.h"

int TMailDataModule::GetOutboxFolderId() { return GetFolderIdOfType(folOutBox, 0); }

void TMailDataModule::LoadAttachmentData(int attachmentId, QByteArray& target) {
    std::optional<QSqlQuery> q = OpenSql(QStringLiteral("select data from attachements where ID=?"), {attachmentId});
    if (q && q->next() && !q->value(0).isNull())
        target = q->value(0).toByteArray();
}

void TMailDataModule::SaveAttachmentToFile(int attachmentId, const QString& path) {
    std::optional<QSqlQuery> q = OpenSql(QStringLiteral("select data from attachements where ID=?"), {attachmentId});
    if (q && q->next() && !q->value(0).isNull()) {
        const QByteArray bytes = q->value(0).toByteArray();
        q->finish();
        SaveStreamToFile(path, bytes);
    }
}

bool TMailDataModule::SaveStreamToFile(const QString& path, const QByteArray& bytes) {
    AtomicFile::write(path, bytes);
    return true;
}

QString TMailDataModule::MakeTempFileName(const QString& extension) { return ::MakeTempFileName(extension); }
