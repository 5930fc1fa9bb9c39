// The root panel on the real store, offscreen: the account lists and their commands, the general
// settings as the tray program reads them, the folder status, the default-client state and the
// captions. Modal dialogs are answered through the panel's ShowModal hook.
#include "AccountsTestHelpers.h"
#include "store/AccountPasswords.h"
#include "MemoryPasswordStore.h"
#include "QtPrinters.h"
#include "ScriptedMessageBox.h"
#include "TempRoot.h"
#include "frFilterList.h"
#include "uLanguage.h"
#include "uDataUtilities.h"
#include "uDefaultClient.h"
#include "uFileInfoForm.h"
#include "uPOP3Dlg.h"
#include "uRootPanel.h"
#include "uSMTPAccount.h"
#include "store/GlobalSettings.h"
#include "store/Pop3AccountStore.h"
#include "store/SmtpAccountStore.h"
#include "ui_uRootPanel.h"

#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// The desktop's own lists are kept out, so only what the test writes decides the default client.
class DesktopListsAside {
public:
    // Records, for each of the three variables, whether it was set and its value. It then points
    // the config and data lists under the test root and removes the current-desktop name.
    explicit DesktopListsAside(const QString& dir) {
        for (const char* name : {"XDG_CONFIG_DIRS", "XDG_DATA_DIRS", "XDG_CURRENT_DESKTOP"})
            m_saved.push_back({name, qEnvironmentVariableIsSet(name), qgetenv(name)});
        qputenv("XDG_CONFIG_DIRS", (dir + "/etc").toUtf8());
        qputenv("XDG_DATA_DIRS", (dir + "/usr").toUtf8());
        qunsetenv("XDG_CURRENT_DESKTOP");
    }
    // Variables that were set get their old value back; those that were not set are removed again.
    ~DesktopListsAside() {
        for (const auto& [name, was, value] : m_saved)
            was ? qputenv(name, value) : qunsetenv(name);
    }

private:
    std::vector<std::tuple<const char*, bool, QByteArray>> m_saved;
};

class RootPanelTest : public ::testing::Test {
protected:
    // The keyring is installed for the panel, which is not handed one directly. ShowModal is
    // replaced so no dialog blocks: each shown dialog's class name is recorded, and answer decides
    // the result, with Rejected when no answer is set.
    void SetUp() override {
        Keyring::install(keyring);
        panel.SetMailWorkDir(root.workDir());
        panel.ShowModal = [this](QDialog& dialog) {
            shownDialogs << dialog.metaObject()->className();
            return answer ? answer(dialog) : int(QDialog::Rejected);
        };
    }
    // The fixture's keyring is removed before the fixture and its keyring are destroyed, so no
    // later code reaches it.
    void TearDown() override { Keyring::install(nullptr); }

    const Ui::RootPanel& ui() const { return panel.Controls(); }
    // Each entry is its text plus "+" when checked or "-" when not, e.g. "home+". For POP3 the
    // check is Active; for SMTP it is the default mark.
    QStringList Items(const QListWidget* list) const {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text() + (list->item(i)->checkState() == Qt::Checked ? "+" : "-");
        return out;
    }
    // An ASSERT in a void helper only leaves the helper. The failure is still recorded, but the
    // calling test goes on.
    void Select(QListWidget* list, const QString& text) const {
        const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << text.toStdString();
        list->setCurrentItem(found.first());
    }
    void ShowServerSettings() { ui().PageControl1->setCurrentWidget(ui().TabSheetServerSettings); }
    // Rows are inserted directly, bypassing the store and the keyring, so they have no password;
    // AccountName is 'kept'.
    qint64 AddPop3(const QString& email, bool active, int inbox) const {
        return root.exec("insert into POP3_Account (email, Active, pop3, UserName, Pop3Port, InBoxID, AccountName) "
                         "values (?, ?, 'pop.example.org', 'jo', 110, ?, 'kept')",
                         {email, int(active), inbox});
    }
    // "Default" is quoted because DEFAULT is an SQL keyword.
    qint64 AddSmtp(const QString& name, bool isDefault) const {
        return root.exec("insert into SMTP_Account (AccountName, smtp, EMail, SmtpPort, \"Default\") "
                         "values (?, 'smtp.example.org', 'jo@example.org', 25, ?)",
                         {name, int(isDefault)});
    }
    int Count(const char* table) const { return root.scalar(QStringLiteral("select count(*) from %1").arg(table)).toInt(); }

