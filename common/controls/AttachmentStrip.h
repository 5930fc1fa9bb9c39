#pragma once
// TAttachmentStrip: the list of a message's attachments, in the folder view's preview and in the
// editor. It owns the attachment objects, lists each attachment once (two attachments that only
// share a name are two entries), sorts them by name as people read them, saves the selected ones
// into a folder and drags them out as files. Dragged items are written below the export directory
// first, each into a folder of its own, so every item keeps its own name; a later drag reuses
// what was written. Where the list may be changed (the editor), files are added from the open
// dialog or by a drop and the selected items are deleted (pop-up menu or the Delete key).
#include "uMailAttachement.h"

#include <QHash>
#include <QListWidget>
#include <QPoint>
#include <functional>
#include <memory>

class QMenu;
class QMimeData;
class TSysImageList;

class TAttachmentStrip : public QListWidget {
    Q_OBJECT
public:
    explicit TAttachmentStrip(QWidget* parent = nullptr);
    ~TAttachmentStrip() override;

    // ---- the entries
    // Takes the attachment; one that is listed already (IsAttachmentListed) is dropped.
    void AddAttachmentItem(std::unique_ptr<TMailAttachement> attachment);
    // The same attachment: the same name (ignoring case) and the same stored row, the same file
    // on disk, or the same attachment of the same message file.
    bool IsAttachmentListed(const TMailAttachement& attachment) const;
    void ClearAttachments();
    QList<TMailAttachement*> Attachments() const;
    // The attachments of the selected items, in list order.
    QList<TMailAttachement*> SelectedAttachmentObjects() const;
    static TMailAttachement* AttachmentOf(const QListWidgetItem* item);
    // "Attachments", or "Attachments (<count>)" when there are any.
    QString Caption() const;

    // ---- what the user does
    // Whether files may be added and items deleted (hidden entries of the pop-up menu otherwise).
    void SetEditable(bool editable);
    bool Editable() const { return m_editable; }
    QMenu* AttachmentPopupMenu() const { return m_popup; }
    void AttachmentPopupMenuPopup();
    void AddAttachmentsClick();
    // Adds files from disk in the given order. A path that is not a readable file (a folder, a
    // missing or unreadable file) is reported and ends the addition; files added before it stay.
    void AddFiles(const QStringList& paths);
    void DeleteSelectedAttachments();
    void Saveas1Click();
    // Saves the selected attachments into `folder` by the rule for names a message chose: an
    // existing file is never replaced (a free numbered name is taken) and no hidden file is made.
    // An error is reported and ends the loop.
    void SaveSelectedAttachments(const QString& folder);
    // The folder picker of "Save to..."; an empty answer means cancelled.
    std::function<QString(QWidget* owner)> ChooseDirectory;

    // ---- exporting for a drag or for opening
    // Where exported items go (ending with "/"); nothing is exported while it gives nothing.
    std::function<QString()> ExportDirectory;
    // Writes the item's attachment into its folder below the export directory unless it was
    // written there before (also as an earlier entry for the same attachment); the file, or empty
    // when there is nowhere to write it. Raises what writing raises.
    QString ExportItem(QListWidgetItem* item);
    // ExportItem for each selected item; the files, in list order.
    QStringList ExportSelectedAttachments();
    // The drag's data: the exported files as local URLs; nullptr when there is nothing to drag.
    QMimeData* BuildDragData();

signals:
    // The number of entries changed (the owner's caption shows it).
    void CountChanged();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    // Whether a drag over the list brings files to attach (and takes it when it does).
    bool TakesDrop(QDropEvent* event);
    void StartDrag();

    QMenu* m_popup;
    TSysImageList* m_icons;
    bool m_editable = false;
    // What was exported, by attachment (IdentityOf), for the export directory it went to.
    QString m_exportedTo;
    QHash<QString, QString> m_exported;
    int m_exportFolders = 0;
    QPoint m_pressPos;
    bool m_pressed = false;
};
