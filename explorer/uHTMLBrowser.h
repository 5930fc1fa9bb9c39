#pragma once
// TFrameBrowser: the preview pane of a mail folder's view. It shows a message's web archive,
// prepared in the view's work directory (PreviewArchive), in an inert web view (PreviewBrowser),
// lists the message's stored attachments in a strip that folds away, and saves them into a
// directory or drags them out as files.
#include "PreviewArchive.h"
#include "uMailAttachement.h"

#include <QPoint>
#include <QWidget>
#include <functional>
#include <memory>

class QListWidget;
class QListWidgetItem;
class QMenu;
class QMimeData;
class QSplitter;
class QWebEngineProfile;
class TPreviewBrowser;
class TRollout;
class TSysImageList;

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
    QListWidget* AttachMentJvListView() const { return m_list; }
    QMenu* AttachmentPopupMenu() const { return m_popup; }

    // The directory picker of "Save to..."; an empty answer means cancelled.
    std::function<QString(QWidget* owner)> ChooseDirectory;
    // How an exported attachment is opened (the desktop's handler unless replaced).
    std::function<void(const QString& path)> OpenFile;

    // The attachments of the selected items, in list order.
    QList<TMailAttachement*> SelectedAttachmentObjects() const;
    // Where the selected attachments are exported for a drag, in list order.
    QStringList SelectedAttachmentPaths() const;
    // Writes each selected attachment to its export path unless it is there already.
    void ExportSelectedAttachments();
    // Exports the attachment of the item and opens it with the desktop's program for its type.
    void OpenAttachment(QListWidgetItem* item);
    // The data a drag of the selected attachments carries (their exported files); nullptr when
    // there is nowhere to export them.
    QMimeData* BuildFileDropData();

    // The profile every preview shares: off the record, no cache, kept for the whole process.
    static QWebEngineProfile* PreviewProfile();

signals:
    // The page asked for has loaded and the attachment list was read for it.
    void NavigateComplete(bool ok);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void HTMLBrowserNavigateComplete2(bool ok);
    void Saveas1Click();
    void AttachmentsJvRolloutExpand();
    void AttachmentsJvRolloutCollapse();

private:
    void ClearAttachments();
    void AddAttachmentItem(std::unique_ptr<TMailAttachement> attachment);
    bool IsAttachmentListed(const TMailAttachement& attachment) const;
    void UpdateAttachmentCaption();
    QString ExportPath(const TMailAttachement& attachment) const;
    // Writes the attachment to its export path unless it is there; the path.
    QString Export(TMailAttachement& attachment);
    void StartDrag();

    TPreviewBrowser* m_browser;
    QSplitter* m_splitter;
    TRollout* m_rollout;
    QListWidget* m_list;
    QMenu* m_popup;
    TSysImageList* m_icons;
    qint32 m_mailId = 0;
    QString m_workFolder;
    QString m_toText;
    bool m_attachmentsExpanded = false;
    QPoint m_dragStart;
};
