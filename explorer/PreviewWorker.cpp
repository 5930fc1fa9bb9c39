#include "PreviewWorker.h"

#include "uWorkDirs.h"

#include <limits>

TPreviewWorker::TPreviewWorker(QObject* parent) : QObject(parent), m_newest(std::make_shared<std::atomic<quint64>>(0)) {
    m_pool.setMaxThreadCount(1);  // one at a time, in the order asked
}

TPreviewWorker::~TPreviewWorker() {
    m_newest->store(std::numeric_limits<quint64>::max());
    m_pool.clear();
    m_pool.waitForDone();
}

void TPreviewWorker::Prepare(qint32 mailId, const QString& workDirectory) {
    const quint64 ticket = ++*m_newest;
    ++m_outstanding;
    m_pool.start([this, newest = m_newest, ticket, mailId, workDirectory] {
        auto superseded = [&] { return newest->load() != ticket; };
        TPreviewArchive archive;
        if (!superseded())
            archive = PreparePreviewArchive(mailId, workDirectory, superseded);
        if (superseded())
            uMailUtils::DeleteDirectoryTree(workDirectory, true);  // also when the view is gone
        // Delivered through this object's thread, and dropped when the object is gone.
        QMetaObject::invokeMethod(this, [=, this] { Finished(ticket, mailId, workDirectory, archive); }, Qt::QueuedConnection);
    });
}

void TPreviewWorker::Cancel() { ++*m_newest; }

void TPreviewWorker::Finished(quint64 ticket, qint32 mailId, const QString& workDirectory, const TPreviewArchive& archive) {
    --m_outstanding;
    if (ticket != m_newest->load()) {
        uMailUtils::DeleteDirectoryTree(workDirectory, true);  // overtaken: nobody shows it
        return;
    }
    emit Prepared(mailId, workDirectory, archive);
}
