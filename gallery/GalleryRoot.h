#pragma once
// A throw-away Nuvix root for looking at the windows: settings, config and data directories in a
// temporary directory (the environment of this process points there), the store made by the
// installer's own code, the folder browser's extension registered, an in-memory keyring, message
// boxes as real windows, and a small store of realistic mail, accounts, rules, themes and contacts.
#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>
#include <utility>
#include <QTemporaryDir>

class GalleryRoot {
public:
    // binDir: where the built programs and libfoldrin.so are.
    explicit GalleryRoot(const QString& binDir);
    ~GalleryRoot();
    GalleryRoot(const GalleryRoot&) = delete;
    GalleryRoot& operator=(const GalleryRoot&) = delete;

    QString dir() const { return m_tmp.path(); }
    QString storeDir() const { return m_storeDir; }
    // IDs of what the store holds.
    int FolderId(int folderType) const;
    int UserFolderId() const { return m_userFolder; }
    qint64 HtmlMailId() const { return m_htmlMail; }            // HTML with a picture, in the inbox
    qint64 AttachmentMailId() const { return m_attachmentMail; }  // plain text with attachments
    qint64 PlainMailId() const { return m_plainMail; }
    qint64 DraftMailId() const { return m_draftMail; }
    qint64 SmtpAccountId() const { return m_smtpAccount; }

private:
    void SetEnvironment(const char* name, const QString& value);
    void FillMail();
    void FillSettings();

    QList<std::pair<QByteArray, std::optional<QByteArray>>> m_savedEnvironment;  // put back at the end
    QTemporaryDir m_tmp;
    QString m_storeDir;
    int m_userFolder = 0;
    qint64 m_htmlMail = 0;
    qint64 m_attachmentMail = 0;
    qint64 m_plainMail = 0;
    qint64 m_draftMail = 0;
    qint64 m_smtpAccount = 0;
};
