#include "PreviewBrowser.h"

#include "MailPageRequests.h"
#include "ui/OutsideLinks.h"

#include <QTimer>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

namespace {

bool IsBlank(const QUrl& url) { return url == QUrl(QStringLiteral("about:blank")); }

class TPreviewPage : public QWebEnginePage {
public:
    TPreviewPage(QWebEngineProfile* profile, QObject* parent);

    // The folder whose files the page may show; nothing outside it is read.
    void SetFolder(const QString& folder) { m_requests->setFolder(folder); }

    // The only documents the page shows: an empty page and files inside its folder.
    bool MayShow(const QUrl& url) const { return IsBlank(url) || MailPageRequests::insideFolder(url, m_requests->folder()); }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override {
        if (type == NavigationTypeLinkClicked) {
            OutsideLinks::open(url);
            return false;
        }
        // No refresh, form or frame ever takes the page or a frame in it anywhere.
        return isMainFrame ? MayShow(url) : IsBlank(url);
    }

private:
    MailPageRequests* m_requests;
};

TPreviewPage::TPreviewPage(QWebEngineProfile* profile, QObject* parent)
    : QWebEnginePage(profile, parent), m_requests(new MailPageRequests(this)) {
    // Nothing from the network or from another file: what the archive holds is all it shows.
    m_requests->setDocumentRule([this](const QUrl& url) { return MayShow(url); });
    setUrlRequestInterceptor(m_requests);
    QWebEngineSettings* s = settings();
    for (QWebEngineSettings::WebAttribute off :
         {QWebEngineSettings::JavascriptEnabled, QWebEngineSettings::JavascriptCanOpenWindows,
          QWebEngineSettings::JavascriptCanAccessClipboard, QWebEngineSettings::JavascriptCanPaste,
          QWebEngineSettings::LocalContentCanAccessRemoteUrls, QWebEngineSettings::LocalContentCanAccessFileUrls,
          QWebEngineSettings::LocalStorageEnabled, QWebEngineSettings::PluginsEnabled, QWebEngineSettings::PdfViewerEnabled,
          QWebEngineSettings::AutoLoadIconsForPage, QWebEngineSettings::TouchIconsEnabled,
          QWebEngineSettings::HyperlinkAuditingEnabled, QWebEngineSettings::DnsPrefetchEnabled,
          QWebEngineSettings::NavigateOnDropEnabled, QWebEngineSettings::WebGLEnabled,
          QWebEngineSettings::Accelerated2dCanvasEnabled, QWebEngineSettings::ScreenCaptureEnabled,
          QWebEngineSettings::FullScreenSupportEnabled, QWebEngineSettings::AllowRunningInsecureContent,
          QWebEngineSettings::AllowGeolocationOnInsecureOrigins, QWebEngineSettings::ErrorPageEnabled})
        s->setAttribute(off, false);
    // A click on an address the engine does not load itself (mailto:) comes to
    // acceptNavigationRequest like any link, where the rule for links leaving a mail page decides.
    s->setUnknownUrlSchemePolicy(QWebEngineSettings::AllowUnknownUrlSchemesFromUserInteraction);
    // target="_blank" links and middle clicks ask for a new window instead of navigating.
    connect(this, &QWebEnginePage::newWindowRequested, this,
            [](QWebEngineNewWindowRequest& request) { OutsideLinks::open(request.requestedUrl()); });
}

}  // namespace

TPreviewBrowser::TPreviewBrowser(QWebEngineProfile* profile, QWidget* parent)
    : QWebEngineView(parent), m_profile(profile), m_stuckWatch(new QTimer(this)) {
    m_stuckWatch->setSingleShot(true);
    m_stuckWatch->setInterval(kStuckAfterMs);
    connect(m_stuckWatch, &QTimer::timeout, this, &TPreviewBrowser::StuckWatchTimeout);
    ReplacePage();
}

void TPreviewBrowser::ShowDocument(const QString& path, const QString& folder) {
    m_folder = folder;
    static_cast<TPreviewPage*>(m_page)->SetFolder(folder);
    m_retried = false;
    Navigate(QUrl::fromLocalFile(path));
}

void TPreviewBrowser::ShowBlank() {
    m_retried = false;
    Navigate(QUrl(QStringLiteral("about:blank")));
}

bool TPreviewBrowser::LoadStuck() const {
    return !m_pending.isEmpty() && m_pendingSince.elapsed() >= m_stuckWatch->interval();
}

void TPreviewBrowser::Navigate(const QUrl& url) {
    bool behind = !m_pending.isEmpty();
    if (behind && LoadStuck()) {
        ReplacePage();
        behind = false;
    }
    if (!behind)
        m_pendingSince.start();  // a busy renderer counts from the load that made it busy
    m_pending = url;
    m_queuedBehind = behind;
    if (behind)
        m_stuckWatch->start();
    else
        m_stuckWatch->stop();
    m_page->load(url);
}

void TPreviewBrowser::StuckWatchTimeout() {
    if (!m_pending.isEmpty() && m_queuedBehind && !m_retried)
        RetryInNewPage();  // still waiting behind the earlier load
}

void TPreviewBrowser::RetryInNewPage() {
    m_retried = true;
    const QUrl url = m_pending;
    m_pending = QUrl();
    ReplacePage();
    Navigate(url);
}

void TPreviewBrowser::ReplacePage() {
    QWebEnginePage* old = m_page;
    auto* fresh = new TPreviewPage(m_profile, this);
    fresh->SetFolder(m_folder);
    connect(fresh, &QWebEnginePage::loadingChanged, this, &TPreviewBrowser::PageLoadingChanged);
    m_page = fresh;
    setPage(fresh);
    if (old) {
        old->disconnect(this);
        old->deleteLater();  // its renderer ends with it
    }
}

void TPreviewBrowser::PageLoadingChanged(const QWebEngineLoadingInfo& info) {
    if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus || m_pending.isEmpty() || info.url() != m_pending)
        return;
    const bool ok = info.status() == QWebEngineLoadingInfo::LoadSucceededStatus;
    if (!ok && !m_retried) {
        // Our own file failed to show: the page may still show the one before, so its renderer
        // gets no second chance.
        RetryInNewPage();
        return;
    }
    m_pending = QUrl();
    m_stuckWatch->stop();
    emit DocumentLoaded(ok);
}
