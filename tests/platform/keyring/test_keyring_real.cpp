// The desktop keyring for real: run by run_with_keyring.sh inside a private D-Bus session with a
// freshly unlocked gnome-keyring-daemon.
#include "KeychainPasswordStore.h"

#include <gtest/gtest.h>

namespace {

TEST(RealKeyring, StoresReadsReplacesAndRemovesSecrets) {
    KeychainPasswordStore store(QStringLiteral("Nuvix Mail Test"));
    const QString key = QStringLiteral("smtp/7");
    EXPECT_EQ(store.read(key), std::nullopt);
    store.write(key, QStringLiteral("first ü"));
    EXPECT_EQ(store.read(key), QStringLiteral("first ü"));
    store.write(key, QStringLiteral("second"));
    EXPECT_EQ(KeychainPasswordStore(QStringLiteral("Nuvix Mail Test")).read(key), QStringLiteral("second"));
    EXPECT_EQ(KeychainPasswordStore(QStringLiteral("Other Service")).read(key), std::nullopt);
    store.remove(key);
    EXPECT_EQ(store.read(key), std::nullopt);
    store.remove(key);  // already gone: no error
}

}  // namespace