    TempRoot root;
    // Declared after root, so root.dir() already exists when the variables are set aside.
    DesktopListsAside desktop{root.dir()};
    std::shared_ptr<MemoryPasswordStore> keyring = std::make_shared<MemoryPasswordStore>();
    ScriptedMessageBox boxes;
    TRootPanel panel;
    std::function<int(QDialog&)> answer;
    QStringList shownDialogs;
};

// Fills the POP3 dialog the way a user would and presses OK.
std::function<int(QDialog&)> FillPop3(const QString& name, const QString& port = "995", bool* sawMode = nullptr) {
    return [=](QDialog& d) {
        auto& dialog = dynamic_cast<TInboxSettingsForm&>(d);
        if (sawMode)
            *sawMode = dialog.Mode() == TInboxSettingsForm::ModeNew;
        dialog.findChild<QLineEdit*>("LabeledEditPOP3AccountName")->setText(name);
        dialog.findChild<QLineEdit*>("LabeledEditPOP3")->setText("pop.example.org");
        dialog.findChild<QLineEdit*>("LabeledEditUserName")->setText("jo");
        dialog.findChild<QLineEdit*>("LabeledEditPassWord")->setText("pw of " + name);
        dialog.findChild<QLineEdit*>("LabeledEditPOP3Port")->setText(port);
        EXPECT_TRUE(dialog.findChild<QPushButton*>("ButtonOK")->isEnabled());
        return int(QDialog::Accepted);
    };
}

}  // namespace

