/*
 * Stores secrets for one service in the system keyring through QtKeychain, turning each
 * asynchronous job into a blocking call. runJob starts a job and waits in a local event loop until
 * the job finishes or the time-out passes. It returns what the job's finished slot left in a
 * shared Outcome. read, write and remove then map the job's error to a result or a KeyringError.
 */
#include "KeychainPasswordStore.h"

#include <QEventLoop>
#include <QTimer>
#include <qt6keychain/keychain.h>

namespace {

// What a finished job left behind. Shared with the job's slot, which may run after a time-out
// returned to the caller (the job then deletes itself).
struct Outcome {
    bool finished = false;
    QKeychain::Error error = QKeychain::NoError;
    QString errorText;
    QString secret;
    // This is set only while runJob waits, so a job that finishes after a time-out does not quit a
    // loop that no longer exists.
    QEventLoop* loop = nullptr;
};

// Starts the job and waits for it; the job deletes itself when it finishes.
std::shared_ptr<Outcome> runJob(QKeychain::Job* job, const QString& key, int timeoutMs) {
    auto outcome = std::make_shared<Outcome>();
    job->setAutoDelete(true);
    // With the insecure fallback off, a keyring that cannot take the secret fails instead of
    // storing it elsewhere.
    job->setInsecureFallback(false);
    job->setKey(key);
    QObject::connect(job, &QKeychain::Job::finished, job, [outcome](QKeychain::Job* j) {
        outcome->finished = true;
        outcome->error = j->error();
        outcome->errorText = j->errorString();
        if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(j))
            outcome->secret = read->textData();
        if (outcome->loop)
            outcome->loop->quit();
    });
    QEventLoop loop;
    outcome->loop = &loop;
    // The timer is parented to the loop, so it goes away with the loop when runJob returns.
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    job->start();
    // A job that finished during start() needs no wait. User input is held back during the wait.
    if (!outcome->finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    outcome->loop = nullptr;
    if (!outcome->finished)
        throw KeyringError(QStringLiteral("The keyring did not answer in time (is it locked?)."));
    return outcome;
}

[[noreturn]] void fail(const Outcome& o) {
    throw KeyringError(QStringLiteral("The keyring cannot be used: %1").arg(o.errorText));
}

}  // namespace

KeychainPasswordStore::KeychainPasswordStore(QString service, int timeoutMs)
    : m_service(std::move(service)), m_timeoutMs(timeoutMs) {}

std::optional<QString> KeychainPasswordStore::read(const QString& key) {
    const auto o = runJob(new QKeychain::ReadPasswordJob(m_service), key, m_timeoutMs);
    // Reading a missing entry is not an error: the caller gets no value.
    if (o->error == QKeychain::EntryNotFound)
        return std::nullopt;
    if (o->error != QKeychain::NoError)
        fail(*o);
    return o->secret;
}

void KeychainPasswordStore::write(const QString& key, const QString& secret) {
    auto* job = new QKeychain::WritePasswordJob(m_service);
    job->setTextData(secret);
    const auto o = runJob(job, key, m_timeoutMs);
    if (o->error != QKeychain::NoError)
        fail(*o);
}

void KeychainPasswordStore::remove(const QString& key) {
    const auto o = runJob(new QKeychain::DeletePasswordJob(m_service), key, m_timeoutMs);
    // Removing an entry that is not there counts as done.
    if (o->error != QKeychain::NoError && o->error != QKeychain::EntryNotFound)
        fail(*o);
}
