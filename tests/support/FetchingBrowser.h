#pragma once
// A shown web view with a profile of its own that fetches whatever a local page asks for: the
// control that shows a document does try to reach out, beside a view of ours that must not let it.
#include <QString>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

class FetchingBrowser {
public:
    explicit FetchingBrowser(const QString& file) {
        m_view.setPage(new QWebEnginePage(&m_profile, &m_view));
        m_view.settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
        m_view.resize(600, 400);
        m_view.show();
        m_view.load(QUrl::fromLocalFile(file));
    }

private:
    QWebEngineProfile m_profile;  // goes after the view and its page
    QWebEngineView m_view;
};
