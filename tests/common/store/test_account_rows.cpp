// The account rows as every program reads them: the tray's default and active accounts, and the
// one answer to which account is the default when several rows are marked so.
#include "EmailObject.h"
#include "QtPrinters.h"
#include "TempRoot.h"
#include "store/Pop3AccountStore.h"
#include "store/SmtpAccountStore.h"
#include "uMailDM.h"
#include "uReturnReceipt.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

TEST(AccountRows, TheTrayReadsTheDefaultAndTheActiveAccounts) {
    TempRoot env;
    EXPECT_FALSE(SmtpAccountStore::LoadDefaultSmtpAccount());
    env.exec("insert into SMTP_Account (smtp, EMail, UserName, SmtpPort, SecurePassword, SmtpSSL, \"Default\") values "
             "('first', 'a@x', 'ua', 25, 0, 0, 1), ('other', 'b@x', 'ub', 26, 0, 0, 0), "
             "('last', 'c@x', 'uc', 465, 1, 1, 1)");
    const TSMTP_Account smtp = SmtpAccountStore::LoadDefaultSmtpAccount().value();
    EXPECT_EQ(smtp.Smtp, "last");
    EXPECT_EQ(smtp.ID, env.scalar("select ID from SMTP_Account where smtp='last'").toLongLong());
    EXPECT_EQ(smtp.EMail, "c@x");
    EXPECT_EQ(smtp.UserName, "uc");
    EXPECT_EQ(smtp.SmtpPort, 465);
    EXPECT_TRUE(smtp.SecurePassword);
    EXPECT_TRUE(smtp.SmtpSSL);

    EXPECT_TRUE(Pop3AccountStore::LoadActivePop3Accounts().isEmpty());
    env.exec("insert into POP3_Account (email, Active, pop3, UserName, Pop3Port, Pop3SSL, LeaveCopyOnServer, "
             "RemoveFromServerInDays, InBoxID, AccountName, SecurePassword) values "
             "('z@x', 1, 'pop.z', 'uz', 110, 0, 1, 7, 2, 'Zed', 1), ('off@x', 0, 'pop.o', 'uo', 110, 0, 0, 0, 2, 'Off', 0), "
             "('a@x', 1, 'pop.a', 'ua', 995, 1, 0, 0, 2, 'Ann', 0)");
    const QList<TPOP3Account> pop = Pop3AccountStore::LoadActivePop3Accounts();
    ASSERT_EQ(pop.size(), 2);
    EXPECT_EQ(pop[0].Email, "z@x");  // in the order the rows were written
    EXPECT_EQ(pop[0].Pop3, "pop.z");
    EXPECT_EQ(pop[0].UserName, "uz");
    EXPECT_EQ(pop[0].Pop3Port, 110);
    EXPECT_TRUE(pop[0].LeaveCopyOnServer);
    EXPECT_TRUE(pop[0].SecurePassword);
    EXPECT_EQ(pop[0].RemoveFromServerInDays, 7);
    EXPECT_EQ(pop[0].InBoxID, 2);
    EXPECT_EQ(pop[0].AccountName, "Zed");
    EXPECT_EQ(pop[1].Email, "a@x");
    EXPECT_TRUE(pop[1].Pop3SSL);
}

// Making an account the default clears the mark on the others, but an older store (or two
// programs setting it at once) may hold several marked rows: the tray sends through, the editor
// starts with and the receipts come from one and the same account, the one made last.
TEST(AccountRows, SeveralDefaultsGiveOneAnswerEverywhere) {
    TempRoot env;
    env.exec("insert into SMTP_Account (AccountName, smtp, EMail, \"Default\") values "
             "('Old', 'smtp.old', 'old@example.org', 1), ('Other', 'smtp.other', 'other@example.org', 0), "
             "('New', 'smtp.new', 'new@example.org', 1)");
    const qint64 made = env.scalar("select ID from SMTP_Account where AccountName='New'").toLongLong();

    EXPECT_EQ(SmtpAccountStore::LoadDefaultSmtpAccount()->ID, made);   // the tray's sending account
    EXPECT_EQ(TMailDataModule::GetDefaultAccountId(), made);          // the editor's From
    ASSERT_TRUE(CreateReturnReceipt("a@example.org", "Hello", "me"));  // a receipt's sender
    const QByteArray stored = env.scalar("select Mail from Mail").toByteArray();
    const std::unique_ptr<EmailObject> receipt = EmailObject::fromBytes(stored);
    EXPECT_EQ(receipt->fromAddress(), "new@example.org");
    EXPECT_EQ(receipt->fromName(), "New");
    // The From menu still marks both, defaults first.
    const QStringList menu = TMailDataModule::GetAccountList();
    ASSERT_EQ(menu.size(), 3);
    EXPECT_TRUE(menu[0].endsWith("-Old (Default)"));
    EXPECT_TRUE(menu[1].endsWith("-New (Default)"));
    EXPECT_TRUE(menu[2].endsWith("-Other"));
}
