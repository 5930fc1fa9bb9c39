#pragma once
// Watches one file name in a directory with inotify and emits changed() once per write, whether
// the writer replaced the file by rename, created it, or rewrote it in place.
#include <QHash>
#include <QObject>
#include <QString>

class QSocketNotifier;
class QTimer;

class DirWatcher : public QObject {
    Q_OBJECT
public:
    // `directory` must exist; isActive() tells whether watching could start.
    DirWatcher(const QString& directory, const QString& fileName, QObject* parent = nullptr);
    ~DirWatcher() override;
    bool isActive() const { return m_fd >= 0; }
    QString filePath() const;

signals:
    void changed();

private:
    void readEvents();

    QString m_dir;
    QString m_name;
    int m_fd = -1;
    QSocketNotifier* m_notifier = nullptr;
    // A created file is reported after a short pause unless a close-after-write follows, which
    // then reports it instead (a create-then-write gives both events for one write).
    QTimer* m_createDelay = nullptr;
};
