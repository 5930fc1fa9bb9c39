#include "PreviewBrowser.h"

#include "ui/OutsideLinks.h"

#include <QDir>
#include <QTimer>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>

namespace {

bool IsBlank(const QUrl& url) { return url == QUrl(QStringLiteral("about:blank")); }

// A local file inside `folder`.
bool InsideFolder(const QUrl& url, const QString& folder) {
    if (!url.isLocalFile() || folder.isEmpty())
        return false;
    return QDir::cleanPath(url.toLocalFile()).startsWith(QDir::cleanPath(folder) + QLatin1Char('/'));
}

class TPreviewPage : public QWebEnginePage {
public:
    TPreviewPage(QWebEngineProfile* profile, QObject* parent);

    // The folder whose files the page may show; nothing outside it is read.
    QString Folder;

    // The only documents the page shows: an empty page and files inside Folder.
    bool MayShow(const QUrl& url) const { return IsBlank(url) || InsideFolder(url, Folder); }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override {
        if (type == NavigationTypeLinkClicked) {
            OutsideLinks::open(url);
            return false;
        }
        // No refresh, form or frame ever takes the page or a frame in it anywhere.
        return isMainFrame ? MayShow(url) : IsBlank(url);
    }
};

// Every request of the page except the document it was asked to show is refused: no picture,
// style, font, frame or prefetch from the network or from another file.
class TPreviewRequests : public QWebEngineUrlRequestInterceptor {
public:
    explicit TPreviewRequests(TPreviewPage* page) : QWebEngineUrlRequestInterceptor(page), m_page(page) {}
    void interceptRequest(QWebEngineUrlRequestInfo& info) override {
        info.block(info.resourceType() != QWebEngineUrlRequestInfo::ResourceTypeMainFrame || !m_page->MayShow(info.requestUrl()));
    }

private:
    TPreviewPage* m_page;
};

TPreviewPage::TPreviewPage(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent) {
    setUrlRequestInterceptor(new TPreviewRequests(this));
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
    static_cast<TPreviewPage*>(m_page)->Folder = folder;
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
    fresh->Folder = m_folder;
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
