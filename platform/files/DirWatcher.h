#pragma once
// Watches one file name in a directory with inotify and emits changed() once per write, whether
// the writer replaced the file by rename, created it, or rewrote it in place.
#include <QObject>
#include <QString>
#include <memory>

class QSocketNotifier;
class QTimer;

class DirWatcher : public QObject {
    Q_OBJECT
public:
    // `directory` must exist; isActive() tells whether watching could start.
    DirWatcher(const QString& directory, const QString& fileName, QObject* parent = nullptr);
    ~DirWatcher() override;
    bool isActive() const { return m_fd.get() >= 0; }
    QString filePath() const;

signals:
    void changed();

private:
    void readEvents();

    // Owns a file descriptor: closes it when it goes.
    class Descriptor {
    public:
        explicit Descriptor(int fd = -1) : m_fd(fd) {}
        ~Descriptor();
        Descriptor(const Descriptor&) = delete;
        Descriptor& operator=(const Descriptor&) = delete;
        int get() const { return m_fd; }
        void reset(int fd = -1);

    private:
        int m_fd;
    };

    QString m_dir;
    QString m_name;
    Descriptor m_fd;
    // Declared after the descriptor, so it goes first: a notifier never outlives its descriptor.
    std::unique_ptr<QSocketNotifier> m_notifier;
    // A created file is reported after a short pause unless a close-after-write follows, which
    // then reports it instead (a create-then-write gives both events for one write).
    QTimer* m_createDelay = nullptr;
};
