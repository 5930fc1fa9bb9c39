#include "uHTMLBrowser.h"

#include "PreviewBrowser.h"
#include "Rollout.h"
#include "StrMan.h"
#include "SysImg.h"
#include "store/AttachmentRows.h"
#include "uDataUtilities.h"

#include "FileNames.h"
#include "core/MessageBox.h"
#include "core/ShowErrors.h"

#include <QApplication>
#include <QDesktopServices>
#include <QCollator>
#include <QDir>
#include <QDrag>
#include <QFileDialog>
#include <QFileInfo>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QSplitter>
#include <QVBoxLayout>
#include <QWebEngineHistory>
#include <QWebEngineProfile>

namespace {

constexpr int kExpandedStripHeight = 65;

// A list entry owning its attachment; entries sort by name as people read them.
class TAttachmentItem : public QListWidgetItem {
public:
    explicit TAttachmentItem(std::unique_ptr<TMailAttachement> a) : Attachment(std::move(a)) {}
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

TMailAttachement* AttachmentOf(const QListWidgetItem* item) {
    auto* entry = dynamic_cast<const TAttachmentItem*>(item);
    return entry ? entry->Attachment.get() : nullptr;
}

}  // namespace

QWebEngineProfile* TFrameBrowser::PreviewProfile() {
    // Never freed: deleting a profile before its last page warns and can crash.
    static QWebEngineProfile* const profile = [] {
        auto* p = new QWebEngineProfile;  // no storage name: off the record
        p->setHttpCacheType(QWebEngineProfile::NoCache);
        p->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
        return p;
    }();
    return profile;
}

TFrameBrowser::TFrameBrowser(QWidget* parent)
    : QWidget(parent),
      m_browser(new TPreviewBrowser(PreviewProfile())),
      m_splitter(new QSplitter(Qt::Vertical, this)),
      m_rollout(new TRollout),
      m_list(new QListWidget),
      m_popup(new QMenu(this)),
      m_icons(new TSysImageList(this)) {
    setObjectName(QStringLiteral("FrameBrowser"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_splitter);

    m_browser->setObjectName(QStringLiteral("HTMLBrowser"));
    connect(m_browser, &TPreviewBrowser::DocumentLoaded, this, &TFrameBrowser::HTMLBrowserNavigateComplete2);

    m_rollout->setObjectName(QStringLiteral("AttachmentsJvRollout"));
    m_rollout->SetCaption(QStringLiteral("Attachments"));
    m_list->setObjectName(QStringLiteral("AttachMentJvListView"));
    m_list->setViewMode(QListView::ListMode);
    m_list->setFlow(QListView::TopToBottom);
    m_list->setWrapping(true);
    m_list->setResizeMode(QListView::Adjust);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setIconSize(m_icons->ImageSize());
    m_list->setSortingEnabled(true);
    m_list->setDragEnabled(false);  // the drag is ours: it exports the files first
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_list->viewport()->installEventFilter(this);
    m_rollout->SetContent(m_list);
    connect(m_rollout, &TRollout::OnExpand, this, &TFrameBrowser::AttachmentsJvRolloutExpand);
    connect(m_rollout, &TRollout::OnCollapse, this, &TFrameBrowser::AttachmentsJvRolloutCollapse);

    m_splitter->setObjectName(QStringLiteral("AttachmentsdfsSplitter"));
    m_splitter->setHandleWidth(10);
    m_splitter->addWidget(m_browser);
    m_splitter->addWidget(m_rollout);
    m_splitter->setStretchFactor(0, 1);
    m_splitter->setStretchFactor(1, 0);
    m_splitter->setCollapsible(0, false);
    m_splitter->setCollapsible(1, false);
    m_splitter->handle(1)->setCursor(Qt::SizeVerCursor);
    m_splitter->handle(1)->setEnabled(false);

    m_popup->setObjectName(QStringLiteral("AttachmentPopupMenu"));
    QAction* add = m_popup->addAction(QStringLiteral("Add..."));
    add->setObjectName(QStringLiteral("AddAttachments"));
    add->setVisible(false);
    QAction* remove = m_popup->addAction(QStringLiteral("Delete"));
    remove->setObjectName(QStringLiteral("DeleteAttachments"));
    remove->setVisible(false);
    QAction* save = m_popup->addAction(QStringLiteral("Save to..."));
    save->setObjectName(QStringLiteral("Saveas1"));
    connect(save, &QAction::triggered, this, &TFrameBrowser::Saveas1Click);
    connect(m_list, &QListWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { m_popup->exec(m_list->viewport()->mapToGlobal(pos)); });

    ChooseDirectory = [](QWidget* owner) { return QFileDialog::getExistingDirectory(owner); };
    OpenFile = [](const QString& path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
    connect(m_list, &QListWidget::itemDoubleClicked, this, &TFrameBrowser::OpenAttachment);
}

TFrameBrowser::~TFrameBrowser() { ClearAttachments(); }

void TFrameBrowser::ShowMail(qint32 mailId, const TPreviewArchive& archive, const QString& workDirectory) {
    m_mailId = mailId;
    ClearAttachments();
    if (!archive.readable) {
        MessageBox::show(QStringLiteral("Error reading file %1").arg(archive.emlPath), MsgButtons::Ok, MsgIcon::Error);
        return;
    }
    m_browser->ShowDocument(archive.archivePath, workDirectory);
    m_toText = archive.toText;
    m_workFolder = workDirectory;
}

void TFrameBrowser::ClearPreview() {
    m_browser->ShowBlank();
    ClearAttachments();
}

void TFrameBrowser::HTMLBrowserNavigateComplete2(bool ok) {
    // Each archive lives in a work directory that goes away: no way back to it.
    m_browser->history()->clear();
    const QUrl url = m_browser->url();
    if (!url.isEmpty() && url != QUrl(QStringLiteral("about:blank"))) {
        ShowingErrors([&] {
            for (const TAttachmentRow& row : AttachmentRows::AttachmentsOf(m_mailId)) {
                auto attachment = std::make_unique<TDBAttachement>();
                attachment->Id = row.ID;
                attachment->FileName = row.FileName;
                attachment->Size = row.Size;
                AddAttachmentItem(std::move(attachment));
            }
            UpdateAttachmentCaption();
        });
    }
    emit NavigateComplete(ok);
}

void TFrameBrowser::AddAttachmentItem(std::unique_ptr<TMailAttachement> attachment) {
    if (IsAttachmentListed(*attachment))
        return;
    const QString name = MailFileNames::withoutDirectionTurns(attachment->FileName);  // rows stored long ago too
    auto* item = new TAttachmentItem(std::move(attachment));
    item->setText(name);
    item->setIcon(m_icons->Icon(m_icons->GetIconIndex(StringManager.Trim(name))));
    // Shown as it is: a name like "<b>x</b>" is no markup.
    item->setToolTip(QStringLiteral("<p style='white-space:pre'>%1</p>").arg(name.toHtmlEscaped()));
    m_list->addItem(item);
    UpdateAttachmentCaption();
}

bool TFrameBrowser::IsAttachmentListed(const TMailAttachement& attachment) const {
    for (int i = 0; i < m_list->count(); ++i) {
        const TMailAttachement* listed = AttachmentOf(m_list->item(i));
        if (!listed || !StringManager.SameWords(listed->FileName, attachment.FileName, true))
            continue;
        if (dynamic_cast<const TEMLAttachement*>(listed))
            return true;
        const auto* a = dynamic_cast<const TDBAttachement*>(listed);
        const auto* b = dynamic_cast<const TDBAttachement*>(&attachment);
        if (a && b && a->Id == b->Id)
            return true;
        const auto* fa = dynamic_cast<const TFileAttachement*>(listed);
        const auto* fb = dynamic_cast<const TFileAttachement*>(&attachment);
        if (fa && fb && StringManager.SameWords(fa->Path, fb->Path, true))
            return true;
    }
    return false;
}

void TFrameBrowser::UpdateAttachmentCaption() {
    m_rollout->SetCaption(m_list->count() == 0 ? QStringLiteral("Attachments")
                                               : QStringLiteral("Attachments (%1)").arg(m_list->count()));
}

void TFrameBrowser::ClearAttachments() {
    m_list->clear();  // the entries own their attachments
    m_rollout->SetCaption(QStringLiteral("Attachments"));
}

void TFrameBrowser::AttachmentsJvRolloutExpand() {
    m_attachmentsExpanded = true;
    m_splitter->handle(1)->setEnabled(true);
    const int total = m_splitter->height();
    m_splitter->setSizes({std::max(0, total - kExpandedStripHeight), kExpandedStripHeight});
}

void TFrameBrowser::AttachmentsJvRolloutCollapse() {
    m_attachmentsExpanded = false;
    m_splitter->handle(1)->setEnabled(false);
}

QList<TMailAttachement*> TFrameBrowser::SelectedAttachmentObjects() const {
    QList<TMailAttachement*> result;
    for (int i = 0; i < m_list->count(); ++i)
        if (m_list->item(i)->isSelected())
            if (TMailAttachement* a = AttachmentOf(m_list->item(i)))
                result.append(a);
    return result;
}

QString TFrameBrowser::ExportPath(const TMailAttachement& attachment) const {
    // One directory per attachment row: two attachments of one name stay two files.
    const auto* row = dynamic_cast<const TDBAttachement*>(&attachment);
    return m_workFolder + QString::number(row ? row->Id : 0) + QLatin1Char('/') +
           MailFileNames::safeBaseName(attachment.FileName);
}

QStringList TFrameBrowser::SelectedAttachmentPaths() const {
    QStringList paths;
    for (const TMailAttachement* a : SelectedAttachmentObjects())
        paths << ExportPath(*a);
    return paths;
}

QString TFrameBrowser::Export(TMailAttachement& attachment) {
    const QString path = ExportPath(attachment);
    if (QFileInfo::exists(path))
        return path;  // exported for an earlier drag
    const QString directory = QFileInfo(path).path();
    QDir().mkpath(directory);
    return attachment.SaveIntoDirectory(directory);
}

void TFrameBrowser::ExportSelectedAttachments() {
    if (m_workFolder.isEmpty())
        return;  // never the current directory
    for (TMailAttachement* a : SelectedAttachmentObjects())
        Export(*a);
}

void TFrameBrowser::OpenAttachment(QListWidgetItem* item) {
    ShowingErrors([&] {
        if (TMailAttachement* a = AttachmentOf(item); a && !m_workFolder.isEmpty())
            if (const QString path = Export(*a); !path.isEmpty())
                OpenFile(path);
    });
}

QMimeData* TFrameBrowser::BuildFileDropData() {
    if (m_workFolder.isEmpty())
        return nullptr;
    ExportSelectedAttachments();
    QList<QUrl> urls;
    for (const QString& path : SelectedAttachmentPaths())
        if (QFileInfo::exists(path))
            urls << QUrl::fromLocalFile(path);
    if (urls.isEmpty())
        return nullptr;
    auto* data = new QMimeData;
    data->setUrls(urls);
    return data;
}

void TFrameBrowser::StartDrag() {
    QMimeData* data = nullptr;
    if (!ShowingErrors([&] { data = BuildFileDropData(); }) || !data)
        return;
    auto* drag = new QDrag(m_list);
    drag->setMimeData(data);
    drag->exec(Qt::CopyAction);  // the exported files stay in the work directory
}

bool TFrameBrowser::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_list->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto* e = static_cast<QMouseEvent*>(event);
            if (e->button() == Qt::LeftButton)
                m_dragStart = e->position().toPoint();
        } else if (event->type() == QEvent::MouseMove) {
            auto* e = static_cast<QMouseEvent*>(event);
            if ((e->buttons() & Qt::LeftButton) && !SelectedAttachmentObjects().isEmpty() &&
                (e->position().toPoint() - m_dragStart).manhattanLength() >= QApplication::startDragDistance()) {
                StartDrag();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TFrameBrowser::Saveas1Click() {
    ShowingErrors([&] {
        const QString directory = ChooseDirectory(this);
        if (directory.isEmpty())
            return;
        // A sender's name never replaces a file that is there, and never makes a hidden one.
        for (TMailAttachement* a : SelectedAttachmentObjects())
            a->SaveIntoDirectory(directory);
    });
}
