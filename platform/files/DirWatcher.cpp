/*
 * Watches a directory through an inotify descriptor and emits changed() for one file name. When
 * inotify cannot start, the constructor leaves the descriptor at -1 and sets up nothing else.
 * Otherwise a socket notifier calls readEvents when events arrive. A close-after-write or move-in
 * reports at once, while a bare create starts a short timer that a following close-after-write
 * cancels.
 */
#include "DirWatcher.h"

#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <QTimer>

#include <sys/inotify.h>
#include <unistd.h>

namespace {
constexpr int kCreateDelayMs = 30;
}

DirWatcher::DirWatcher(const QString& directory, const QString& fileName, QObject* parent)
    : QObject(parent), m_dir(directory), m_name(fileName) {
    // Non-blocking, so the read loop in readEvents ends with -1 once the queue is drained instead
    // of waiting.
    m_fd.reset(inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    if (m_fd.get() < 0)
        return;
    if (inotify_add_watch(m_fd.get(), QFile::encodeName(directory).constData(), IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE) < 0) {
        m_fd.reset();
        return;
    }
    m_createDelay = new QTimer(this);
    m_createDelay->setSingleShot(true);
    m_createDelay->setInterval(kCreateDelayMs);
    connect(m_createDelay, &QTimer::timeout, this, &DirWatcher::changed);
    m_notifier = std::make_unique<QSocketNotifier>(m_fd.get(), QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &DirWatcher::readEvents);
}

DirWatcher::~DirWatcher() = default;

DirWatcher::Descriptor::~Descriptor() { reset(); }

void DirWatcher::Descriptor::reset(int fd) {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = fd;
}

QString DirWatcher::filePath() const { return QDir(m_dir).filePath(m_name); }

void DirWatcher::readEvents() {
    alignas(inotify_event) char buf[16384];
    const QByteArray wanted = QFile::encodeName(m_name);
    for (;;) {
        const ssize_t n = ::read(m_fd.get(), buf, sizeof buf);
        if (n <= 0)
            return;
        for (char* p = buf; p < buf + n;) {
            const auto* ev = reinterpret_cast<const inotify_event*>(p);
            // Each record is the fixed header plus len name bytes, so the next record starts len
            // bytes past the header.
            p += sizeof(inotify_event) + ev->len;
            // A record without a name concerns the directory itself.
            if (ev->len == 0 || wanted != QByteArray(ev->name))
                continue;
            if (ev->mask & (IN_CLOSE_WRITE | IN_MOVED_TO)) {
                m_createDelay->stop();
                emit changed();
            } else if (ev->mask & IN_CREATE) {
                m_createDelay->start();
            }
        }
    }
}
