// Receiving accounts: the account dialog's controls and captions, and the store and keyring side
// of adding, changing and deleting an account on the real store.
#include "store/AccountPasswords.h"
#include "AccountsTestHelpers.h"
#include "MemoryPasswordStore.h"
#include "store/Pop3AccountStore.h"
#include "ScriptedMessageBox.h"
#include "QtPrinters.h"
#include "TempRoot.h"
#include "settings/Registry.h"
#include "uDataUtilities.h"
#include "uPOP3Dlg.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>
#include <limits>

namespace {

// Looks a child up by its object name and records a non-fatal failure naming the control when none
// is found, so a renamed widget is reported by name. The pointer is returned as found, and the
// callers here use it without a check.
template <typename T>
T* Control(const QWidget& form, const char* name) {
    T* c = form.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}
QLineEdit* Edit(const QWidget& form, const char* name) { return Control<QLineEdit>(form, name); }
// OK's enabled state is how the form shows whether its required edits are filled, so the tests
// read it instead of pressing OK.
bool OkEnabled(const QWidget& form) { return Control<QPushButton>(form, "ButtonOK")->isEnabled(); }

// A fully filled account whose password carries its own name, e.g. "secret of home" for "home", so
// a later keyring check shows which account's secret sits under which key. InBoxID is the inbox's
// id, so LoadPop3Accounts for the inbox lists it.
TPOP3Account Account(const QString& name) {
    TPOP3Account a;
    a.Email = name;
    a.Active = true;
    a.Pop3 = QStringLiteral("pop.example.org");
    a.UserName = QStringLiteral("jo");
    a.PassWord = QStringLiteral("secret of ") + name;
    a.SecurePassword = true;
    a.Pop3Port = 995;
    a.Pop3SSL = true;
    a.LeaveCopyOnServer = true;
    a.RemoveFromServerInDays = 7;
    a.InBoxID = GetInboxFolderId();
    return a;
}

}  // namespace

// OK needs five non-empty edits. The port edit starts out holding "110", so only the other four
// have to be typed before OK comes on.
TEST(InboxSettingsForm, NewAccountNeedsTheFiveEdits) {
    TempRoot root(false);
    TInboxSettingsForm form;
    form.SetMode(TInboxSettingsForm::ModeNew);
    EXPECT_EQ(form.windowTitle(), "Create new account...");
    EXPECT_EQ(Edit(form, "LabeledEditPOP3Port")->text(), "110");
    EXPECT_FALSE(OkEnabled(form));
    EXPECT_EQ(Edit(form, "LabeledEditPassWord")->echoMode(), QLineEdit::Password);

    // The port edit is left out of this list because its "110" already counts as filled.
    const char* edits[] = {"LabeledEditPOP3AccountName", "LabeledEditPOP3", "LabeledEditUserName", "LabeledEditPassWord"};
    for (const char* name : edits) {
        EXPECT_FALSE(OkEnabled(form)) << name;
        // keyClicks types the way a user would, so the form's text-change handling runs; one blank
        // is enough to count as content.
        QTest::keyClicks(Edit(form, name), " ");  // blanks count as text
    }
    EXPECT_TRUE(OkEnabled(form));
    // The form only checks that the port edit is not empty. Turning "abc" into a number fails
    // later, in the root panel, with a conversion message.
    Edit(form, "LabeledEditPOP3Port")->setText("abc");  // converting is the page's business
    EXPECT_TRUE(OkEnabled(form));
    // Clearing any one required edit turns OK off, and putting the old text back turns it on
    // again. These three cover the password, the port that starts filled, and the account name.
    for (const char* name : {"LabeledEditPassWord", "LabeledEditPOP3Port", "LabeledEditPOP3AccountName"}) {
        const QString was = Edit(form, name)->text();
        Edit(form, name)->clear();
        EXPECT_FALSE(OkEnabled(form)) << name;
        Edit(form, name)->setText(was);
        EXPECT_TRUE(OkEnabled(form)) << name;
    }
    // The "remove from server" controls never come alive.
    EXPECT_FALSE(Control<QCheckBox>(form, "CheckBoxRemoveFromServerInDays")->isEnabled());
    EXPECT_FALSE(Control<QSpinBox>(form, "RemoveSpinEdit")->isEnabled());
    EXPECT_FALSE(Control<QLabel>(form, "LabelDays")->isEnabled());
}

