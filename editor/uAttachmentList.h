#pragma once
// What the user does with the editor's attachment list: add files (the open dialog or a drop),
// delete the selected items (pop-up menu or the Delete key), save them into a folder, and drag
// them out. Dragged items are written into the work directory first, each into a folder of its
// own, so every item keeps its own name; a later drag reuses what was written.
#include <QObject>
#include <QPoint>
#include <QString>
#include <QStringList>

class QFileDialog;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QMimeData;
class TEditorForm;
class TMailAttachement;

class TAttachmentList : public QObject {
    Q_OBJECT
public:
    explicit TAttachmentList(TEditorForm* form);

    QMenu* AttachmentPopupMenu() const { return m_popup; }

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
    void AttachmentPopupMenuPopup();

    // The attachment objects of the selected items, in list order.
    QList<TMailAttachement*> SelectedAttachmentObjects() const;
    // Writes each selected item into its folder below the work directory (unless written
    // before) and returns the files, in list order. Raises what writing raises.
    QStringList ExportSelectedAttachments();
    // The drag's data: the exported files as local URLs; nullptr when there is nothing to drag.
    QMimeData* BuildDragData();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString ExportItem(QListWidgetItem* item);
    bool DragEvent(QEvent* event);
    bool MouseEvent(QEvent* event);
    void StartDrag();
    QListWidget* List() const;

    TEditorForm* m_form;
    QMenu* m_popup;
    QPoint m_pressPos;
    bool m_pressed = false;
    int m_nextDragFolder = 1;
};
