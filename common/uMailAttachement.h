#pragma once
// The attachments of a message being composed, whatever their source: a file on disk, an
// Attachements row of the store, or an attachment still inside a stored ".eml" file. Each can
// write its content to a file and give what goes out with the message.
#include "EmailObject.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <optional>

// An attachment as it goes out with a composed message.
struct TOutgoingAttachment {
    QString FileName;
    QByteArray Data;
};

class TMailAttachement {
public:
    virtual ~TMailAttachement() = default;
    QString FileName;  // shown in the list and attached under this name

    virtual void SaveToFile(const QString& path) = 0;
    // What goes out with the message: FileName as an attachment's name (MailFileNames::attachedName)
    // and the content; nullopt when there is nothing to send (an attachment no longer in its
    // message file). Raises when it can no longer be had (a removed row, an unreadable file).
    std::optional<TOutgoingAttachment> ToSend();
    // Saves the content as a new file in `directory` under FileName, by the rule for names a
    // message chose (MailFileNames::saveNewFile: no existing file is replaced, no hidden file is
    // made). The path written; empty when there is no content to save (SaveToFile would write none).
    QString SaveIntoDirectory(const QString& directory);

protected:
    // The content; nullopt when there is none (a missing row, file or attachment).
    virtual std::optional<QByteArray> Content() = 0;
    // The content to send; raises where a missing content may not pass unnoticed.
    virtual std::optional<QByteArray> SendingContent() { return Content(); }
};

// An Attachements row.
class TDBAttachement : public TMailAttachement {
public:
    int Id = 0;
    int Size = 0;

    void SaveToFile(const QString& path) override;

protected:
    std::optional<QByteArray> Content() override;
    // Raises StoreError when the row is gone (sending 0 bytes would lose the attachment silently).
    std::optional<QByteArray> SendingContent() override;
};

// A file on disk.
class TFileAttachement : public TMailAttachement {
public:
    int Size = 0;
    QString Path;

    // Copies the file (through a temporary file and rename) onto `path`; a missing source does
    // nothing, the file's own path leaves it alone, a failed copy raises FileError.
    void SaveToFile(const QString& path) override;

protected:
    std::optional<QByteArray> Content() override;
    // Raises when the file is gone or cannot be read.
    std::optional<QByteArray> SendingContent() override;
};

// An attachment inside the ".eml" file at EmlPath: the one at Index when it is set, else the
// first one with its name (two attachments may share a name).
class TEMLAttachement : public TMailAttachement {
public:
    QString EmlPath;
    int Index = -1;

    // Writes the found attachment's bytes to exactly `path`; the name inside the message never
    // decides where a file lands. Nothing happens when no attachment has this name.
    void SaveToFile(const QString& path) override;
    // The first attachment whose name is the same words as `name`, ignoring case; -1 when none.
    static int FindAttachmentIndex(const EmailObject& email, const QString& name);

protected:
    std::optional<QByteArray> Content() override;

private:
    int IndexIn(const EmailObject& email) const;
};

// Rewinds the stream and reads all of it into `bytes`.
void StreamToByteArray(QIODevice& stream, QByteArray& bytes);