TEST(InboxSettingsForm, ChangeFillsEveryControlAndEnablesOk) {
    TempRoot root(false);
    // The stored day counts 7, 0, -3 and the largest int each reach RemoveSpinEdit unchanged, so
    // the spin box neither clamps nor rejects them. A fresh form for each value keeps one pass
    // from seeing the state of the last.
    for (const int days : {7, 0, -3, std::numeric_limits<int>::max()}) {
        TInboxSettingsForm form;
        // The mode is set before LoadAccount, and the title already reflects it.
        form.SetMode(TInboxSettingsForm::ModeChange);
        EXPECT_EQ(form.windowTitle(), "Change account...");
        TPOP3Account a;
        a.Email = "home";
        a.Pop3 = "pop.example.org";
        a.UserName = "jo";
        a.PassWord = "pw";
        a.SecurePassword = true;
        a.Pop3Port = 995;
        a.Pop3SSL = true;
        a.LeaveCopyOnServer = true;
        a.RemoveFromServerInDays = days;
        form.LoadAccount(a);
        EXPECT_TRUE(OkEnabled(form));
        EXPECT_EQ(Edit(form, "LabeledEditPOP3AccountName")->text(), "home");
        EXPECT_EQ(Edit(form, "LabeledEditPOP3")->text(), "pop.example.org");
        EXPECT_EQ(Edit(form, "LabeledEditUserName")->text(), "jo");
        EXPECT_EQ(Edit(form, "LabeledEditPassWord")->text(), "pw");
        // The port is an int in the account and comes back as its decimal text in the edit.
        EXPECT_EQ(Edit(form, "LabeledEditPOP3Port")->text(), "995");
        EXPECT_TRUE(Control<QCheckBox>(form, "CheckBoxSecurePassword")->isChecked());
        EXPECT_TRUE(Control<QCheckBox>(form, "CheckBoxPOP3SSL")->isChecked());
        EXPECT_TRUE(Control<QCheckBox>(form, "CheckBoxLeaveCopyOnServer")->isChecked());
        // Whatever is stored comes back unchanged, so a change never rewrites it.
        EXPECT_EQ(Control<QSpinBox>(form, "RemoveSpinEdit")->value(), days);
    }
}

// There are three stages: no language file, a file without this form's section, and a file with
// [Pop3Settings]. The first two differ in capitals ("User Information" against "User
// information"), so once a file is configured the captions built into the code replace the ones
// the form was designed with.
TEST(InboxSettingsForm, CaptionsComeFromTheLanguageFile) {
    TempRoot root;
    {
        TInboxSettingsForm form;  // no language file: the form's own captions
        EXPECT_EQ(Control<QGroupBox>(form, "GroupBoxUserInfo")->title(), "User Information");
        EXPECT_EQ(Control<QGroupBox>(form, "GroupBoxServerInfo")->title(), "Server Information");
    }
    // ButtonOK appears only under [Other], so it must leave this form's OK button as "OK".
    ASSERT_TRUE(WriteLanguageFile(root, "[Other]\nButtonOK=Nein\n"));
    {
        TInboxSettingsForm form;  // a file without the section: the built-in defaults
        EXPECT_EQ(Control<QGroupBox>(form, "GroupBoxUserInfo")->title(), "User information");
        EXPECT_EQ(Control<QGroupBox>(form, "GroupBoxServerInfo")->title(), "Server information");
        EXPECT_EQ(BuddyText(form, "LabeledEditPOP3Port"), "Port number incoming mail (POP3) (110)");
        EXPECT_EQ(Control<QCheckBox>(form, "CheckBoxRemoveFromServerInDays")->text(), "Remove from server after ");
        EXPECT_EQ(Control<QPushButton>(form, "ButtonOK")->text(), "OK");
    }
    // WriteLanguageFile truncates, so this content replaces the earlier file. Keys that are given
    // override the caption; LabeledEditUserName is absent and falls back to the built-in
    // "Username".
    ASSERT_TRUE(WriteLanguageFile(root, "[Pop3Settings]\nLabeledEditPOP3=Posteingangsserver\nButtonCancel=Abbrechen\nLabelDays=Tag(e)\n"));
    TInboxSettingsForm form;
    // The edits' captions live on QLabel buddies, so BuddyText finds the label attached to the
    // named edit.
    EXPECT_EQ(BuddyText(form, "LabeledEditPOP3"), "Posteingangsserver");
    EXPECT_EQ(Control<QPushButton>(form, "ButtonCancel")->text(), "Abbrechen");
    EXPECT_EQ(Control<QLabel>(form, "LabelDays")->text(), "Tag(e)");
    EXPECT_EQ(BuddyText(form, "LabeledEditUserName"), "Username");
}

