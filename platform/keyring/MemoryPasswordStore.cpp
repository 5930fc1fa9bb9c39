/*
 * Tests get a keyring in memory behind one mutex. Every call takes the lock before it checks the
 * reachable switch, so a switch flipped from another thread applies to every later read, write or
 * remove.
 */
#include "MemoryPasswordStore.h"

void MemoryPasswordStore::requireReachable() const {
    if (!m_reachable)
        throw KeyringError(QStringLiteral("The keyring cannot be reached."));
}

std::optional<QString> MemoryPasswordStore::read(const QString& key) {
    std::lock_guard lock(m_mutex);
    requireReachable();
    const auto it = m_secrets.constFind(key);
    // A missing key gives nullopt, not an error, as the interface requires.
    return it == m_secrets.cend() ? std::nullopt : std::optional<QString>(*it);
}

void MemoryPasswordStore::write(const QString& key, const QString& secret) {
    std::lock_guard lock(m_mutex);
    requireReachable();
    // A refused write raises after the reachability check and leaves any secret already under the
    // key as it was.
    if (!m_writable)
        throw KeyringError(QStringLiteral("The keyring refused to store the password."));
    m_secrets.insert(key, secret);
}

void MemoryPasswordStore::remove(const QString& key) {
    std::lock_guard lock(m_mutex);
    requireReachable();
    m_secrets.remove(key);
}

void MemoryPasswordStore::setReachable(bool reachable) {
    std::lock_guard lock(m_mutex);
    m_reachable = reachable;
}

void MemoryPasswordStore::setWritable(bool writable) {
    std::lock_guard lock(m_mutex);
    m_writable = writable;
}

// Counts the stored secrets without the reachability check, so a test can inspect an unreachable
// store.
int MemoryPasswordStore::size() const {
    std::lock_guard lock(m_mutex);
    return int(m_secrets.size());
}
