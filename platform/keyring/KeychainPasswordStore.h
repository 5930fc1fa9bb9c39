#pragma once
// The desktop keyring (Secret Service, KWallet) through QtKeychain. Each call waits for its job
// in a local event loop, at most `timeoutMs`: a locked keyring whose unlock prompt cannot show
// (no display) would otherwise hang the caller. There is never a fallback to a plain file.
#include "PasswordStore.h"

class KeychainPasswordStore : public IPasswordStore {
public:
    static constexpr int DefaultTimeoutMs = 15000;
    explicit KeychainPasswordStore(QString service = QStringLiteral("Nuvix Mail"), int timeoutMs = DefaultTimeoutMs);

    std::optional<QString> read(const QString& key) override;
    void write(const QString& key, const QString& secret) override;
    void remove(const QString& key) override;

private:
    QString m_service;
    int m_timeoutMs;
};
