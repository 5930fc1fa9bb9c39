#pragma once
// Account passwords live in the user's keyring, never in the store. Every program reaches the
// keyring through this one interface; tests install an in-memory one.
#include "core/NuvixError.h"

#include <QString>
#include <memory>
#include <optional>

// The keyring could not be reached or refused the request. Callers report the account and do
// not connect: a password is never sent or kept anywhere else instead.
class KeyringError : public NuvixError {
public:
    using NuvixError::NuvixError;
};

class IPasswordStore {
public:
    virtual ~IPasswordStore() = default;
    // The secret stored under `key`; nullopt when there is none. Raises KeyringError.
    virtual std::optional<QString> read(const QString& key) = 0;
    // Stores (or replaces) the secret. Raises KeyringError.
    virtual void write(const QString& key, const QString& secret) = 0;
    // Removes the secret; a missing one is no error. Raises KeyringError.
    virtual void remove(const QString& key) = 0;
};

namespace Keyring {
// The store in use: the desktop keyring unless another was installed.
IPasswordStore& instance();
// Installs a store (an in-memory one in tests); nullptr restores the desktop keyring.
void install(std::shared_ptr<IPasswordStore> store);
}  // namespace Keyring
