/*
 * Drives the editor's attachment list widget. The constructor wires a pop-up menu, the toolbar
 * button and the menu item, and installs this object as an event filter on the list and its
 * viewport. Drops, drag starts and the Delete key then all pass through eventFilter. Added files
 * become TFileAttachement objects handed to the form, and deleted items take their attachments
 * with them. Dragging out first writes each selected attachment into a numbered folder below the
 * form's work directory, keeping the folder number and the written path on the item in custom data
 * roles so a repeated drag can reuse the file.
 */
#include "uAttachmentList.h"

#include "core/MessageBox.h"
#include "core/NuvixError.h"
#include "uAttachmentItem.h"
#include "uMainForm.h"

#include "ui_uMainForm.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDrag>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QToolButton>
#include <QUrl>

namespace {

// Where an item's exported copy lives, once it was written.
constexpr int kDragFolderRole = Qt::UserRole + 1;
// Holds the path SaveIntoDirectory returned for the item. It is kept apart from the folder number,
// so a copy that has vanished is written again into the same folder. Both roles lie above
// Qt::UserRole, clear of the list's own data.
constexpr int kExportedFileRole = Qt::UserRole + 2;

// Yields nullptr for items of any other type; ExportSelectedAttachments filters those out before
// ExportItem runs.
TAttachmentItem* attachmentItem(QListWidgetItem* item) { return dynamic_cast<TAttachmentItem*>(item); }

// The local files of a drop; other addresses are no files to attach.
QStringList droppedFiles(const QMimeData* data) {
    QStringList files;
    // Null mime data gives an empty list, which DragEvent treats as nothing to accept.
    if (data)
        for (const QUrl& url : data->urls())
            if (url.isLocalFile())
                files << url.toLocalFile();
    return files;
}

}  // namespace

// The menu and this object are both children of the form, which therefore deletes them.
TAttachmentList::TAttachmentList(TEditorForm* form) : QObject(form), m_form(form), m_popup(new QMenu(form)) {
    m_popup->setObjectName(QStringLiteral("AttachmentPopupMenu"));
    // AttachmentPopupMenuPopup tells the Add action apart by this object name, so renaming it
    // would let Add be disabled when nothing is selected.
    m_popup->addAction(QStringLiteral("Add..."), this, &TAttachmentList::AddAttachmentsClick)
        ->setObjectName(QStringLiteral("AddAttachments"));
    m_popup->addAction(QStringLiteral("Delete"), this, &TAttachmentList::DeleteSelectedAttachments)
        ->setObjectName(QStringLiteral("DeleteAttachments"));
    m_popup->addAction(QStringLiteral("Save to..."), this, &TAttachmentList::Saveas1Click)
        ->setObjectName(QStringLiteral("Saveas1"));
    // Enabling is recomputed just before each showing, because the selection can change between
    // pop-ups.
    connect(m_popup, &QMenu::aboutToShow, this, &TAttachmentList::AttachmentPopupMenuPopup);

    Ui::EditorForm* ui = form->ui();
    connect(ui->AttachJvSpeedButton, &QToolButton::clicked, this, &TAttachmentList::AddAttachmentsClick);
    connect(ui->MenuItemInsertFileAttachment, &QAction::triggered, this, &TAttachmentList::AddAttachmentsClick);

    QListWidget* list = List();
    // The signal fires only under the Qt::CustomContextMenu policy; pos is in viewport
    // coordinates, hence the mapping through the viewport.
    connect(list, &QWidget::customContextMenuRequested, this,
            [this, list](const QPoint& pos) { m_popup->popup(list->viewport()->mapToGlobal(pos)); });
    // The drag out is ours (the files are written first); drops arrive through the filter.
    list->setDragEnabled(false);
    list->setAcceptDrops(true);
    list->viewport()->setAcceptDrops(true);
    // Drops land on the viewport, so both widgets accept drops and both carry the filter;
    // eventFilter takes drag and mouse events from the viewport and keys from the list.
    list->installEventFilter(this);
    list->viewport()->installEventFilter(this);
}

QListWidget* TAttachmentList::List() const { return m_form->ui()->AttachMentJvListView; }

