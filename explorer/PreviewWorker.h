#pragma once
// Prepares the preview's pages on a thread of its own, so exporting and writing a large message
// never holds up the folder view. Requests are served in order and only the newest counts: one
// that a newer request has overtaken is stopped where it stands, its result never reaches the
// view, and its work directory is removed.
#include "PreviewArchive.h"

#include <QObject>
#include <QThreadPool>
#include <atomic>
#include <memory>

class TPreviewWorker : public QObject {
    Q_OBJECT
public:
    explicit TPreviewWorker(QObject* parent = nullptr);
    // Drops what is queued and waits for the preparation under way, which stops early.
    ~TPreviewWorker() override;

    // Prepares message `mailId` in `workDirectory`; Prepared follows on this object's thread.
    void Prepare(qint32 mailId, const QString& workDirectory);
    // No result of the requests made so far is wanted any more.
    void Cancel();
    // A request is still being prepared or its result is on its way.
    bool Busy() const { return m_outstanding > 0; }

signals:
    void Prepared(qint32 mailId, const QString& workDirectory, const TPreviewArchive& archive);

private:
    void Finished(quint64 ticket, qint32 mailId, const QString& workDirectory, const TPreviewArchive& archive);

    QThreadPool m_pool;
    std::shared_ptr<std::atomic<quint64>> m_newest;  // the ticket of the newest request
    int m_outstanding = 0;
};