TEST_F(RootPanelTest, ShowingTheRootFillsTheInboxAccountsTheStatusAndTheClientState) {
    const int inbox = GetInboxFolderId();
    AddPop3("second", true, inbox);
    // The account in another folder must not appear, because the panel lists only the inbox's
    // accounts.
    AddPop3("elsewhere", true, inbox + 100);
    AddPop3("third's 100%", false, inbox);
    // exec returns the new row's id, which the mail rows below use as their folder.
    const int user = int(root.exec("insert into Folder (ID_PARENT, NAME, FOLDER_TYPE) values (1, 'Projects', 9)"));
    // The inbox gets three mails, one of them read (its ReadDate is set), and the user folder gets
    // one unread mail. That gives "InBox 3/2" and "Projects 1/1".
    for (const auto& [folder, read] : {std::pair{inbox, true}, {inbox, false}, {inbox, false}, {user, false}})
        root.exec("insert into Mail (ID_Folder, Subject, ReadDate) values (?, 's', ?)",
                  {folder, read ? QVariant(45000.0) : QVariant()});

    panel.ShowRoot();
    // No message box means loading met no error.
    EXPECT_EQ(boxes.count(), 0) << boxes.lastText().toStdString();
    EXPECT_EQ(Items(ui().CheckListBoxPopAccounts), QStringList({"second+", "third's 100%-"}));
    // Change and Delete stay off until an account is selected.
    EXPECT_FALSE(ui().ButtonChangePOP3Account->isEnabled());
    EXPECT_FALSE(ui().ButtonDeletePOP3Account->isEnabled());

    // Folder status: the inbox, outbox, drafts, deleted and sent items and the user's folders,
    // with their total and unread counts; not the root and not the address book.
    QStringList status;
    for (int i = 0; i < ui().FolderStatusListView->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = ui().FolderStatusListView->topLevelItem(i);
        status << item->text(0) + " " + item->text(1) + "/" + item->text(2);
        EXPECT_FALSE(item->icon(0).isNull()) << item->text(0).toStdString();
    }
    EXPECT_EQ(status, QStringList({"InBox 3/2", "OutBox 0/0", "Draft 0/0", "Deleted 0/0", "Sent 0/0", "Projects 1/1"}));
    // After the user folder's mail is marked read and the status reloads, the sixth row's unread
    // count drops from 1 to 0.
    root.exec("update Mail set ReadDate=45001 where ID_Folder=?", {user});
    panel.LoadFolderStatus();
    EXPECT_EQ(ui().FolderStatusListView->topLevelItem(5)->text(2), "0");
    // Pairs of folder type and picture index; the types 0 and 7 have no picture and give -1.
    const std::pair<int, int> pictures[] = {{1, 0}, {2, 3}, {3, 1}, {4, 4}, {5, 2}, {9, 5}, {0, -1}, {7, -1}};
    for (const auto& [type, picture] : pictures)
        EXPECT_EQ(TRootPanel::FolderStatusImageIndex(type), picture) << type;

    // Not the default mail client yet: the button offers it, and afterwards it is.
    EXPECT_TRUE(ui().ButtonSetToDefault->isEnabled());
    EXPECT_EQ(ui().LabelNuvixIsTheDefaultEmailClient->text(), "Nuvix is not your default email client");
    // The click writes the default-client entry into the lists DesktopListsAside pointed at the
    // test root, where IsDefaultMailClient reads it back.
    ui().ButtonSetToDefault->click();
    EXPECT_TRUE(IsDefaultMailClient());
    EXPECT_FALSE(ui().ButtonSetToDefault->isEnabled());
    EXPECT_EQ(ui().LabelNuvixIsTheDefaultEmailClient->text(), "Nuvix is your default email client");

    // The rule list is made for the root, and shows the rules.
    ASSERT_NE(panel.FrameFilterList(), nullptr);
    EXPECT_EQ(panel.FrameFilterList()->parentWidget(), ui().GroupBoxFilterSettings);
}