void TAttachmentList::AddAttachmentsClick() {
    QFileDialog dialog(m_form);
    dialog.setObjectName(QStringLiteral("AttachmentJvOpenDialog2000"));
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // Cancel adds nothing; several files may be chosen at once.
    if (dialog.exec() != QDialog::Accepted)
        return;
    AddFiles(dialog.selectedFiles());
}

void TAttachmentList::AddFiles(const QStringList& paths) {
    for (const QString& path : paths) {
        const QFileInfo info(path);
        // The size is read without opening the file: read access is all an attachment needs.
        if (!info.isFile() || !info.isReadable()) {
            MessageBox::showError(QStringLiteral("Cannot attach \"%1\": it is not a file that can be read.")
                                      .arg(QDir::toNativeSeparators(path)));
            return;
        }
        auto attachment = std::make_unique<TFileAttachement>();
        attachment->Path = info.absoluteFilePath();
        attachment->FileName = info.fileName();
        // Size is an int, so larger files are clamped: a 3 GiB file (3221225472 bytes) is stored
        // as 2147483647.
        attachment->Size = int(qMin<qint64>(info.size(), INT_MAX));
        m_form->AddAttachmentItem(std::move(attachment));
    }
}

void TAttachmentList::DeleteSelectedAttachments() {
    QListWidget* list = List();
    // Walks backwards so that takeItem's shifting of later rows never skips one: with rows 1 and 2
    // selected, taking 2 first leaves row 1 in place.
    for (int i = list->count() - 1; i >= 0; --i)
        if (list->item(i)->isSelected())
            delete list->takeItem(i);  // the item owns its attachment object
    // Refreshed once after all deletions, even when nothing was selected.
    m_form->UpdateAttachmentCaption();
}

QList<TMailAttachement*> TAttachmentList::SelectedAttachmentObjects() const {
    QList<TMailAttachement*> objects;
    QListWidget* list = List();
    for (int i = 0; i < list->count(); ++i)
        if (TAttachmentItem* item = attachmentItem(list->item(i)); item && item->isSelected() && item->Attachment())
            objects << item->Attachment();
    return objects;
}

void TAttachmentList::Saveas1Click() {
    QFileDialog dialog(m_form);
    dialog.setObjectName(QStringLiteral("JvSelectDirectory"));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // Cancel or an empty choice saves nothing; only the first chosen directory is used.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    SaveSelectedAttachments(dialog.selectedFiles().first());
}

void TAttachmentList::SaveSelectedAttachments(const QString& folder) {
    // The try encloses the whole loop, so attachments saved before the failing one stay on disk.
    try {
        for (TMailAttachement* attachment : SelectedAttachmentObjects())
            attachment->SaveIntoDirectory(folder);
    } catch (const NuvixError& e) {
        MessageBox::showError(e.text());
    }
}

void TAttachmentList::AttachmentPopupMenuPopup() {
    // Delete and Save to... need a selection; Add is left as it was.
    const bool selected = !List()->selectedItems().isEmpty();
    for (QAction* action : m_popup->actions())
        if (action->objectName() != QLatin1String("AddAttachments"))
            action->setEnabled(selected);
}

// Returns the item's exported file, writing it only when no earlier copy still exists. An empty
// result means there is no work directory. The item must be a TAttachmentItem with an attachment.
QString TAttachmentList::ExportItem(QListWidgetItem* item) {
    const QString written = item->data(kExportedFileRole).toString();
    if (!written.isEmpty() && QFileInfo(written).isFile())
        return written;
    if (m_form->WorkDirectory.isEmpty())
        return QString();
    // Numbers start at 1, so 0 (what toInt gives for unset data) means none yet. The first item
    // dragged gets drag/1/, the next drag/2/, and each keeps its number on later drags.
    int folderNumber = item->data(kDragFolderRole).toInt();
    if (folderNumber == 0) {
        folderNumber = m_nextDragFolder++;
        item->setData(kDragFolderRole, folderNumber);
    }
    // WorkDirectory is joined without a separator, so it must end in one.
    const QString folder = m_form->WorkDirectory + QStringLiteral("drag/%1/").arg(folderNumber);
    // Also creates drag/ itself, and succeeds when the folder already exists.
    if (!QDir().mkpath(folder))
        throw FileError(QStringLiteral("Cannot create the folder %1").arg(QDir::toNativeSeparators(folder)));
    // The folder is this item's alone, so the item's own name is free there.
    const QString path = attachmentItem(item)->Attachment()->SaveIntoDirectory(folder);
    // Recorded only after a successful write; a throw leaves the role empty, so the next drag
    // tries again.
    item->setData(kExportedFileRole, path);
    return path;
}

