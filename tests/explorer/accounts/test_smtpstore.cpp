// Sending accounts on the real store: saving, the default switch and deleting, with passwords in
// the keyring; the tray program's data module reads what was stored.
#include "MemoryPasswordStore.h"
#include "QtPrinters.h"
#include "store/SmtpAccountStore.h"
#include "TempRoot.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

// Each test gets a fresh TempRoot store and an in-memory keyring. The helpers read rows with plain
// SQL, so each test can check what SaveSmtpAccount actually wrote alongside what the store's
// loaders return.
class SmtpStoreTest : public ::testing::Test {
protected:
    // Builds an unsaved account whose password contains its name, so the keyring secret of each
    // account can be told apart. ID is left as the record's default, which marks it as new.
    TSMTP_Account Record(const QString& name) {
        TSMTP_Account a;
        a.Smtp = "smtp.example.org";
        a.UserName = "jo";
        a.PassWord = "secret of " + name;
        a.EMail = "jo@example.org";
        a.AccountName = name;
        a.SmtpPort = 587;
        a.SecurePassword = true;
        a.SmtpSSL = true;
        return a;
    }
    // Saves a new account and returns the ID that SaveSmtpAccount writes back into the record. A
    // false result is only recorded as a failure, so the test goes on with whatever ID the record
    // then holds.
    qint64 Add(const QString& name) {
        TSMTP_Account a = Record(name);
        EXPECT_TRUE(SmtpAccountStore::SaveSmtpAccount(a, keyring));
        return a.ID;
    }
    // The column is spliced into the SQL with arg(), so callers can pass expressions such as
    // length(Footer) or the quoted "Default". Only the ID is bound as a parameter.
    QVariant Column(qint64 id, const QString& column) const {
        return root.scalar(QStringLiteral("select %1 from SMTP_Account where ID=?").arg(column), {id});
    }
    // Account names in the order LoadSmtpAccounts gives them, with a star on the default. For
    // example, when the second of three is the default the result is {"first", "second*",
    // "third"}.
    QStringList Listed() const {
        QStringList out;
        const QList<TSMTP_Account> items = SmtpAccountStore::LoadSmtpAccounts().value();
        for (const TSMTP_Account& item : items)
            out << item.AccountName + (item.Default ? "*" : "");
        return out;
    }
    int Count() const { return root.scalar("select count(*) from SMTP_Account").toInt(); }
    // Secrets are keyed by "smtp/" plus the row ID, so ID 7 reads smtp/7. An empty optional means
    // nothing is stored for that account.
    std::optional<QString> Secret(qint64 id) { return keyring.read(QStringLiteral("smtp/%1").arg(id)); }

    TempRoot root;
    MemoryPasswordStore keyring;
};

}  // namespace

TEST_F(SmtpStoreTest, NewAndChangedAccountsKeepTheirPasswordInTheKeyring) {
    // The name holds a quote and a percent sign, and it must come back from the row unchanged.
    const qint64 id = Add("it's 100%");
    ASSERT_GT(id, 0);
    EXPECT_EQ(Column(id, "AccountName").toString(), "it's 100%");
    // The row's password column stays empty; the secret is kept only in the keyring.
    EXPECT_EQ(Column(id, "PassWord").toString(), "");
    EXPECT_EQ(Column(id, "\"Default\"").toInt(), 0);
    // typeof() shows that the port was bound as an SQL integer rather than as text.
    EXPECT_EQ(root.scalar("select typeof(SmtpPort) from SMTP_Account where ID=?", {id}).toString(), "integer");
    EXPECT_EQ(Column(id, "length(Footer)").toInt(), 0);
    EXPECT_EQ(Secret(id), "secret of it's 100%");

    // Default and Footer are written behind the store's back. This checks that loading reads them
    // and that the save below does not overwrite them.
    root.exec("update SMTP_Account set \"Default\"=1, Footer=? where ID=?", {QByteArray("<p>kept</p>"), id});
    TSMTP_Account loaded = SmtpAccountStore::LoadSmtpAccount(id, &keyring).value();
    EXPECT_EQ(loaded.PassWord, "secret of it's 100%");
    EXPECT_EQ(loaded.SmtpPort, 587);
    EXPECT_EQ(loaded.Footer, QByteArray("<p>kept</p>"));

    loaded.Smtp = "mail.example.org";
    loaded.PassWord = "changed";
    // A reset port is stored as NULL, while a reset Footer means "leave the stored signature
    // alone". An empty QByteArray, used further down, is what clears it.
    loaded.SmtpPort.reset();
    loaded.Footer.reset();  // the signature is left as it is
    ASSERT_TRUE(SmtpAccountStore::SaveSmtpAccount(loaded, keyring));
    // Saving a row that still exists updates it in place and keeps its ID.
    EXPECT_EQ(loaded.ID, id);
    EXPECT_EQ(Column(id, "smtp").toString(), "mail.example.org");
    EXPECT_TRUE(Column(id, "SmtpPort").isNull());
    EXPECT_EQ(Column(id, "Footer").toByteArray(), QByteArray("<p>kept</p>"));
    EXPECT_EQ(Column(id, "\"Default\"").toInt(), 1);  // never touched by saving
    EXPECT_EQ(Secret(id), "changed");
    EXPECT_FALSE(SmtpAccountStore::LoadSmtpAccount(id, &keyring)->SmtpPort);

    loaded.Footer = QByteArray();  // a cleared signature is stored as cleared
    ASSERT_TRUE(SmtpAccountStore::SaveSmtpAccount(loaded, keyring));
    EXPECT_EQ(Column(id, "length(Footer)").toInt(), 0);
    EXPECT_EQ(Count(), 1);
}

