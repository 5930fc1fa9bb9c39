// Account passwords: the move out of the PassWord column into the keyring, and the keyring that
// cannot be reached.
#include "store/AccountPasswords.h"
#include "MemoryPasswordStore.h"
#include "TempRoot.h"
#include "store/MailStore.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

// Each test starts from a fresh store holding one POP3 account, keyed by its email, and one SMTP
// account, keyed by its ID, both with clear-text passwords in PassWord, plus an in-memory keyring.
class AccountPasswordsTest : public ::testing::Test {
protected:
    void SetUp() override {
        root.exec(QStringLiteral("insert into POP3_Account (email, UserName, PassWord) values (?, ?, ?)"),
                  {QStringLiteral("jo@example.org"), QStringLiteral("jo"), QStringLiteral("pop-secret")});
        smtpId = root.exec(QStringLiteral("insert into SMTP_Account (UserName, PassWord) values (?, ?)"),
                           {QStringLiteral("jo"), QStringLiteral("smtp-secret")});
    }
    // These helpers read the column directly, bypassing AccountPasswords, to show what the move
    // left behind.
    QString pop3Column() const {
        return root.scalar(QStringLiteral("select PassWord from POP3_Account where email = 'jo@example.org'")).toString();
    }
    QString smtpColumn() const {
        return root.scalar(QStringLiteral("select PassWord from SMTP_Account where ID = ?"), {smtpId}).toString();
    }

    TempRoot root;
    MemoryPasswordStore keyring;
    qint64 smtpId = 0;
};

TEST_F(AccountPasswordsTest, ColumnPasswordMovesToTheKeyringOnFirstRead) {
    EXPECT_EQ(AccountPasswords::Pop3Password(keyring, root.db(), QStringLiteral("jo@example.org")), QStringLiteral("pop-secret"));
    EXPECT_EQ(AccountPasswords::SmtpPassword(keyring, root.db(), smtpId), QStringLiteral("smtp-secret"));
    // toString gives an empty string for both NULL and '', so this passes whichever way the column
    // is cleared.
    EXPECT_EQ(pop3Column(), QString());
    EXPECT_EQ(smtpColumn(), QString());
    EXPECT_EQ(keyring.read(QStringLiteral("pop3/jo@example.org")), QStringLiteral("pop-secret"));
    EXPECT_EQ(keyring.read(QStringLiteral("smtp/%1").arg(smtpId)), QStringLiteral("smtp-secret"));
    // Later reads come from the keyring.
    EXPECT_EQ(AccountPasswords::Pop3Password(keyring, root.db(), QStringLiteral("jo@example.org")), QStringLiteral("pop-secret"));
    // An account without any password reads as empty.
    EXPECT_EQ(AccountPasswords::Pop3Password(keyring, root.db(), QStringLiteral("nobody@example.org")), QString());
}

// Once a password moved to the keyring, its clear text is gone from the store's files at once:
// from the write-ahead log, and from the database the log is copied into.
TEST_F(AccountPasswordsTest, AMovedPasswordLeavesNoClearTextInTheStoreFiles) {
    // The helper concatenates the database file and its -wal file; a file that cannot be opened
    // contributes nothing.
    auto storeBytes = [&] {
        QByteArray all;
        for (const char* suffix : {"", "-wal"}) {
            QFile f(MailStore::databaseFile(root.storeDir()) + QLatin1String(suffix));
            if (f.open(QIODevice::ReadOnly))
                all += f.readAll();
        }
        return all;
    };
    ASSERT_TRUE(storeBytes().contains("pop-secret"));
    ASSERT_TRUE(storeBytes().contains("smtp-secret"));
    AccountPasswords::Pop3Password(keyring, root.db(), QStringLiteral("jo@example.org"));
    AccountPasswords::SmtpPassword(keyring, root.db(), smtpId);
    EXPECT_FALSE(storeBytes().contains("pop-secret"));
    EXPECT_FALSE(storeBytes().contains("smtp-secret"));
    EXPECT_EQ(pop3Column(), QString());
}

