#include "MailPageRequests.h"

#include <QDir>

namespace {

// The path of a local file without a host ("file://server/..." names no file of ours).
QString LocalPath(const QUrl& url) {
    if (!url.isLocalFile() || !url.host().isEmpty())
        return QString();
    return QDir::cleanPath(url.toLocalFile());
}

}  // namespace

MailPageRequests::MailPageRequests(QObject* parent) : QWebEngineUrlRequestInterceptor(parent) {}

void MailPageRequests::allowFile(const QString& path) {
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    if (!m_files.contains(clean))
        m_files << clean;
}

bool MailPageRequests::insideFolder(const QUrl& url, const QString& folder) {
    const QString path = LocalPath(url);
    if (path.isEmpty() || folder.isEmpty())
        return false;
    return path.startsWith(QDir::cleanPath(QDir(folder).absolutePath()) + QLatin1Char('/'));
}

bool MailPageRequests::mayRead(const QUrl& url) const {
    if (url.scheme() == QLatin1String("data"))
        return true;  // what the document carries in itself
    return insideFolder(url, m_folder) || (!LocalPath(url).isEmpty() && m_files.contains(LocalPath(url)));
}

void MailPageRequests::interceptRequest(QWebEngineUrlRequestInfo& info) {
    switch (info.resourceType()) {
    case QWebEngineUrlRequestInfo::ResourceTypeMainFrame:
        info.block(m_mayShow && !m_mayShow(info.requestUrl()));
        break;
    case QWebEngineUrlRequestInfo::ResourceTypeSubFrame:
        info.block(true);  // no frame: a frame is a page of its own
        break;
    default:
        info.block(!mayRead(info.requestUrl()));
        break;
    }
}
