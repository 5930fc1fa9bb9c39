#pragma once
// TFrameBrowser: the preview pane of a mail folder's view. It shows a message's web archive,
// prepared in the view's work directory (PreviewArchive), in an inert web view (PreviewBrowser),
// lists the message's stored attachments in a strip that folds away (TAttachmentStrip: saved into
// a directory, dragged out as files, opened by a double click).
#include "PreviewArchive.h"

#include <QWidget>
#include <functional>

class QListWidgetItem;
class QSplitter;
class QWebEngineProfile;
class TAttachmentStrip;
class TPreviewBrowser;
class TRollout;

class TFrameBrowser : public QWidget {
    Q_OBJECT
public:
    explicit TFrameBrowser(QWidget* parent = nullptr);
    ~TFrameBrowser() override;

    // Shows message `mailId` as prepared in `workDirectory` (ending with "/"); a message the mail
    // component could not read is reported and the page stays as it was.
    void ShowMail(qint32 mailId, const TPreviewArchive& archive, const QString& workDirectory);
    // An empty page and an empty attachment list.
    void ClearPreview();

    qint32 MailId() const { return m_mailId; }
    const QString& WorkFolder() const { return m_workFolder; }
    const QString& ToText() const { return m_toText; }
    bool AttachmentsExpanded() const { return m_attachmentsExpanded; }

    TPreviewBrowser* HTMLBrowser() const { return m_browser; }
    QSplitter* AttachmentsdfsSplitter() const { return m_splitter; }
    TRollout* AttachmentsJvRollout() const { return m_rollout; }
    TAttachmentStrip* AttachMentJvListView() const { return m_list; }

    // How an exported attachment is opened (the desktop's handler unless replaced).
    std::function<void(const QString& path)> OpenFile;
    // Exports the attachment of the item and opens it with the desktop's program for its type.
    void OpenAttachment(QListWidgetItem* item);

    // The profile every preview shares: off the record, no cache, kept for the whole process.
    static QWebEngineProfile* PreviewProfile();

signals:
    // The page asked for has loaded and the attachment list was read for it.
    void NavigateComplete(bool ok);

private slots:
    void HTMLBrowserNavigateComplete2(bool ok);
    void AttachmentsJvRolloutExpand();
    void AttachmentsJvRolloutCollapse();

private:
    void ClearAttachments();
    void UpdateAttachmentCaption();

    TPreviewBrowser* m_browser;
    QSplitter* m_splitter;
    TRollout* m_rollout;
    TAttachmentStrip* m_list;
    qint32 m_mailId = 0;
    QString m_workFolder;
    QString m_toText;
    bool m_attachmentsExpanded = false;
};