TEST_F(RootPanelTest, Pop3AccountsAreAddedChangedAndDeleted) {
    panel.ShowRoot();
    QListWidget* list = ui().CheckListBoxPopAccounts;

    // A rejected dialog stores nothing.
    answer = [](QDialog&) { return int(QDialog::Rejected); };
    ui().ButtonNewPOP3Account->click();
    EXPECT_EQ(Count("POP3_Account"), 0);  // cancelled

    bool newMode = false;
    answer = FillPop3("home", "995", &newMode);
    ui().ButtonNewPOP3Account->click();
    EXPECT_TRUE(newMode);
    answer = FillPop3("it's 100%");
    ui().ButtonNewPOP3Account->click();
    // New accounts are active, so both show checked, and the password went to the keyring.
    EXPECT_EQ(Items(list), QStringList({"home+", "it's 100%+"}));
    EXPECT_EQ(keyring->read("pop3/home"), "pw of home");

    // A port that is no number stops with the conversion error and stores nothing.
    answer = FillPop3("bad", "abc");
    ui().ButtonNewPOP3Account->click();
    EXPECT_EQ(boxes.lastText(), "'abc' is not a valid integer value");
    EXPECT_EQ(Count("POP3_Account"), 2);

    // The check mark is stored.
    list->findItems("it's 100%", Qt::MatchExactly).first()->setCheckState(Qt::Unchecked);
    EXPECT_EQ(root.scalar("select Active from POP3_Account where email=?", {"it's 100%"}).toInt(), 0);
    EXPECT_EQ(Pop3AccountStore::LoadActivePop3Accounts().size(), 1);

    // Change shows the account (password from the keyring) and makes it active again.
    Select(list, "it's 100%");
    EXPECT_TRUE(ui().ButtonChangePOP3Account->isEnabled());
    // Change loads the password from the keyring into the dialog, and here the account is renamed
    // to "work".
    answer = [](QDialog& d) {
        auto& dialog = dynamic_cast<TInboxSettingsForm&>(d);
        EXPECT_EQ(dialog.windowTitle(), "Change account...");
        EXPECT_EQ(dialog.findChild<QLineEdit*>("LabeledEditPassWord")->text(), "pw of it's 100%");
        dialog.findChild<QLineEdit*>("LabeledEditPOP3")->setText("mail.example.org");
        dialog.findChild<QLineEdit*>("LabeledEditPOP3AccountName")->setText("work");
        return int(QDialog::Accepted);
    };
    ui().ButtonChangePOP3Account->click();
    // "work" is checked although it was unchecked before: a change makes the account active again.
    EXPECT_EQ(Items(list), QStringList({"home+", "work+"}));
    EXPECT_EQ(root.scalar("select pop3 from POP3_Account where email='work'").toString(), "mail.example.org");
    // The secret moves to the new name's key, and the old key is removed.
    EXPECT_EQ(keyring->read("pop3/work"), "pw of it's 100%");
    EXPECT_FALSE(keyring->read("pop3/it's 100%"));

    // Delete asks Yes or No; No keeps the account, Yes deletes it.
    Select(list, "home");
    // Sets the reply that the next message box receives.
    boxes.answer(MsgResult::No);
    ui().ButtonDeletePOP3Account->click();
    EXPECT_EQ(boxes.lastText(), "Do you really want to delete account home?");
    EXPECT_EQ(boxes.shown().back().buttons, MsgButtons::YesNo);
    EXPECT_EQ(Count("POP3_Account"), 2);
    boxes.answer(MsgResult::Yes);
    ui().ButtonDeletePOP3Account->click();
    EXPECT_EQ(Items(list), QStringList({"work+"}));
    EXPECT_FALSE(keyring->read("pop3/home"));

    // With nothing selected Change and Delete do nothing.
    list->clearSelection();
    EXPECT_FALSE(ui().ButtonDeletePOP3Account->isEnabled());
    const int shown = int(shownDialogs.size());
    // Calling the slots by name gets past the disabled buttons. This shows the handlers themselves
    // check for a selection: no dialog opens and the one row remains.
    QMetaObject::invokeMethod(&panel, "ButtonChangePOP3AccountClick");
    QMetaObject::invokeMethod(&panel, "ButtonDeletePOP3AccountClick");
    EXPECT_EQ(shownDialogs.size(), shown);
    EXPECT_EQ(Count("POP3_Account"), 1);
}

