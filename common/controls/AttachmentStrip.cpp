/*
 * Shows mail attachments as a wrapping list of named entries, kept sorted by name, each entry
 * owning one attachment object. Files come in from the Add dialog or from a drop of local files,
 * and are skipped when an equal attachment is already listed; adding, deleting and clearing emit
 * CountChanged. Dragging out first writes the selected attachments into numbered folders under the
 * directory ExportDirectory gives, remembers each written file so a later drag reuses it, and
 * hands the files' URLs to a QDrag. SetEditable hides the Add and Delete menu actions and gates
 * deleting, the Add dialog and drops; saving to a folder works either way.
 */
#include "AttachmentStrip.h"

#include "FileNames.h"
#include "StrMan.h"
#include "SysImg.h"
#include "core/ShowErrors.h"

#include <QApplication>
#include <QCollator>
#include <QDir>
#include <QDrag>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>

namespace {

// An entry owning its attachment; entries sort by name as people read them.
class TAttachmentItem : public QListWidgetItem {
public:
    explicit TAttachmentItem(std::unique_ptr<TMailAttachement> attachment) : Attachment(std::move(attachment)) {}
    // Used by the list's sorting; numeric mode puts "file2" before "file10", and the collator is
    // built once and shared by all comparisons.
    bool operator<(const QListWidgetItem& other) const override {
        static const QCollator collator = [] {
            QCollator c;
            c.setCaseSensitivity(Qt::CaseInsensitive);
            c.setNumericMode(true);
            return c;
        }();
        return collator.compare(text(), other.text()) < 0;
    }
    std::unique_ptr<TMailAttachement> Attachment;
};

// The local files of a drop; other addresses are no files to attach.
QStringList droppedFiles(const QMimeData* data) {
    // Addresses that are not local files, such as web links, are left out; null data gives an
    // empty list.
    QStringList files;
    if (data)
        for (const QUrl& url : data->urls())
            if (url.isLocalFile())
                files << url.toLocalFile();
    return files;
}

// What tells one attachment from another: its stored row, its file, or its part of a message file.
QString IdentityOf(const TMailAttachement& a) {
    // Keys for the export cache: "row:<Id>", "file:<path>" or "part:<index>:<eml path>"; any other
    // kind gets an empty key.
    if (const auto* row = dynamic_cast<const TDBAttachement*>(&a))
        return QStringLiteral("row:%1").arg(row->Id);
    if (const auto* file = dynamic_cast<const TFileAttachement*>(&a))
        return QStringLiteral("file:") + file->Path;
    if (const auto* part = dynamic_cast<const TEMLAttachement*>(&a))
        return QStringLiteral("part:%1:").arg(part->Index) + part->EmlPath;
    return QString();
}

// The default for ChooseDirectory; returns empty when the dialog is cancelled or nothing is
// selected.
QString pickDirectory(QWidget* owner) {
    QFileDialog dialog(owner);
    dialog.setObjectName(QStringLiteral("JvSelectDirectory"));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

}  // namespace

TAttachmentStrip::TAttachmentStrip(QWidget* parent)
    : QListWidget(parent), m_popup(new QMenu(this)), m_icons(new TSysImageList(this)) {
    ChooseDirectory = pickDirectory;
    // Left-to-right flow with wrapping and Adjust lays entries out in rows that rewrap when the
    // width changes.
    setViewMode(QListView::ListMode);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setIconSize(m_icons->ImageSize());
    setSortingEnabled(true);
    // The drag out is ours (the files are written first); drops of files are taken by hand.
    setDragEnabled(false);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);

