// The SMTP account dialog on the real store: what enables OK, the port check, storing a new and
// a changed account, and failures that keep the dialog open with their own text.
#include "AccountsTestHelpers.h"
#include "MemoryPasswordStore.h"
#include "QtPrinters.h"
#include "ScriptedMessageBox.h"
#include "TempRoot.h"
#include "settings/Registry.h"
#include "uSMTPAccount.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class SmtpDialogTest : public ::testing::Test {
protected:
    void SetUp() override { Keyring::install(keyring); }
    void TearDown() override { Keyring::install(nullptr); }

    // Looks a line edit up by object name. A missing name fails the test with that name, but the
    // function still returns nullptr, so callers chain straight onto a pointer that may be null.
    QLineEdit* Edit(const TFormSTMPAccount& form, const char* name) const {
        auto* e = form.findChild<QLineEdit*>(QString::fromLatin1(name));
        EXPECT_NE(e, nullptr) << name;
        return e;
    }
    // Unlike Edit, this lookup is not checked, so a renamed button shows up as a null pointer at
    // the caller.
    QPushButton* Ok(const TFormSTMPAccount& form) const { return form.findChild<QPushButton*>("ButtonOK"); }
    // Sets every field a valid account needs, plus SSL, but leaves the port alone. A new account
    // therefore keeps the default "25" unless the test sets a port itself.
    void Fill(TFormSTMPAccount& form) const {
        Edit(form, "LabeledEditSMTP")->setText("smtp.example.org");
        Edit(form, "LabeledEditUserName")->setText("jo");
        Edit(form, "LabeledEditPassWord")->setText("pw");
        Edit(form, "LabeledEditEMail")->setText("jo@example.org");
        form.findChild<QCheckBox*>("CheckBoxPOP3SSL")->setChecked(true);
    }
    // Reads the row count straight from the store rather than through the dialog, so tests see
    // what was actually written.
    int Count() const { return root.scalar("select count(*) from SMTP_Account").toInt(); }
    // Only the id is bound; the column name is spliced into the SQL text. Callers pass fixed
    // names, quoting keywords themselves, as in "\"Default\"".
    QVariant Column(qint64 id, const char* column) const {
        return root.scalar(QStringLiteral("select %1 from SMTP_Account where ID=?").arg(QLatin1String(column)), {id});
    }

    TempRoot root;
    std::shared_ptr<MemoryPasswordStore> keyring = std::make_shared<MemoryPasswordStore>();
    // Records each message box the dialog shows; count and lastText are how these tests observe
    // failures.
    ScriptedMessageBox boxes;
};

}  // namespace

TEST_F(SmtpDialogTest, NewAccountIsStoredWithItsPasswordInTheKeyring) {
    TFormSTMPAccount form;
    form.NewAccount();
    EXPECT_EQ(form.AccountId, -1);
    EXPECT_EQ(Edit(form, "LabeledEditSMTPPort")->text(), "25");
    // OK starts disabled because a new account has a port but neither server nor e-mail.
    EXPECT_FALSE(Ok(form)->isEnabled());
    EXPECT_EQ(Edit(form, "LabeledEditPassWord")->echoMode(), QLineEdit::Password);
    Edit(form, "LabeledEditSMTP")->setText("smtp.example.org");
    EXPECT_FALSE(Ok(form)->isEnabled());
    Edit(form, "LabeledEditEMail")->setText("jo@example.org");
    EXPECT_TRUE(Ok(form)->isEnabled());  // account name, user name and password may stay empty
    // Clearing the port disables OK again, so the port is required alongside server and e-mail.
    Edit(form, "LabeledEditSMTPPort")->clear();
    EXPECT_FALSE(Ok(form)->isEnabled());

    Fill(form);
    Edit(form, "LabeledEditSMTPPort")->setText("587");
    Edit(form, "LabeledEditAccountName")->setText("it's 100%");
    form.show();
    Ok(form)->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(boxes.count(), 0);
    ASSERT_GT(form.AccountId, 0);
    EXPECT_EQ(Count(), 1);
    EXPECT_EQ(Column(form.AccountId, "AccountName").toString(), "it's 100%");
    EXPECT_EQ(Column(form.AccountId, "SmtpPort").toInt(), 587);
    EXPECT_EQ(Column(form.AccountId, "SmtpSSL").toInt(), 1);
    // The table keeps no password; it is expected only in the keyring, under "smtp/" followed by
    // the new row's ID.
    EXPECT_EQ(Column(form.AccountId, "PassWord").toString(), "");
    EXPECT_EQ(keyring->read(QStringLiteral("smtp/%1").arg(form.AccountId)), "pw");
}

TEST_F(SmtpDialogTest, PortThatIsNoNumberKeepsTheDialogOpen) {
    // Each value must be rejected: digits mixed with letters, letters only, a number beyond the
    // 32-bit int range, and a hex spelling.
    for (const char* port : {"2x5", "abc", "99999999999", "0x19"}) {
        TFormSTMPAccount form;
        form.NewAccount();
        Fill(form);
        Edit(form, "LabeledEditSMTPPort")->setText(port);
        form.show();
        Ok(form)->click();
        // Because the dialog stays open and no row exists, the check is shown to run before
        // anything is written.
        EXPECT_TRUE(form.isVisible()) << port;
        EXPECT_EQ(boxes.lastText(), "The port number is invalid.") << port;
        EXPECT_EQ(Count(), 0) << port;
    }
}

