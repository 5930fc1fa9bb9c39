// The desktop keyring's store when no keyring can be reached: a clear error, never an answer.
#include "EnvGuard.h"
#include "KeychainPasswordStore.h"

#include <gtest/gtest.h>

namespace {

TEST(KeychainPasswordStoreTest, NoSessionBusGivesAClearError) {
    const EnvGuard noBus("DBUS_SESSION_BUS_ADDRESS", QStringLiteral("unix:path=/nonexistent/nuvix-test-bus"));
    KeychainPasswordStore store(QStringLiteral("Nuvix Mail Test"), 5000);
    try {
        store.read(QStringLiteral("pop3/jo@example.org"));
        FAIL() << "read gave an answer without a keyring";
    } catch (const KeyringError& e) {
        EXPECT_FALSE(e.text().isEmpty());
    }
    EXPECT_THROW(store.write(QStringLiteral("pop3/jo@example.org"), QStringLiteral("pw")), KeyringError);
}

}  // namespace
