// Account passwords against the desktop keyring for real: run by run_with_keyring.sh inside a
// private D-Bus session with a freshly unlocked gnome-keyring-daemon.
#include "store/AccountPasswords.h"
#include "KeychainPasswordStore.h"
#include "TempRoot.h"

#include <gtest/gtest.h>

namespace {

TEST(RealKeyring, ColumnPasswordMovesIntoTheKeyring) {
    TempRoot root;
    root.exec(QStringLiteral("insert into POP3_Account (email, PassWord) values ('jo@example.org', 'pop-secret')"));
    KeychainPasswordStore store(QStringLiteral("Nuvix Mail Test"));
    EXPECT_EQ(AccountPasswords::Pop3Password(store, root.db(), QStringLiteral("jo@example.org")), QStringLiteral("pop-secret"));
    EXPECT_EQ(root.scalar(QStringLiteral("select PassWord from POP3_Account")).toString(), QString());
    EXPECT_EQ(store.read(QStringLiteral("pop3/jo@example.org")), QStringLiteral("pop-secret"));
}

}  // namespace
