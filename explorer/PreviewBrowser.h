#pragma once
// The web view of the preview. Its pages are inert by their own settings, whatever the document:
// no script runs, nothing is fetched from the network, no file is read from outside the folder the
// preview shows from (the rule of every page that shows mail, MailPageRequests), and the page
// never navigates elsewhere;
// links go to the desktop's browser. A page whose load has not finished a few seconds after it
// was asked for is dropped, with its renderer, when the next document is asked for, and so is a
// page that fails to show our own file or keeps a newer document waiting: a message that keeps a
// renderer busy never keeps the next one from showing.
#include <QElapsedTimer>
#include <QUrl>
#include <QWebEngineView>

class QTimer;
class QWebEngineLoadingInfo;
class QWebEnginePage;
class QWebEngineProfile;

class TPreviewBrowser : public QWebEngineView {
    Q_OBJECT
public:
    // How long a load may run before the page counts as stuck (the stuck watch's interval).
    static constexpr int kStuckAfterMs = 3000;

    explicit TPreviewBrowser(QWebEngineProfile* profile, QWidget* parent = nullptr);

    // Shows the file `path`, which lies inside `folder`; pages show nothing from outside it.
    void ShowDocument(const QString& path, const QString& folder);
    // Shows an empty page.
    void ShowBlank();
    // The document last asked for has not finished loading for the stuck watch's interval.
    bool LoadStuck() const;
    // Runs while a document waits behind an earlier load; its interval is how long a load may run
    // before the page counts as stuck.
    QTimer* StuckWatch() const { return m_stuckWatch; }

signals:
    // The document last asked for has finished loading (ok: without an error).
    void DocumentLoaded(bool ok);

private:
    void Navigate(const QUrl& url);
    void ReplacePage();
    void PageLoadingChanged(const QWebEngineLoadingInfo& info);
    void StuckWatchTimeout();
    // Shows the document asked for in a new page (once per document).
    void RetryInNewPage();

    QWebEngineProfile* m_profile;
    QWebEnginePage* m_page = nullptr;  // ours; the view never owns it
    QString m_folder;
    QUrl m_pending;              // the document asked for while its load runs
    QElapsedTimer m_pendingSince;
    bool m_queuedBehind = false;  // asked for while an earlier load still ran in the same page
    bool m_retried = false;       // the document asked for was already given a new page
    QTimer* m_stuckWatch;
};