namespace {

// Each test gets a fresh store and an in-memory keyring. The helpers read POP3_Account with plain
// SQL, so the checks see what is really stored and do not rely on the store's own loading code.
class Pop3StoreTest : public ::testing::Test {
protected:
    // passWordColumn is the table's PassWord column, which stays empty while the secret lives in
    // the keyring. accountName is kept as a QVariant so that NULL can be told apart from an empty
    // string.
    struct Row {
        QString email;
        bool active;
        QString pop3;
        QString passWordColumn;
        int port;
        QVariant accountName;
    };
    // The email is a bound value, so names such as "it's" or "a%" match only themselves. An absent
    // row gives nullopt.
    std::optional<Row> RowOf(const QString& email) const {
        QSqlQuery q(root.db());
        q.prepare("select email, Active, pop3, PassWord, Pop3Port, AccountName from POP3_Account where email=?");
        q.addBindValue(email);
        q.exec();
        if (!q.next())
            return std::nullopt;
        return Row{q.value(0).toString(), q.value(1).toBool(), q.value(2).toString(), q.value(3).toString(),
                   q.value(4).toInt(), q.value(5)};
    }
    // The store's change, delete and activate calls take a list entry carrying the RowId, so it is
    // fetched through LoadPop3Accounts for the inbox. An unknown email records a failure and
    // returns a default entry.
    TPop3AccountItem ItemOf(const QString& email) const {
        const QList<TPop3AccountItem> items = Pop3AccountStore::LoadPop3Accounts(GetInboxFolderId()).value();
        for (const TPop3AccountItem& item : items)
            if (item.Email == email)
                return item;
        ADD_FAILURE() << "no account " << email.toStdString();
        return {};
    }
    int Count() const { return root.scalar("select count(*) from POP3_Account").toInt(); }
    // Keyring entries are keyed "pop3/" plus the email, e.g. "pop3/home".
    std::optional<QString> Secret(const QString& email) { return keyring.read("pop3/" + email); }

    TempRoot root;
    MemoryPasswordStore keyring;
};

}  // namespace

TEST_F(Pop3StoreTest, AddStoresTheRowAndThePasswordApart) {
    ASSERT_TRUE(Pop3AccountStore::AppendPop3Account(Account("home"), keyring));
    const std::optional<Row> row = RowOf("home");
    ASSERT_TRUE(row);
    EXPECT_TRUE(row->active);
    EXPECT_EQ(row->pop3, "pop.example.org");
    EXPECT_EQ(row->port, 995);
    // The password column stays empty; the secret exists only in the keyring under "pop3/home".
    EXPECT_EQ(row->passWordColumn, "");
    EXPECT_TRUE(row->accountName.isNull());  // never written
    EXPECT_EQ(Secret("home"), "secret of home");

    // Loading takes the list entry and the keyring and puts the secret back into PassWord.
    const std::optional<TPOP3Account> loaded = Pop3AccountStore::LoadPop3Account(ItemOf("home"), keyring);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->PassWord, "secret of home");
    EXPECT_EQ(loaded->RemoveFromServerInDays, 7);
    EXPECT_TRUE(loaded->LeaveCopyOnServer);
    EXPECT_TRUE(loaded->SecurePassword);

    // The tray program finds the account, and its password where it looks for it.
    const QList<TPOP3Account> active = Pop3AccountStore::LoadActivePop3Accounts();
    ASSERT_EQ(active.size(), 1);
    EXPECT_EQ(active[0].Email, "home");
    EXPECT_EQ(active[0].Pop3Port, 995);
    EXPECT_TRUE(active[0].LeaveCopyOnServer);
    EXPECT_EQ(AccountPasswords::Pop3Password(keyring, root.db(), "home"), "secret of home");
    // Deactivating takes the account out of the active list. It is reactivated so that the part
    // below starts from an active account again.
    ASSERT_TRUE(Pop3AccountStore::SetPop3AccountActive(ItemOf("home"), false));
    EXPECT_EQ(Pop3AccountStore::LoadActivePop3Accounts().size(), 0);
    ASSERT_TRUE(Pop3AccountStore::SetPop3AccountActive(ItemOf("home"), true));

    // A name that is taken fails in the store and leaves that account's password alone.
    TPOP3Account twin = Account("home");
    twin.PassWord = "intruder";
    EXPECT_THROW(Pop3AccountStore::AppendPop3Account(twin, keyring), StoreError);
    EXPECT_EQ(Secret("home"), "secret of home");
    // The count of one shows the second "home" left no row behind.
    EXPECT_EQ(Count(), 1);
}

