#include "GuiThreadKeyring.h"

#include <QCoreApplication>
#include <QThread>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {
// The answer, shared with the request: when this thread stopped waiting, the request still
// runs (it is already on its way) and leaves its answer here for nobody.
struct Answer {
    std::mutex lock;
    std::condition_variable done;
    bool given = false;
    std::optional<QString> value;
    std::exception_ptr error;
};
}  // namespace

std::optional<QString> TGuiThreadKeyring::Ask(std::function<std::optional<QString>(IPasswordStore&)> request) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread())
        return request(Keyring::instance());
    auto answer = std::make_shared<Answer>();
    // Posted to the application object, so a user-interface thread waiting for this thread to
    // end serves it too (MessageBox::serveWaitingRequests).
    QMetaObject::invokeMethod(
        app,
        [answer, request = std::move(request)] {
            std::optional<QString> value;
            std::exception_ptr error;
            try {
                value = request(Keyring::instance());  // the one installed now
            } catch (...) {
                error = std::current_exception();
            }
            {
                const std::lock_guard guard(answer->lock);
                answer->value = std::move(value);
                answer->error = error;
                answer->given = true;
            }
            answer->done.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock guard(answer->lock);
    while (!answer->done.wait_for(guard, std::chrono::milliseconds(50), [&] { return answer->given; }))
        if (m_cancelled)
            throw KeyringError(QStringLiteral("The keyring was not asked: the program is closing."));
    if (answer->error)
        std::rethrow_exception(answer->error);
    return answer->value;
}

std::optional<QString> TGuiThreadKeyring::read(const QString& key) {
    return Ask([key](IPasswordStore& keyring) { return keyring.read(key); });
}

void TGuiThreadKeyring::write(const QString& key, const QString& secret) {
    Ask([key, secret](IPasswordStore& keyring) {
        keyring.write(key, secret);
        return std::optional<QString>();
    });
}

void TGuiThreadKeyring::remove(const QString& key) {
    Ask([key](IPasswordStore& keyring) {
        keyring.remove(key);
        return std::optional<QString>();
    });
}
