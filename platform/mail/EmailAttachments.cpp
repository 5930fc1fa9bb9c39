// Attachments of an e-mail object (what counts as one: MimeTree).
#include "EmailObject.h"

#include "FileNames.h"
#include "GPtr.h"
#include "MimeText.h"
#include "MimeTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <gmime/gmime.h>

// Every attachment accessor here goes through this check, so an out-of-range index raises
// MailError naming the index. layout() is the cached tree analysis, built again after
// treeChanged().
MimeLeaf EmailObject::attachmentAt(int index) const {
    const MimeLayout& l = layout();
    if (index < 0 || index >= int(l.attachments.size()))
        throw MailError(QStringLiteral("Attachment index %1 out of range").arg(index));
    return l.attachments[size_t(index)];
}

int EmailObject::numAttachments() const { return int(layout().attachments.size()); }

QString EmailObject::attachmentFileName(int index) const {
    return MimeTree::attachmentName(attachmentAt(index).object);
}

QByteArray EmailObject::attachmentData(int index) const {
    return MimeText::partBytes(attachmentAt(index).object);
}

// The size is the decoded byte count, so each call decodes the whole part.
qint64 EmailObject::attachmentSize(int index) const { return attachmentData(index).size(); }

// The directory must already exist. MailFileNames::saveNewFile chooses the final name, and its
// result is returned.
QString EmailObject::saveAttachedFile(int index, const QString& directory) const {
    if (directory.isEmpty() || !QFileInfo(directory).isDir())
        throw MailError(QStringLiteral("Cannot save an attachment into \"%1\": no such directory").arg(directory));
    return MailFileNames::saveNewFile(directory, attachmentFileName(index), attachmentData(index));
}

void EmailObject::removeAttachment(int index) {
    // The leaf is taken from the old layout before treeChanged() drops it. The next index lookup
    // then sees the new attachment numbering.
    const MimeLeaf leaf = attachmentAt(index);
    treeChanged();
    if (leaf.parent) {
        g_mime_multipart_remove(GMIME_MULTIPART(leaf.parent), leaf.object);
        return;
    }
    // The attachment was the whole message: what stays is an empty text.
    GObjPtr<GMimeTextPart> empty(g_mime_text_part_new_with_subtype("plain"));
    g_mime_text_part_set_text(empty.get(), "");
    g_mime_message_set_mime_part(m_message, GMIME_OBJECT(empty.get()));
}

// The file is read whole into memory. Both open and read errors raise MailError with the path, and
// only the base file name goes into the attachment.
void EmailObject::addFileAttachment(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw MailError(QStringLiteral("Cannot attach \"%1\": %2").arg(path, file.errorString()));
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw MailError(QStringLiteral("Cannot attach \"%1\": %2").arg(path, file.errorString()));
    addDataAttachment(QFileInfo(path).fileName(), data);
}

void EmailObject::addDataAttachment(const QString& fileName, const QByteArray& data) {
    const QString name = MailFileNames::attachedName(fileName);
    // The type is guessed from the extension only: "report.pdf" gives "application" and "pdf". If
    // either side comes back empty, application/octet-stream is used.
    const QString mime = QMimeDatabase().mimeTypeForFile(name, QMimeDatabase::MatchExtension).name();
    const QByteArray type = mime.section(QLatin1Char('/'), 0, 0).toUtf8();
    const QByteArray subtype = mime.section(QLatin1Char('/'), 1).toUtf8();
    GObjPtr<GMimePart> part(g_mime_part_new_with_type(type.isEmpty() ? "application" : type.constData(),
                                                      subtype.isEmpty() ? "octet-stream" : subtype.constData()));
    g_mime_object_set_disposition(GMIME_OBJECT(part.get()), "attachment");
    g_mime_part_set_filename(part.get(), MimeText::headerBytes(name).constData());
    MimeText::setPartContent(part.get(), data, true);
    addAttachmentPart(part.get());
}

// m_built marks the message as one of ours, so prepareForWriting encodes it 7-bit. A
// multipart/mixed root takes the part as its last child. Any other root is wrapped first in a new
// mixed: a text/plain root becomes mixed[text/plain, new part].
void EmailObject::addAttachmentPart(void* p) {
    m_built = true;
    treeChanged();
    GMimeObject* part = GMIME_OBJECT(p);
    GMimeObject* root = g_mime_message_get_mime_part(m_message);
    GMimeContentType* ct = root ? g_mime_object_get_content_type(root) : nullptr;
    if (root && GMIME_IS_MULTIPART(root) && ct && g_mime_content_type_is_type(ct, "multipart", "mixed")) {
        g_mime_multipart_add(GMIME_MULTIPART(root), part);
        return;
    }
    GObjPtr<GMimeMultipart> mixed(g_mime_multipart_new_with_subtype("mixed"));
    if (root)
        g_mime_multipart_add(mixed.get(), root);
    g_mime_multipart_add(mixed.get(), part);
    g_mime_message_set_mime_part(m_message, GMIME_OBJECT(mixed.get()));
}