// Names are keys, never patterns: "%", "_" and quotes touch only their own account.
TEST_F(Pop3StoreTest, WildcardsAndQuotesTouchOnlyTheirOwnAccount) {
    // The names are chosen so that a LIKE pattern or unescaped quoting would hit a neighbour. As
    // patterns, "a%" and "_b" would both match "ab", and doubling the quote in "it's" gives the
    // name "it''s".
    const QStringList names = {"a%", "ab", "_b", "it's", "it''s", "x"};
    for (const QString& n : names)
        ASSERT_TRUE(Pop3AccountStore::AppendPop3Account(Account(n), keyring));
    // Every row gets AccountName 'kept', so the change below can show the column is left as
    // stored.
    root.exec("update POP3_Account set AccountName='kept'");

    TPOP3Account changed = Account("a%");
    changed.Pop3 = "changed.example.org";
    ASSERT_TRUE(Pop3AccountStore::ChangePop3Account(ItemOf("a%"), changed, keyring));
    ASSERT_TRUE(Pop3AccountStore::SetPop3AccountActive(ItemOf("_b"), false));
    ASSERT_TRUE(Pop3AccountStore::DeletePop3Account(ItemOf("it's"), keyring));

    EXPECT_EQ(RowOf("a%")->pop3, "changed.example.org");
    EXPECT_EQ(RowOf("a%")->accountName, "kept");  // a change keeps AccountName
    EXPECT_EQ(RowOf("ab")->pop3, "pop.example.org");
    EXPECT_FALSE(RowOf("_b")->active);
    EXPECT_TRUE(RowOf("ab")->active);
    EXPECT_FALSE(RowOf("it's"));
    EXPECT_TRUE(RowOf("it''s"));
    // Six accounts were made and one was deleted, leaving 5 rows.
    EXPECT_EQ(Count(), 5);
    EXPECT_FALSE(Secret("it's"));
    EXPECT_EQ(Secret("it''s"), "secret of it''s");

    // The list: every account of the inbox in the order made, check marks as stored.
    QStringList listed;
    const QList<TPop3AccountItem> items = Pop3AccountStore::LoadPop3Accounts(GetInboxFolderId()).value();
    for (const TPop3AccountItem& item : items)
        listed << item.Email + (item.Active ? "+" : "-");
    EXPECT_EQ(listed, QStringList({"a%+", "ab+", "_b-", "it''s+", "x+"}));
    // A folder with no accounts still loads successfully: the result holds an empty list rather
    // than nothing.
    EXPECT_TRUE(Pop3AccountStore::LoadPop3Accounts(GetInboxFolderId() + 100)->isEmpty());
}

TEST_F(Pop3StoreTest, RenameMovesThePassword) {
    ASSERT_TRUE(Pop3AccountStore::AppendPop3Account(Account("old"), keyring));
    ASSERT_TRUE(Pop3AccountStore::AppendPop3Account(Account("other"), keyring));
    // The row is made inactive and given an AccountName behind the store's back. After the rename,
    // Active comes from the new account (true) while AccountName is kept.
    root.exec("update POP3_Account set Active=0, AccountName='kept' where email='old'");
    TPOP3Account renamed = Account("new");
    renamed.PassWord = "new secret";
    ASSERT_TRUE(Pop3AccountStore::ChangePop3Account(ItemOf("old"), renamed, keyring));
    EXPECT_FALSE(RowOf("old"));
    ASSERT_TRUE(RowOf("new"));
    EXPECT_TRUE(RowOf("new")->active);
    EXPECT_EQ(RowOf("new")->accountName, "kept");
    EXPECT_FALSE(Secret("old"));
    EXPECT_EQ(Secret("new"), "new secret");

    // Renaming onto another account's name is refused before anything changes.
    TPOP3Account clash = Account("other");
    clash.PassWord = "stolen";
    // Renaming onto "other" throws StoreError. Neither secret changes, "new" still exists and
    // there are still two rows.
    EXPECT_THROW(Pop3AccountStore::ChangePop3Account(ItemOf("new"), clash, keyring), StoreError);
    EXPECT_EQ(Secret("other"), "secret of other");
    EXPECT_EQ(Secret("new"), "new secret");
    EXPECT_TRUE(RowOf("new"));
    EXPECT_EQ(Count(), 2);
}