QStringList TAttachmentList::ExportSelectedAttachments() {
    QStringList files;
    QListWidget* list = List();
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem* item = list->item(i);
        if (!item->isSelected() || !attachmentItem(item) || !attachmentItem(item)->Attachment())
            continue;
        // A throw leaves the loop and drops the files gathered so far; StartDrag's handler reports
        // it.
        const QString file = ExportItem(item);
        if (!file.isEmpty())
            files << file;
    }
    return files;
}

QMimeData* TAttachmentList::BuildDragData() {
    QList<QUrl> urls;
    for (const QString& file : ExportSelectedAttachments())
        urls << QUrl::fromLocalFile(file);
    // Nothing selected or no work directory: no drag at all.
    if (urls.isEmpty())
        return nullptr;
    auto* data = new QMimeData;
    data->setUrls(urls);
    return data;
}

void TAttachmentList::StartDrag() {
    QMimeData* data = nullptr;
    try {
        // Everything is written before the drag begins, so the target receives complete files; on
        // failure no drag starts.
        data = BuildDragData();
    } catch (const NuvixError& e) {
        MessageBox::showError(e.text());
        return;
    }
    if (!data)
        return;
    auto* drag = new QDrag(List());
    drag->setMimeData(data);
    // exec runs its own event loop until the drop finishes or is cancelled; only a copy is
    // offered.
    drag->exec(Qt::CopyAction);
}

bool TAttachmentList::DragEvent(QEvent* event) {
    // Only DragEnter, DragMove and Drop come here, and all of those derive from QDropEvent, so the
    // cast holds.
    auto* drop = static_cast<QDropEvent*>(event);
    // Our own items dragged back would come in again as copies from the work directory.
    const bool fromUs = drop->source() == List() || drop->source() == List()->viewport();
    // Returning true with the event ignored refuses the drag; a drag of only non-local URLs is
    // refused the same way.
    if (fromUs || droppedFiles(drop->mimeData()).isEmpty()) {
        event->ignore();
        return true;
    }
    // Accepting on DragEnter and DragMove keeps a copy cursor; files are added on Drop alone.
    drop->setDropAction(Qt::CopyAction);
    drop->accept();
    if (event->type() == QEvent::Drop)
        AddFiles(droppedFiles(drop->mimeData()));
    return true;
}

bool TAttachmentList::MouseEvent(QEvent* event) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (event->type() == QEvent::MouseButtonPress) {
        // A press arms the drag only when the left button hits an item. It is still passed on
        // (false) so selection works as usual.
        m_pressed = mouse->button() == Qt::LeftButton && List()->itemAt(mouse->position().toPoint());
        m_pressPos = mouse->position().toPoint();
        return false;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        m_pressed = false;
        return false;
    }
    // Short moves pass through: 4 right and 3 down is a Manhattan length of 7, under a drag
    // distance of 10.
    if (!m_pressed || !(mouse->buttons() & Qt::LeftButton) ||
        (mouse->position().toPoint() - m_pressPos).manhattanLength() < QApplication::startDragDistance())
        return false;
    // Disarmed first, so one press starts at most one drag.
    m_pressed = false;
    StartDrag();
    return true;
}

bool TAttachmentList::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        if (watched == List()->viewport())
            return DragEvent(event);
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
        if (watched == List()->viewport())
            return MouseEvent(event);
        break;
    case QEvent::KeyRelease:
        // The release of Delete is taken, not the press, which still reaches the list.
        if (watched == List() && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
            DeleteSelectedAttachments();
            return true;
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