    m_popup->setObjectName(QStringLiteral("AttachmentPopupMenu"));
    // SetEditable and AttachmentPopupMenuPopup find these actions by their object names, so
    // renaming one breaks those lookups.
    m_popup->addAction(QStringLiteral("Add..."), this, &TAttachmentStrip::AddAttachmentsClick)
        ->setObjectName(QStringLiteral("AddAttachments"));
    m_popup->addAction(QStringLiteral("Delete"), this, &TAttachmentStrip::DeleteSelectedAttachments)
        ->setObjectName(QStringLiteral("DeleteAttachments"));
    m_popup->addAction(QStringLiteral("Save to..."), this, &TAttachmentStrip::Saveas1Click)
        ->setObjectName(QStringLiteral("Saveas1"));
    connect(m_popup, &QMenu::aboutToShow, this, &TAttachmentStrip::AttachmentPopupMenuPopup);
    setContextMenuPolicy(Qt::CustomContextMenu);
    // The position arrives in viewport coordinates, so it is mapped through the viewport to place
    // the menu under the pointer.
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { m_popup->popup(viewport()->mapToGlobal(pos)); });
    // Called once the actions exist: the strip starts read-only, with Add and Delete hidden until
    // a caller enables editing.
    SetEditable(false);
}

TAttachmentStrip::~TAttachmentStrip() = default;

// ---- the entries

TMailAttachement* TAttachmentStrip::AttachmentOf(const QListWidgetItem* item) {
    // Entries of any other item type give nullptr, which Attachments and SelectedAttachmentObjects
    // skip.
    auto* entry = dynamic_cast<const TAttachmentItem*>(item);
    return entry ? entry->Attachment.get() : nullptr;
}

void TAttachmentStrip::AddAttachmentItem(std::unique_ptr<TMailAttachement> attachment) {
    // A null or already listed attachment is destroyed on return with its unique pointer.
    if (!attachment || IsAttachmentListed(*attachment))
        return;
    const QString name = MailFileNames::withoutDirectionTurns(attachment->FileName);  // rows stored long ago too
    auto* item = new TAttachmentItem(std::move(attachment));
    item->setText(name);
    // The icon is looked up by the trimmed name.
    item->setIcon(m_icons->Icon(m_icons->GetIconIndex(StringManager.Trim(name))));
    // Shown as it is: a name like "<b>x</b>" is no markup.
    item->setToolTip(QStringLiteral("<p style='white-space:pre'>%1</p>").arg(name.toHtmlEscaped()));
    // With sorting enabled the entry lands at its sorted place, not at the end.
    addItem(item);
    emit CountChanged();
}

// Two attachments match only when their file names match under SameWords and they are the same
// kind with the same source: same EML path and part index, same row Id, or same file path; two
// files named alike in different folders are both listed.
bool TAttachmentStrip::IsAttachmentListed(const TMailAttachement& attachment) const {
    for (const TMailAttachement* listed : Attachments()) {
        if (!StringManager.SameWords(listed->FileName, attachment.FileName, true))
            continue;
        const auto* emlListed = dynamic_cast<const TEMLAttachement*>(listed);
        const auto* eml = dynamic_cast<const TEMLAttachement*>(&attachment);
        if (emlListed && eml && emlListed->EmlPath == eml->EmlPath && emlListed->Index == eml->Index)
            return true;
        const auto* rowListed = dynamic_cast<const TDBAttachement*>(listed);
        const auto* row = dynamic_cast<const TDBAttachement*>(&attachment);
        if (rowListed && row && rowListed->Id == row->Id)
            return true;
        const auto* fileListed = dynamic_cast<const TFileAttachement*>(listed);
        const auto* file = dynamic_cast<const TFileAttachement*>(&attachment);
        if (fileListed && file && StringManager.SameWords(fileListed->Path, file->Path, true))
            return true;
    }
    return false;
}

void TAttachmentStrip::ClearAttachments() {
    // Deleting the entries deletes their attachment objects with them.
    clear();  // the entries own their attachments
    emit CountChanged();
}

QList<TMailAttachement*> TAttachmentStrip::Attachments() const {
    QList<TMailAttachement*> result;
    for (int i = 0; i < count(); ++i)
        if (TMailAttachement* a = AttachmentOf(item(i)))
            result << a;
    return result;
}