TEST_F(SmtpDialogTest, ChangeLoadsTheRowAndKeepsTheDefault) {
    // The row has a NULL port, a password still in the table, and Default set to 1, so loading,
    // moving the password, and keeping the flag are all covered.
    const qint64 id = root.exec(
        "insert into SMTP_Account (AccountName, smtp, UserName, PassWord, EMail, SmtpPort, SecurePassword, SmtpSSL, "
        "\"Default\") values ('home', 'smtp.example.org', 'jo', 'old secret', 'jo@example.org', NULL, 1, 0, 1)");
    TFormSTMPAccount form;
    form.LoadAccount(id);
    EXPECT_EQ(form.AccountId, id);
    EXPECT_EQ(Edit(form, "LabeledEditSMTP")->text(), "smtp.example.org");
    EXPECT_EQ(Edit(form, "LabeledEditPassWord")->text(), "old secret");  // moved to the keyring on reading
    // The column is already empty right after LoadAccount, before any OK, so reading the account
    // is what moves the password out.
    EXPECT_EQ(Column(id, "PassWord").toString(), "");
    EXPECT_EQ(Edit(form, "LabeledEditAccountName")->text(), "home");
    EXPECT_TRUE(form.findChild<QCheckBox*>("CheckBoxSecurePassword")->isChecked());
    // A NULL port leaves the edit empty: OK waits for a port.
    EXPECT_EQ(Edit(form, "LabeledEditSMTPPort")->text(), "");
    EXPECT_FALSE(Ok(form)->isEnabled());
    Edit(form, "LabeledEditSMTPPort")->setText("465");
    Edit(form, "LabeledEditPassWord")->setText("new secret");
    form.show();
    Ok(form)->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(Count(), 1);
    EXPECT_EQ(Column(id, "SmtpPort").toInt(), 465);
    // typeof shows the port was stored as an integer, not as the edit's text.
    EXPECT_EQ(root.scalar("select typeof(SmtpPort) from SMTP_Account").toString(), "integer");
    // Default is quoted because it is an SQL keyword; saving a changed account must keep its value
    // of 1.
    EXPECT_EQ(Column(id, "\"Default\"").toInt(), 1);
    EXPECT_EQ(keyring->read(QStringLiteral("smtp/%1").arg(id)), "new secret");
}

TEST_F(SmtpDialogTest, FailuresShowTheirOwnTextAndLoseNothing) {
    // The store refuses the row.
    root.exec("create trigger refuse before insert on SMTP_Account begin select raise(abort, 'disk says no'); end");
    TFormSTMPAccount form;
    form.NewAccount();
    Fill(form);
    form.show();
    Ok(form)->click();
    EXPECT_TRUE(form.isVisible());
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.lastText().contains("disk says no")) << boxes.lastText().toStdString();
    // The failure box must carry an icon, not just text.
    EXPECT_NE(boxes.shown().back().icon, MsgIcon::None);
    root.exec("drop trigger refuse");

    // The keyring refuses the password of a new account: the row is kept, and OK again changes it.
    keyring->setWritable(false);
    Ok(form)->click();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(boxes.count(), 2);
    EXPECT_EQ(Count(), 1);
    ASSERT_GT(form.AccountId, 0);
    keyring->setWritable(true);
    Ok(form)->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    // The count is still 1, so the retry updated the kept row instead of inserting a second one.
    EXPECT_EQ(Count(), 1);
    EXPECT_EQ(keyring->read(QStringLiteral("smtp/%1").arg(form.AccountId)), "pw");
}

TEST_F(SmtpDialogTest, OkIsTheDefaultButtonOnlyOnTheServerPage) {
    TFormSTMPAccount form;
    auto* pages = form.findChild<QTabWidget*>("PageControl1");
    // OK is the default button on page 0 and loses that role on page 1, the signature page, where
    // Enter has to reach the editor.
    EXPECT_TRUE(Ok(form)->isDefault());
    pages->setCurrentIndex(1);
    EXPECT_FALSE(Ok(form)->isDefault());
    pages->setCurrentIndex(0);
    EXPECT_TRUE(Ok(form)->isDefault());
}

// A person who opens the dialog types the server's name straight away: the keys go to the server
// field, not to the page tabs above it.
TEST_F(SmtpDialogTest, TypingStartsInTheServerField) {
    TFormSTMPAccount form;
    form.NewAccount();
    form.show();
    // keyClicks goes to whichever widget has focus, so the test waits until the window is active.
    // This checks that initial focus is the server field.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    QTest::keyClicks(QApplication::focusWidget(), "smtp.example.org");
    EXPECT_EQ(Edit(form, "LabeledEditSMTP")->text(), "smtp.example.org");
}

TEST_F(SmtpDialogTest, CaptionsAndThePortMessageComeFromTheLanguageFile) {
    ASSERT_TRUE(WriteLanguageFile(
        root, "[SMTPSettings]\nLabelPortError=Falsche Portnummer.\nTabSheetSMTP=Server\nLabeledEditAccountName=Konto\n"));
    TFormSTMPAccount form;
    auto* pages = form.findChild<QTabWidget*>("PageControl1");
    EXPECT_EQ(pages->tabText(0), "Server");
    EXPECT_EQ(pages->tabText(1), "Outgoing mail \"footer\"");
    EXPECT_EQ(BuddyText(form, "LabeledEditEMail"), "E-mail address");
    EXPECT_EQ(BuddyText(form, "LabeledEditAccountName"), "Account name");  // not translated
    form.NewAccount();
    Fill(form);
    Edit(form, "LabeledEditSMTPPort")->setText("x");
    form.show();
    Ok(form)->click();
    // The port error text comes from LabelPortError, not from the built-in message.
    EXPECT_EQ(boxes.lastText(), "Falsche Portnummer.");
}
