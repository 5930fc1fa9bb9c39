#pragma once
// What a page that shows mail (the preview, the editing surface) may load, whatever its document
// asks for: the document itself, and for its pictures, styles and fonts only the files inside the
// page's own folder or allowed one by one, and what a data: address holds. Nothing comes from the
// network, no frame loads anything, and no other file is opened: a received message reads none of
// the user's files and tells no one that it was read.
#include <QStringList>
#include <QUrl>
#include <QWebEngineUrlRequestInterceptor>
#include <functional>

class MailPageRequests : public QWebEngineUrlRequestInterceptor {
public:
    explicit MailPageRequests(QObject* parent = nullptr);

    // The folder whose files (its subfolders' too) pages may read; none when empty.
    void setFolder(const QString& folder) { m_folder = folder; }
    QString folder() const { return m_folder; }
    // A file pages may read besides (a picture a person chose).
    void allowFile(const QString& path);
    // Which documents the page may show in its window; without a rule the page's own navigation
    // rule decides alone.
    void setDocumentRule(std::function<bool(const QUrl&)> mayShow) { m_mayShow = std::move(mayShow); }

    // Whether a picture, style or font at `url` may be read.
    bool mayRead(const QUrl& url) const;
    // A local file inside `folder` (after "." and ".." are resolved).
    static bool insideFolder(const QUrl& url, const QString& folder);

    void interceptRequest(QWebEngineUrlRequestInfo& info) override;

private:
    QString m_folder;
    QStringList m_files;
    std::function<bool(const QUrl&)> m_mayShow;
};
