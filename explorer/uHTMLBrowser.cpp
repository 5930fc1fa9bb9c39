/*
 * Hosts a message preview: a web view above a foldable attachment strip, in a vertical splitter.
 * ShowMail loads the prepared archive and remembers the message and its work directory. When the
 * page has loaded, that message's attachment rows are read from the store into the strip, and
 * NavigateComplete is emitted. Every preview shares one off-the-record profile without a cache,
 * and the splitter handle moves only while the strip is expanded.
 */
#include "uHTMLBrowser.h"

#include "AttachmentStrip.h"
#include "PreviewBrowser.h"
#include "Rollout.h"
#include "store/AttachmentRows.h"
#include "uDataUtilities.h"

#include "core/MessageBox.h"
#include "core/ShowErrors.h"

#include <QDesktopServices>
#include <QSplitter>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineHistory>
#include <QWebEngineProfile>

namespace {

// The height the strip takes when the rollout expands; the web view gets the rest.
constexpr int kExpandedStripHeight = 65;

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

// The child widgets are created in the initializer list and then placed in the splitter, which
// parents them.
TFrameBrowser::TFrameBrowser(QWidget* parent)
    : QWidget(parent),
      m_browser(new TPreviewBrowser(PreviewProfile())),
      m_splitter(new QSplitter(Qt::Vertical, this)),
      m_rollout(new TRollout),
      m_list(new TAttachmentStrip) {
    setObjectName(QStringLiteral("FrameBrowser"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_splitter);

    m_browser->setObjectName(QStringLiteral("HTMLBrowser"));
    connect(m_browser, &TPreviewBrowser::DocumentLoaded, this, &TFrameBrowser::HTMLBrowserNavigateComplete2);

    m_rollout->setObjectName(QStringLiteral("AttachmentsJvRollout"));
    m_rollout->SetCaption(QStringLiteral("Attachments"));
    m_list->setObjectName(QStringLiteral("AttachMentJvListView"));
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
    // The handle starts disabled to match the collapsed rollout; Expand and Collapse toggle it.
    m_splitter->handle(1)->setEnabled(false);

    // The directory is read at each export, so it follows the work directory of the latest
    // ShowMail.
    m_list->ExportDirectory = [this] { return m_workFolder; };
    OpenFile = [](const QString& path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
    connect(m_list, &QListWidget::itemDoubleClicked, this, &TFrameBrowser::OpenAttachment);
    connect(m_list, &TAttachmentStrip::CountChanged, this, &TFrameBrowser::UpdateAttachmentCaption);
}

TFrameBrowser::~TFrameBrowser() { ClearAttachments(); }

// The ID is set and the attachments are cleared before the check, so an unreadable message still
// empties the strip. In that case the work folder and the To text keep their old values.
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
    // The blank page shown by ClearPreview, and an empty URL, load no attachments.
    // NavigateComplete is emitted in every case.
    if (!url.isEmpty() && url != QUrl(QStringLiteral("about:blank"))) {
        ShowingErrors([&] {
            for (const TAttachmentRow& row : AttachmentRows::AttachmentsOf(m_mailId)) {
                auto attachment = std::make_unique<TDBAttachement>();
                attachment->Id = row.ID;
                attachment->FileName = row.FileName;
                attachment->Size = row.Size;
                m_list->AddAttachmentItem(std::move(attachment));
            }
        });
    }
    emit NavigateComplete(ok);
}

void TFrameBrowser::UpdateAttachmentCaption() {
    m_rollout->SetCaption(m_list->Caption());
}

void TFrameBrowser::ClearAttachments() { m_list->ClearAttachments(); }

void TFrameBrowser::AttachmentsJvRolloutExpand() {
    m_attachmentsExpanded = true;
    m_splitter->handle(1)->setEnabled(true);
    const int total = m_splitter->height();
    // Example: a 400-pixel splitter gives 335 and 65. Below 65 pixels, the view gets 0.
    m_splitter->setSizes({std::max(0, total - kExpandedStripHeight), kExpandedStripHeight});
}

void TFrameBrowser::AttachmentsJvRolloutCollapse() {
    m_attachmentsExpanded = false;
    m_splitter->handle(1)->setEnabled(false);
}

// An empty path means nothing was exported, so nothing is opened.
void TFrameBrowser::OpenAttachment(QListWidgetItem* item) {
    ShowingErrors([&] {
        if (const QString path = m_list->ExportItem(item); !path.isEmpty())
            OpenFile(path);
    });
}