QList<TMailAttachement*> TAttachmentStrip::SelectedAttachmentObjects() const {
    QList<TMailAttachement*> result;
    for (int i = 0; i < count(); ++i)
        if (item(i)->isSelected())
            if (TMailAttachement* a = AttachmentOf(item(i)))
                result << a;
    return result;
}

QString TAttachmentStrip::Caption() const {
    // Three entries give "Attachments (3)"; an empty strip shows no count.
    return count() == 0 ? QStringLiteral("Attachments") : QStringLiteral("Attachments (%1)").arg(count());
}

// ---- what the user does

void TAttachmentStrip::SetEditable(bool editable) {
    m_editable = editable;
    for (const char* name : {"AddAttachments", "DeleteAttachments"})
        if (QAction* action = m_popup->findChild<QAction*>(QLatin1String(name)))
            action->setVisible(editable);
}

void TAttachmentStrip::AttachmentPopupMenuPopup() {
    // Every action except Add is enabled only while something is selected; visibility stays as
    // SetEditable left it.
    const bool selected = !selectedItems().isEmpty();
    for (QAction* action : m_popup->actions())
        if (action->objectName() != QLatin1String("AddAttachments"))
            action->setEnabled(selected);
}

void TAttachmentStrip::AddAttachmentsClick() {
    if (!m_editable)
        return;
    QFileDialog dialog(window());
    dialog.setObjectName(QStringLiteral("AttachmentJvOpenDialog2000"));
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (dialog.exec() == QDialog::Accepted)
        AddFiles(dialog.selectedFiles());
}

void TAttachmentStrip::AddFiles(const QStringList& paths) {
    // Stops at the first path that is not a readable regular file, after one error message:
    // earlier files stay added and later ones are not added.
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
        // Sizes past INT_MAX are capped, so a 3 GiB file records 2147483647.
        attachment->Size = int(qMin<qint64>(info.size(), INT_MAX));
        AddAttachmentItem(std::move(attachment));
    }
}

void TAttachmentStrip::DeleteSelectedAttachments() {
    if (!m_editable)
        return;
    // Walking backwards keeps takeItem from shifting the indices still to be checked; CountChanged
    // is emitted even when nothing was removed.
    for (int i = count() - 1; i >= 0; --i)
        if (item(i)->isSelected())
            delete takeItem(i);  // the item owns its attachment object
    emit CountChanged();
}

void TAttachmentStrip::Saveas1Click() {
    const QString folder = ChooseDirectory(window());
    if (!folder.isEmpty())
        SaveSelectedAttachments(folder);
}

void TAttachmentStrip::SaveSelectedAttachments(const QString& folder) {
    // A throw from one save ends the loop, so later selected attachments are not saved.
    ShowingErrors([&] {
        // A sender's name never replaces a file that is there, and never makes a hidden one.
        for (TMailAttachement* attachment : SelectedAttachmentObjects())
            attachment->SaveIntoDirectory(folder);
    });
}

// ---- exporting

QString TAttachmentStrip::ExportItem(QListWidgetItem* item) {
    // Returns empty when the item holds no attachment or no export directory is given.
    TMailAttachement* attachment = AttachmentOf(item);
    const QString directory = ExportDirectory ? ExportDirectory() : QString();
    if (!attachment || directory.isEmpty())
        return QString();  // never the current directory
    // A new directory resets the cache and the folder counter, so folders there start again at 1.
    if (directory != m_exportedTo) {
        m_exportedTo = directory;
        m_exported.clear();
        m_exportFolders = 0;
    }
    const QString identity = IdentityOf(*attachment);
    const QString written = m_exported.value(identity);
    if (!written.isEmpty() && QFileInfo(written).isFile())
        return written;  // what a drop target changed stays as it is
    // A folder of its own for each attachment, so each keeps its own name.
    const QString folder = directory + QStringLiteral("drag/%1/").arg(++m_exportFolders);
    if (!QDir().mkpath(folder))
        throw FileError(QStringLiteral("Cannot create the folder %1").arg(QDir::toNativeSeparators(folder)));
    const QString path = attachment->SaveIntoDirectory(folder);
    // An empty path from the save is not cached, so the next drag tries again in a new folder.
    if (!path.isEmpty())
        m_exported.insert(identity, path);
    return path;
}