TEST_F(RootPanelTest, SmtpAccountsAndTheOneDefault) {
    const qint64 first = AddSmtp("first", true);
    const qint64 second = AddSmtp("second", false);
    panel.ShowRoot();
    QListWidget* list = ui().CheckListBoxSMTPAccounts;
    // The SMTP list stays empty until the server page becomes current.
    EXPECT_EQ(list->count(), 0);  // filled when the page is shown
    ShowServerSettings();
    EXPECT_EQ(Items(list), QStringList({"first+", "second-"}));

    // Checking another account makes it the only default and unchecks the first.
    list->item(1)->setCheckState(Qt::Checked);  // the user checks the second
    EXPECT_EQ(Items(list), QStringList({"first-", "second+"}));
    EXPECT_EQ(SmtpAccountStore::LoadDefaultSmtpAccount()->ID, second);
    // Unchecking the default is undone, so exactly one row keeps Default=1.
    list->item(1)->setCheckState(Qt::Unchecked);  // clicking the default's own check keeps it
    EXPECT_EQ(Items(list), QStringList({"first-", "second+"}));
    EXPECT_EQ(root.scalar("select count(*) from SMTP_Account where \"Default\"=1").toInt(), 1);
    EXPECT_EQ(SmtpAccountStore::LoadDefaultSmtpAccount()->ID, second);

    // New: the dialog gets a signature file in the view's work directory; OK stores and reloads.
    QString footerFile;
    // The answer presses the dialog's own OK, so the dialog's checks and storing run, and returns
    // its result. An AccountId of -1 marks a new account.
    answer = [&](QDialog& d) {
        auto& dialog = dynamic_cast<TFormSTMPAccount&>(d);
        footerFile = dialog.FooterFile;
        EXPECT_EQ(dialog.AccountId, -1);
        dialog.findChild<QLineEdit*>("LabeledEditSMTP")->setText("smtp.example.org");
        dialog.findChild<QLineEdit*>("LabeledEditEMail")->setText("jo@example.org");
        dialog.findChild<QLineEdit*>("LabeledEditAccountName")->setText("third");
        dialog.findChild<QPushButton*>("ButtonOK")->click();
        return dialog.result();
    };
    ui().ButtonNewSMTPAccount->click();
    EXPECT_TRUE(footerFile.startsWith(root.workDir())) << footerFile.toStdString();
    EXPECT_TRUE(footerFile.endsWith(".html"));
    EXPECT_EQ(Items(list), QStringList({"first-", "second+", "third-"}));

    // Change opens the selected account.
    Select(list, "first");
    EXPECT_TRUE(ui().ButtonChangeSMTPAccount->isEnabled());
    // Change hands the dialog the selected account's ID.
    answer = [&](QDialog& d) {
        auto& dialog = dynamic_cast<TFormSTMPAccount&>(d);
        EXPECT_EQ(dialog.AccountId, first);
        dialog.findChild<QLineEdit*>("LabeledEditAccountName")->setText("first, renamed");
        dialog.findChild<QPushButton*>("ButtonOK")->click();
        return dialog.result();
    };
    ui().ButtonChangeSMTPAccount->click();
    EXPECT_EQ(Items(list), QStringList({"first, renamed-", "second+", "third-"}));

    // Delete asks Yes or No; only Yes deletes.
    Select(list, "second");
    boxes.answer(MsgResult::No);
    ui().ButtonDeleteSMTPAccount->click();
    EXPECT_EQ(boxes.lastText(), "Do you really want to delete account second?");
    EXPECT_EQ(boxes.shown().back().buttons, MsgButtons::YesNo);
    EXPECT_EQ(list->count(), 3);
    boxes.answer(MsgResult::Yes);
    ui().ButtonDeleteSMTPAccount->click();
    EXPECT_EQ(Items(list), QStringList({"first, renamed-", "third-"}));
    EXPECT_EQ(Count("SMTP_Account"), 2);
}

// Mail is sent through the default account only: the first account a person stores becomes the
// default by itself, later ones do not take it over, and once the default is gone the next one
// stored takes its place.
TEST_F(RootPanelTest, TheFirstSmtpAccountStoredBecomesTheDefault) {
    panel.ShowRoot();
    ShowServerSettings();
    QListWidget* list = ui().CheckListBoxSMTPAccounts;
    // Each call gives a fresh answer that fills the dialog with the given name and presses OK. The
    // name is captured by copy because the answer outlives the call.
    const auto fill = [&](const QString& name) {
        return [this, name](QDialog& d) {
            auto& dialog = dynamic_cast<TFormSTMPAccount&>(d);
            dialog.findChild<QLineEdit*>("LabeledEditSMTP")->setText("smtp.example.org");
            dialog.findChild<QLineEdit*>("LabeledEditEMail")->setText("ann@example.org");
            dialog.findChild<QLineEdit*>("LabeledEditAccountName")->setText(name);
            dialog.findChild<QPushButton*>("ButtonOK")->click();
            return dialog.result();
        };
    };
    answer = fill("Ann Smith");
    ui().ButtonNewSMTPAccount->click();
    EXPECT_EQ(Items(list), QStringList({"Ann Smith+"}));
    // value_or yields an empty account when no default exists, so the comparison fails instead of
    // throwing.
    const qint64 first = SmtpAccountStore::LoadDefaultSmtpAccount().value_or(TSMTP_Account{}).ID;
    EXPECT_EQ(first, root.scalar("select ID from SMTP_Account where AccountName='Ann Smith'").toLongLong());
    answer = fill("Ann at work");
    ui().ButtonNewSMTPAccount->click();
    EXPECT_EQ(Items(list), QStringList({"Ann Smith+", "Ann at work-"}));
    EXPECT_EQ(SmtpAccountStore::LoadDefaultSmtpAccount().value_or(TSMTP_Account{}).ID, first);

    Select(list, "Ann Smith");
    boxes.answer(MsgResult::Yes);
    // Deleting the default leaves "Ann at work" without the mark, so the next new account takes
    // it.
    ui().ButtonDeleteSMTPAccount->click();
    EXPECT_EQ(Items(list), QStringList({"Ann at work-"}));
    answer = fill("Ann at home");
    ui().ButtonNewSMTPAccount->click();
    EXPECT_EQ(Items(list), QStringList({"Ann at work-", "Ann at home+"}));
}

