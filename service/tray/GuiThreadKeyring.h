#pragma once
// The keyring as the cycle's thread asks it. The desktop keyring answers through the
// user-interface thread's event loop, so each request is carried out there while this thread
// waits; once the cycle is cancelled it stops waiting (the program is closing, and the
// user-interface thread may itself be waiting for this thread to end).
#include "PasswordStore.h"

#include <atomic>
#include <functional>

class TGuiThreadKeyring : public IPasswordStore {
public:
    explicit TGuiThreadKeyring(const std::atomic_bool& cancelled) : m_cancelled(cancelled) {}

    std::optional<QString> read(const QString& key) override;
    void write(const QString& key, const QString& secret) override;
    void remove(const QString& key) override;

private:
    // Runs `request` on the installed keyring, on the user-interface thread; raises what it
    // raised, and KeyringError once cancelled before it answered.
    std::optional<QString> Ask(std::function<std::optional<QString>(IPasswordStore&)> request);

    const std::atomic_bool& m_cancelled;
};
