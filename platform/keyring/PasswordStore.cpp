/*
 * Keeps one process-wide password store behind a mutex: instance() builds the desktop keyring
 * store on first use, and install() replaces it, with nullptr making the next instance() build a
 * fresh one.
 */
#include "PasswordStore.h"

#include "KeychainPasswordStore.h"

#include <mutex>

namespace Keyring {

namespace {
std::mutex g_mutex;
std::shared_ptr<IPasswordStore> g_store;
}  // namespace

IPasswordStore& instance() {
    std::lock_guard lock(g_mutex);
    if (!g_store)
        g_store = std::make_shared<KeychainPasswordStore>();
    return *g_store;
}

void install(std::shared_ptr<IPasswordStore> store) {
    std::lock_guard lock(g_mutex);
    g_store = std::move(store);
}

}  // namespace Keyring