TEST_F(RootPanelTest, GeneralSettingsAreStoredAsTheTrayProgramReadsThem) {
    // Stored directly: the cycle is on, 100000 minutes, and start with the session is off.
    root.exec("update Global set SendAndReceive=1, SendAndReceiveTime=100000, StartOnWinStart=0 where ID=1");
    panel.ShowRoot();
    ShowServerSettings();
    // Showing the page stores nothing, and loads without clamping.
    EXPECT_EQ(root.scalar("select SendAndReceiveTime from Global").toInt(), 100000);
    EXPECT_FALSE(IsServerAutostart());
    EXPECT_TRUE(ui().CheckBoxSendAndReceiveTime->isChecked());
    // The spin box holds 100000, so its range admits the stored value unchanged.
    EXPECT_EQ(ui().JvSpinEditSendAndReceive->value(), 100000);
    EXPECT_TRUE(ui().JvSpinEditSendAndReceive->isEnabled());
    EXPECT_FALSE(ui().CheckBoxStartOnWindowsStart->isChecked());  // as it is, not as designed

    // Unchecking the cycle disables the minutes and stores it with the minutes as they are.
    ui().CheckBoxSendAndReceiveTime->click();
    EXPECT_FALSE(ui().JvSpinEditSendAndReceive->isEnabled());
    EXPECT_EQ(root.scalar("select SendAndReceive from Global").toInt(), 0);
    EXPECT_EQ(root.scalar("select SendAndReceiveTime from Global").toInt(), 100000);
    EXPECT_FALSE(GlobalSettings::LoadOrDefaults().SendAndReceive);  // as the tray reads it

    // Rechecking and setting 15 minutes stores them; the tray's interval is 15 * 60 * 1000 =
    // 900000 ms.
    ui().CheckBoxSendAndReceiveTime->click();
    ui().JvSpinEditSendAndReceive->setValue(15);
    EXPECT_TRUE(GlobalSettings::LoadOrDefaults().SendAndReceive);
    EXPECT_EQ(GlobalSettings::SendReceiveInterval(GlobalSettings::LoadOrDefaults()), 15 * 60 * 1000);

    // Starting with the session writes the autostart entry and the flag.
    ui().CheckBoxStartOnWindowsStart->click();
    EXPECT_TRUE(IsServerAutostart());
    EXPECT_EQ(root.scalar("select StartOnWinStart from Global").toInt(), 1);

    // "Hang up" is kept nowhere; its click stores the other three again.
    root.exec("update Global set SendAndReceiveTime=1");
    // The click rewrites the minutes from the spin box, replacing the 1 with 15.
    ui().CheckBoxHangUpAfterSendAndReceive->click();
    EXPECT_EQ(root.scalar("select SendAndReceiveTime from Global").toInt(), 15);

    // Unchecking removes the autostart entry and stores 0. No message box appeared in the whole
    // sequence.
    ui().CheckBoxStartOnWindowsStart->click();
    EXPECT_FALSE(IsServerAutostart());
    EXPECT_EQ(root.scalar("select StartOnWinStart from Global").toInt(), 0);
    EXPECT_EQ(boxes.count(), 0) << boxes.lastText().toStdString();
}