TEST_F(SmtpStoreTest, AccountDeletedMeanwhileIsStoredAnew) {
    // Once the row is deleted, the save inserts a new row and sets a new ID. The secret then lives
    // under the new ID only, and nothing is left under the old one.
    const qint64 id = Add("home");
    TSMTP_Account loaded = SmtpAccountStore::LoadSmtpAccount(id, &keyring).value();
    root.exec("delete from SMTP_Account");
    ASSERT_TRUE(SmtpAccountStore::SaveSmtpAccount(loaded, keyring));
    EXPECT_NE(loaded.ID, id);
    EXPECT_EQ(Column(loaded.ID, "AccountName").toString(), "home");
    EXPECT_EQ(Secret(loaded.ID), "secret of home");
    EXPECT_FALSE(Secret(id));
    EXPECT_FALSE(SmtpAccountStore::LoadSmtpAccount(id, &keyring));
}

TEST_F(SmtpStoreTest, KeyringFailures) {
    // With the keyring read-only, saving throws KeyringError instead of returning false.
    keyring.setWritable(false);
    // A new account: its row stays (without a password) and names itself for the retry.
    TSMTP_Account a = Record("home");
    EXPECT_THROW(SmtpAccountStore::SaveSmtpAccount(a, keyring), KeyringError);
    // The row was inserted before the keyring write failed, so a.ID already names it. The retry
    // therefore updates that row, and Count stays 1.
    ASSERT_GT(a.ID, 0);
    EXPECT_EQ(Column(a.ID, "PassWord").toString(), "");
    keyring.setWritable(true);
    ASSERT_TRUE(SmtpAccountStore::SaveSmtpAccount(a, keyring));
    EXPECT_EQ(Count(), 1);
    EXPECT_EQ(Secret(a.ID), "secret of home");

    // A stored account does not change when its password cannot be kept.
    keyring.setWritable(false);
    a.Smtp = "other.example.org";
    // For an account that is already stored, the row is not updated when the keyring write fails;
    // the old host remains.
    EXPECT_THROW(SmtpAccountStore::SaveSmtpAccount(a, keyring), KeyringError);
    EXPECT_EQ(Column(a.ID, "smtp").toString(), "smtp.example.org");

    // With the keyring unreachable, loading throws as well, because the password cannot be
    // fetched.
    keyring.setReachable(false);
    EXPECT_THROW(SmtpAccountStore::LoadSmtpAccount(a.ID, &keyring), KeyringError);
}

TEST_F(SmtpStoreTest, ExactlyOneDefaultAndTheTrayUsesIt) {
    const qint64 first = Add("first");
    const qint64 second = Add("second");
    const qint64 third = Add("third");
    EXPECT_EQ(Listed(), QStringList({"first", "second", "third"}));

    ASSERT_TRUE(SmtpAccountStore::SetDefaultSmtpAccount(second));
    EXPECT_EQ(Listed(), QStringList({"first", "second*", "third"}));
    // LoadDefaultSmtpAccount returns the row whose Default flag is set, which is the account the
    // tray reads.
    EXPECT_EQ(SmtpAccountStore::LoadDefaultSmtpAccount()->ID, second);
    ASSERT_TRUE(SmtpAccountStore::SetDefaultSmtpAccount(third));
    EXPECT_EQ(Listed(), QStringList({"first", "second", "third*"}));
    // Setting the account that is already the default a second time leaves exactly one starred
    // entry.
    ASSERT_TRUE(SmtpAccountStore::SetDefaultSmtpAccount(third));
    EXPECT_EQ(Listed(), QStringList({"first", "second", "third*"}));
    const TSMTP_Account tray = SmtpAccountStore::LoadDefaultSmtpAccount().value();
    EXPECT_EQ(tray.ID, third);
    EXPECT_EQ(tray.Smtp, "smtp.example.org");
    EXPECT_EQ(tray.SmtpPort, 587);
    // An account that is gone changes nothing.
    SmtpAccountStore::SetDefaultSmtpAccount(third + 100);
    EXPECT_EQ(Listed(), QStringList({"first", "second", "third*"}));

    ASSERT_TRUE(SmtpAccountStore::DeleteSmtpAccountById(first, keyring));
    // A second delete of the same ID returns false. The first delete removed that account's secret
    // and left the other accounts' secrets in place.
    EXPECT_FALSE(SmtpAccountStore::DeleteSmtpAccountById(first, keyring));
    EXPECT_EQ(Listed(), QStringList({"second", "third*"}));
    EXPECT_FALSE(Secret(first));
    EXPECT_EQ(Secret(second), "secret of second");
}