QStringList TAttachmentStrip::ExportSelectedAttachments() {
    QStringList files;
    // Exports the selected entries in list order; ones that yield no file are left out, and a
    // throw from ExportItem ends the whole export.
    for (int i = 0; i < count(); ++i)
        if (item(i)->isSelected())
            if (const QString file = ExportItem(item(i)); !file.isEmpty())
                files << file;
    return files;
}

QMimeData* TAttachmentStrip::BuildDragData() {
    QList<QUrl> urls;
    for (const QString& file : ExportSelectedAttachments())
        urls << QUrl::fromLocalFile(file);
    // Nothing exported means no data and so no drag.
    if (urls.isEmpty())
        return nullptr;
    auto* data = new QMimeData;
    data->setUrls(urls);
    return data;
}

void TAttachmentStrip::StartDrag() {
    QMimeData* data = nullptr;
    // No drag starts when building the data fails or yields nothing; errors are shown by
    // ShowingErrors.
    if (!ShowingErrors([&] { data = BuildDragData(); }) || !data)
        return;
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    drag->exec(Qt::CopyAction);  // the exported files stay in the export directory
}

// ---- events

void TAttachmentStrip::mousePressEvent(QMouseEvent* event) {
    // Only a left press on an entry arms a drag; a press on empty space leaves the base class's
    // rubber-band selection alone.
    m_pressed = event->button() == Qt::LeftButton && itemAt(event->position().toPoint());
    m_pressPos = event->position().toPoint();
    QListWidget::mousePressEvent(event);
}

void TAttachmentStrip::mouseMoveEvent(QMouseEvent* event) {
    // With a start distance of 10 a move of (6, 4) starts the drag; smaller moves, or moves
    // without the left button, go to the base class.
    if (!m_pressed || !(event->buttons() & Qt::LeftButton) ||
        (event->position().toPoint() - m_pressPos).manhattanLength() < QApplication::startDragDistance()) {
        QListWidget::mouseMoveEvent(event);
        return;
    }
    // Disarmed first so one press starts at most one drag.
    m_pressed = false;
    StartDrag();
}

void TAttachmentStrip::mouseReleaseEvent(QMouseEvent* event) {
    // A release always disarms, so a later move without a new press starts no drag.
    m_pressed = false;
    QListWidget::mouseReleaseEvent(event);
}

bool TAttachmentStrip::TakesDrop(QDropEvent* event) {
    // Our own items dragged back would come in again as copies from the export directory.
    const bool fromUs = event->source() == this || event->source() == viewport();
    // Shared by enter, move and drop so all three accept or refuse alike: refused when read-only,
    // when the drag came from this strip, or when no local file is in it.
    if (!m_editable || fromUs || droppedFiles(event->mimeData()).isEmpty()) {
        event->ignore();
        return false;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    return true;
}

void TAttachmentStrip::dragEnterEvent(QDragEnterEvent* event) { TakesDrop(event); }

void TAttachmentStrip::dragMoveEvent(QDragMoveEvent* event) { TakesDrop(event); }

void TAttachmentStrip::dropEvent(QDropEvent* event) {
    if (TakesDrop(event))
        AddFiles(droppedFiles(event->mimeData()));
}

void TAttachmentStrip::keyReleaseEvent(QKeyEvent* event) {
    // Delete is taken on key release and only while editable; other keys, and Delete when
    // read-only, go to the base class.
    if (event->key() == Qt::Key_Delete && m_editable) {
        DeleteSelectedAttachments();
        return;
    }
    QListWidget::keyReleaseEvent(event);
}