TEST_F(Pop3StoreTest, ChangeOfAnAccountDeletedMeanwhileMakesItAnew) {
    ASSERT_TRUE(Pop3AccountStore::AppendPop3Account(Account("gone"), keyring));
    const TPop3AccountItem item = ItemOf("gone");
    // Another view deletes it, and a new account takes over its rowid.
    root.exec("delete from POP3_Account");
    ASSERT_TRUE(Pop3AccountStore::AppendPop3Account(Account("other"), keyring));
    // The rest relies on the new row reusing the deleted row's RowId. This assertion makes that
    // precondition explicit, so the stale entry really points at another account.
    ASSERT_EQ(ItemOf("other").RowId, item.RowId);

    // The row under the stale RowId is "other", not "gone". The change adds "gone" as a new row
    // instead of overwriting "other", and each keeps its own secret.
    ASSERT_TRUE(Pop3AccountStore::ChangePop3Account(item, Account("gone"), keyring));
    EXPECT_TRUE(RowOf("gone"));
    EXPECT_EQ(RowOf("other")->pop3, "pop.example.org");
    EXPECT_EQ(Secret("gone"), "secret of gone");
    EXPECT_EQ(Secret("other"), "secret of other");
    // The stale entry names the rowid of "other" now: it neither loads nor deletes that account.
    EXPECT_FALSE(Pop3AccountStore::LoadPop3Account(item, keyring));
    EXPECT_FALSE(Pop3AccountStore::DeletePop3Account(item, keyring));
    // The result is not checked here; only that "other" stays active matters.
    Pop3AccountStore::SetPop3AccountActive(item, false);
    EXPECT_TRUE(RowOf("other")->active);
    EXPECT_EQ(Count(), 2);
    EXPECT_EQ(Secret("other"), "secret of other");
}

TEST_F(Pop3StoreTest, KeyringFailures) {
    // Adding: the row stays, without a password anywhere, and the failure is raised.
    keyring.setWritable(false);
    EXPECT_THROW(Pop3AccountStore::AppendPop3Account(Account("home"), keyring), KeyringError);
    ASSERT_TRUE(RowOf("home"));
    EXPECT_EQ(RowOf("home")->passWordColumn, "");
    EXPECT_EQ(keyring.size(), 0);

    // Changing: nothing changes when the password cannot be kept.
    TPOP3Account renamed = Account("work");
    // The rename needs the keyring, which refuses writes. So the call throws KeyringError, "home"
    // is kept and no "work" row appears.
    EXPECT_THROW(Pop3AccountStore::ChangePop3Account(ItemOf("home"), renamed, keyring), KeyringError);
    EXPECT_TRUE(RowOf("home"));
    EXPECT_FALSE(RowOf("work"));

    // An older row's password column moves to the keyring when the account is opened.
    keyring.setWritable(true);
    root.exec("update POP3_Account set PassWord='from column' where email='home'");
    // One load returns the column's value, empties the column and writes the secret to the keyring
    // under "pop3/home".
    EXPECT_EQ(Pop3AccountStore::LoadPop3Account(ItemOf("home"), keyring)->PassWord, "from column");
    EXPECT_EQ(RowOf("home")->passWordColumn, "");
    EXPECT_EQ(Secret("home"), "from column");

    // An unreachable keyring makes loading throw KeyringError instead of returning nothing.
    keyring.setReachable(false);
    EXPECT_THROW(Pop3AccountStore::LoadPop3Account(ItemOf("home"), keyring), KeyringError);
}

// With TempRoot(false), each store call gives an empty or false result instead of throwing.
// Nothing reaches the keyring, and each message box shown begins with "Database \"".
TEST(Pop3StoreNoStore, EachCallStopsAfterOneMessage) {
    TempRoot root(false);
    ScriptedMessageBox boxes;
    MemoryPasswordStore keyring;
    // The entry names row 1 with email "x", so every call that takes an entry has something to
    // work on.
    const TPop3AccountItem item{1, "x", true};
    EXPECT_FALSE(Pop3AccountStore::LoadPop3Accounts(1));
    EXPECT_FALSE(Pop3AccountStore::LoadPop3Account(item, keyring));
    EXPECT_FALSE(Pop3AccountStore::AppendPop3Account(Account("x"), keyring));
    EXPECT_FALSE(Pop3AccountStore::ChangePop3Account(item, Account("x"), keyring));
    EXPECT_FALSE(Pop3AccountStore::DeletePop3Account(item, keyring));
    EXPECT_FALSE(Pop3AccountStore::SetPop3AccountActive(item, true));
    EXPECT_EQ(keyring.size(), 0);
    for (const QString& text : boxes.texts())
        EXPECT_TRUE(text.startsWith("Database \"")) << text.toStdString();
}
