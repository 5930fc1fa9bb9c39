/*
 * Gets attachment bytes from each source and writes or sends them. The base class's ToSend and
 * SaveIntoDirectory call the virtual SendingContent and Content, which each subclass fills from a
 * store row, a disk file or an .eml file. SendingContent is Content by default; the row and file
 * kinds raise instead of sending a vanished attachment as empty.
 */
#include "uMailAttachement.h"

#include "FileNames.h"
#include "MailComponent.h"
#include "StrMan.h"
#include "core/NuvixError.h"
#include "files/AtomicFile.h"
#include "store/AttachmentRows.h"
#include "uMailDM.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

void StreamToByteArray(QIODevice& stream, QByteArray& bytes) {
    if (!stream.isOpen() && !stream.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("Cannot read the stream: %1").arg(stream.errorString()));
    // seek(0) reads from the start even when the stream was already read; an empty stream leaves
    // bytes empty without a read.
    stream.seek(0);
    const qint64 size = stream.size();
    bytes.resize(qsizetype(size));
    qint64 done = 0;
    while (done < size) {
        const qint64 n = stream.read(bytes.data() + done, size - done);
        // A stream that ends before size bytes raises rather than leaving the buffer part filled.
        if (n <= 0)
            throw FileError(QStringLiteral("Cannot read the stream: %1").arg(stream.errorString()));
        done += n;
    }
}

QString TMailAttachement::SaveIntoDirectory(const QString& directory) {
    const std::optional<QByteArray> bytes = Content();
    // No content means no file is made, and the empty path is returned.
    return bytes ? MailFileNames::saveNewFile(directory, FileName, *bytes) : QString();
}

void TDBAttachement::SaveToFile(const QString& path) { TMailDataModule::SaveAttachmentToFile(Id, path); }

std::optional<QByteArray> TDBAttachement::Content() { return AttachmentRows::Data(Id); }

std::optional<QByteArray> TDBAttachement::SendingContent() {
    // The existence check comes first: a removed row raises, while an existing row without data is
    // sent as 0 bytes.
    if (!AttachmentRows::Exists(Id))
        throw StoreError(QStringLiteral("The attachment \"%1\" is no longer in the mail store").arg(FileName));
    return Content().value_or(QByteArray());  // a row without data goes out empty
}

std::optional<TOutgoingAttachment> TMailAttachement::ToSend() {
    const QString name = MailFileNames::attachedName(FileName);
    std::optional<QByteArray> data = SendingContent();
    if (!data)
        return std::nullopt;
    return TOutgoingAttachment{name, std::move(*data)};
}

void TFileAttachement::SaveToFile(const QString& path) {
    const QFileInfo source(Path);
    if (!source.isFile())
        return;
    const QFileInfo target(path);
    // canonicalFilePath resolves links, so a link to the source also counts as the same file.
    if (target.exists() && source.canonicalFilePath() == target.canonicalFilePath())
        return;  // copying a file onto itself would truncate it
    QFile in(Path);
    if (!in.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("Cannot read %1: %2").arg(Path, in.errorString()));
    // QSaveFile replaces path only on commit; when a throw leaves it uncommitted, the temporary
    // file is discarded and the old file stays.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        throw FileError(QStringLiteral("Cannot write %1: %2").arg(path, out.errorString()));
    char buffer[64 * 1024];
    for (;;) {
        const qint64 n = in.read(buffer, sizeof buffer);
        if (n < 0)
            throw FileError(QStringLiteral("Cannot read %1: %2").arg(Path, in.errorString()));
        if (n == 0)
            break;
        // A short write raises just as a failed one does.
        if (out.write(buffer, n) != n)
            throw FileError(QStringLiteral("Cannot write %1: %2").arg(path, out.errorString()));
    }
    if (!out.commit())
        throw FileError(QStringLiteral("Cannot write %1: %2").arg(path, out.errorString()));
}

std::optional<QByteArray> TFileAttachement::SendingContent() {
    // A missing file raises MailError here; a file that is present but unreadable raises FileError
    // from Content.
    if (!QFileInfo(Path).isFile())
        throw MailError(QStringLiteral("Cannot attach \"%1\": the file is not there").arg(Path));
    return Content();
}

std::optional<QByteArray> TFileAttachement::Content() {
    if (!QFileInfo(Path).isFile())
        return std::nullopt;
    QFile in(Path);
    if (!in.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("Cannot read %1: %2").arg(Path, in.errorString()));
    QByteArray bytes = in.readAll();
    // readAll reports no failure itself, so the device error is checked afterwards.
    if (in.error() != QFileDevice::NoError)
        throw FileError(QStringLiteral("Cannot read %1: %2").arg(Path, in.errorString()));
    return bytes;
}

int TEMLAttachement::FindAttachmentIndex(const EmailObject& email, const QString& name) {
    for (int i = 0; i < email.numAttachments(); ++i)
        if (StringManager.SameWords(email.attachmentFileName(i), name, true))
            return i;
    return -1;
}

int TEMLAttachement::IndexIn(const EmailObject& email) const {
    // A stale Index outside the loaded message's range falls back to the lookup by FileName.
    if (Index >= 0 && Index < email.numAttachments())
        return Index;
    return FindAttachmentIndex(email, FileName);
}

std::optional<QByteArray> TEMLAttachement::Content() {
    // The .eml file is loaded again on each call.
    const std::unique_ptr<EmailObject> email = LoadEmailFile(EmlPath);
    const int index = IndexIn(*email);
    if (index < 0)
        return std::nullopt;
    return email->attachmentData(index);
}

void TEMLAttachement::SaveToFile(const QString& path) {
    // With no such attachment nothing is written, so a file already at path stays.
    if (const std::optional<QByteArray> bytes = Content())
        AtomicFile::write(path, *bytes);
}