TEST_F(RootPanelTest, AboutPageLinks) {
    {
        // Scoped so the writer is gone before ShowRoot reads the help address.
        TRegistry reg;
        reg.OpenKey("\\Software\\Morvane\\Nuvix", true);
        reg.WriteString("OnlineHelpURL", "www.example.org/help");
    }
    QList<QUrl> opened;
    // Links go to this hook instead of a browser, so the opened URLs can be checked.
    panel.OpenUrl = [&](const QUrl& url) { opened << url; };
    panel.ShowRoot();
    EXPECT_TRUE(ui().JvHotLink1->text().contains("Nuvix."));
    emit ui().JvHotLink1->linkActivated("help");
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first(), QUrl("http://www.example.org/help"));
    // The file-info dialog goes through ShowModal; with no answer set it is rejected.
    ui().SpeedButton2->click();
    EXPECT_EQ(shownDialogs, QStringList({"TFileInfoForm"}));
}

TEST_F(RootPanelTest, CaptionsComeFromTheLanguageFile) {
    ASSERT_TRUE(WriteLanguageFile(root, "[MailListForm]\nTabSheetAbout=Info\nButtonNewPOP3Account=Neu\n"
                                        "CheckBoxStartOnWindowsStart=Beim Anmelden starten\n"
                                        "[FrameFilterList]\nButtonAdd=Hinzu\n"));
    panel.ShowRoot();  // the rule list takes its captions when it is made
    // The configured file is read and the panel retranslated. Missing keys fall back to the
    // built-in captions: "Server settings", "Inbox accounts" and "Minute(s)".
    ApplyLanguageFile([this](const TIniFile& ini) { panel.TranslateCaptions(ini); });
    EXPECT_EQ(ui().PageControl1->tabText(0), "Info");
    EXPECT_EQ(ui().PageControl1->tabText(1), "Server settings");
    EXPECT_EQ(ui().ButtonNewPOP3Account->text(), "Neu");
    EXPECT_EQ(ui().GroupBoxAccounts->title(), "Inbox accounts");
    EXPECT_EQ(ui().CheckBoxStartOnWindowsStart->text(), "Beim Anmelden starten");
    EXPECT_EQ(ui().LabelMinutes->text(), "Minute(s)");
    ASSERT_NE(panel.FrameFilterList(), nullptr);
    // The [FrameFilterList] section applies to the rule list, which was given its captions when
    // ShowRoot made it.
    EXPECT_EQ(panel.FrameFilterList()->findChild<QPushButton*>("ButtonAdd")->text(), "Hinzu");
}

// Without a store, the first failing access shows one "Database" message and the later calls show
// none. No dialog opens, the lists stay empty and no rule list is made.
TEST(RootPanelNoStore, OneMessageAndNothingElse) {
    TempRoot root(false);
    ScriptedMessageBox boxes;
    TRootPanel panel;
    int shown = 0;
    // Each dialog counts as accepted, so one that opened would go on to store; shown staying 0
    // shows that none opened.
    panel.ShowModal = [&](QDialog&) { return ++shown, int(QDialog::Accepted); };
    panel.ShowRoot();
    panel.Controls().PageControl1->setCurrentWidget(panel.Controls().TabSheetServerSettings);
    panel.LoadFolderStatus();
    panel.Controls().ButtonNewPOP3Account->click();
    panel.Controls().ButtonNewSMTPAccount->click();
    panel.Controls().CheckBoxHangUpAfterSendAndReceive->click();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.lastText().startsWith("Database \"")) << boxes.lastText().toStdString();
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(panel.Controls().CheckListBoxPopAccounts->count(), 0);
    EXPECT_EQ(panel.Controls().FolderStatusListView->topLevelItemCount(), 0);
    EXPECT_EQ(panel.FrameFilterList(), nullptr);
}