// Another program writing the store (a second session, the cycle of another machine) does not
// hold the move up: the password comes from the keyring now, the column is emptied next time.
TEST_F(AccountPasswordsTest, AStoreBeingWrittenElsewhereLeavesTheColumnForNextTime) {
    // A separately named connection, so that it does not replace the one root.db() uses.
    const QString name = QStringLiteral("writer elsewhere");
    {
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        other.setDatabaseName(MailStore::databaseFile(root.storeDir()));
        ASSERT_TRUE(other.open());
        // BEGIN IMMEDIATE takes SQLite's write lock at once, so the UPDATE that empties the column
        // cannot succeed while it is held.
        ASSERT_TRUE(QSqlQuery(other).exec(QStringLiteral("BEGIN IMMEDIATE")));
        EXPECT_EQ(AccountPasswords::Pop3Password(keyring, root.db(), QStringLiteral("jo@example.org")),
                  QStringLiteral("pop-secret"));
        EXPECT_EQ(keyring.read(QStringLiteral("pop3/jo@example.org")), QStringLiteral("pop-secret"));
        // The keyring already has the password, but the locked store still holds it in the column.
        EXPECT_EQ(pop3Column(), QStringLiteral("pop-secret"));
        // The rollback releases the lock; closing inside the scope drops this handle before
        // removeDatabase, which Qt requires.
        QSqlQuery(other).exec(QStringLiteral("ROLLBACK"));
        other.close();
    }
    QSqlDatabase::removeDatabase(name);
    // Once the lock is gone, the next read finishes the move and empties the column.
    EXPECT_EQ(AccountPasswords::Pop3Password(keyring, root.db(), QStringLiteral("jo@example.org")),
              QStringLiteral("pop-secret"));
    EXPECT_EQ(pop3Column(), QString());
}

TEST_F(AccountPasswordsTest, FailingKeyringLeavesTheColumnAsItWas) {
    // Both an unreachable keyring and a reachable one that refuses writes must make the read throw
    // and leave the columns untouched.
    for (bool reachable : {false, true}) {
        keyring.setReachable(reachable);
        keyring.setWritable(false);
        EXPECT_THROW(AccountPasswords::Pop3Password(keyring, root.db(), QStringLiteral("jo@example.org")), KeyringError);
        EXPECT_THROW(AccountPasswords::SmtpPassword(keyring, root.db(), smtpId), KeyringError);
        EXPECT_EQ(pop3Column(), QStringLiteral("pop-secret"));
        EXPECT_EQ(smtpColumn(), QStringLiteral("smtp-secret"));
    }
    // No entry was written under either failure.
    EXPECT_EQ(keyring.size(), 0);
}

// The keyring holds the password and the column is empty, so an unreachable keyring must raise
// KeyringError rather than return the empty column as the password.
TEST_F(AccountPasswordsTest, UnreachableKeyringIsAnErrorNotAnEmptyPassword) {
    keyring.write(QStringLiteral("pop3/jo@example.org"), QStringLiteral("x"));
    root.exec(QStringLiteral("update POP3_Account set PassWord = ''"));
    keyring.setReachable(false);
    EXPECT_THROW(AccountPasswords::Pop3Password(keyring, root.db(), QStringLiteral("jo@example.org")), KeyringError);
}

// Setting a password also empties the column, which still held the password from SetUp.
TEST_F(AccountPasswordsTest, EnteredPasswordGoesToTheKeyringOnly) {
    AccountPasswords::SetPop3Password(keyring, root.db(), QStringLiteral("jo@example.org"), QStringLiteral("new"));
    AccountPasswords::SetSmtpPassword(keyring, root.db(), smtpId, QStringLiteral("new2"));
    EXPECT_EQ(pop3Column(), QString());
    EXPECT_EQ(smtpColumn(), QString());
    EXPECT_EQ(AccountPasswords::Pop3Password(keyring, root.db(), QStringLiteral("jo@example.org")), QStringLiteral("new"));
    EXPECT_EQ(AccountPasswords::SmtpPassword(keyring, root.db(), smtpId), QStringLiteral("new2"));
}

}  // namespace
