#pragma once
// The keyring of tests: secrets in memory, and a switch that makes the keyring unreachable
// (every call raises) or refuse writes only.
#include "PasswordStore.h"

#include <QHash>
#include <mutex>

class MemoryPasswordStore : public IPasswordStore {
public:
    std::optional<QString> read(const QString& key) override;
    void write(const QString& key, const QString& secret) override;
    void remove(const QString& key) override;

    void setReachable(bool reachable);
    void setWritable(bool writable);
    int size() const;

private:
    void requireReachable() const;

    mutable std::mutex m_mutex;
    QHash<QString, QString> m_secrets;
    bool m_reachable = true;
    bool m_writable = true;
};
