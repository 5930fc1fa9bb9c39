// The root panel's account lists: receiving (POP3) accounts checked when active, sending (SMTP)
// accounts checked when the default, and their New, Change and Delete commands.
#include "PasswordStore.h"
#include "store/SmtpAccountStore.h"
#include "core/MessageBox.h"
#include "core/ShowErrors.h"
#include "uConvert.h"
#include "uDataUtilities.h"
#include "uPOP3Dlg.h"
#include "uRootPanel.h"
#include "uSMTPAccount.h"
#include "uWorkDirs.h"
#include "ui_uPOP3Dlg.h"
#include "ui_uRootPanel.h"

#include <QListWidget>
#include <QSignalBlocker>

namespace {

// Data roles for the receiving list. The row id and the address sit one role apart, so
// SelectedPop3Account and the check handler can rebuild a TPop3AccountItem from an item alone.
constexpr int RowIdRole = Qt::UserRole;
constexpr int EmailRole = Qt::UserRole + 1;
// The sending list keeps only the account's ID, under the same role number as RowIdRole. The two
// constants are used on different lists, so their values never meet on one item.
constexpr int IdRole = Qt::UserRole;

// Runs `body`, then reloads a list whatever happened: a change may be half done when it fails
// (a row stored, its password not), and the list must show the table as it is.
template <typename Body, typename Reload>
void ThenReload(Body&& body, Reload&& reload) {
    // Each call goes through ShowingErrors on its own, so a body that fails still lets the reload
    // run.
    ShowingErrors(body);
    ShowingErrors(reload);
}

}  // namespace

void TRootPanel::ConnectAccounts() {
    QListWidget* pop = ui->CheckListBoxPopAccounts;
    // Any change of selection, by mouse or keyboard, runs the handler that enables Change and
    // Delete.
    connect(pop, &QListWidget::itemSelectionChanged, this, &TRootPanel::CheckListBoxPopAccountsMouseUp);
    // itemChanged also fires when code sets a check state, which is why every fill of the list
    // blocks the list's signals.
    connect(pop, &QListWidget::itemChanged, this, &TRootPanel::CheckListBoxPopAccountsClickCheck);
    connect(ui->ButtonNewPOP3Account, &QPushButton::clicked, this, &TRootPanel::ButtonNewPOP3AccountClick);
    connect(ui->ButtonChangePOP3Account, &QPushButton::clicked, this, &TRootPanel::ButtonChangePOP3AccountClick);
    connect(ui->ButtonDeletePOP3Account, &QPushButton::clicked, this, &TRootPanel::ButtonDeletePOP3AccountClick);
    QListWidget* smtp = ui->CheckListBoxSMTPAccounts;
    connect(smtp, &QListWidget::itemSelectionChanged, this, &TRootPanel::CheckListBoxSMTPAccountsMouseUp);
    connect(smtp, &QListWidget::itemChanged, this, &TRootPanel::CheckListBoxSMTPAccountsClickCheck);
    connect(ui->ButtonNewSMTPAccount, &QPushButton::clicked, this, &TRootPanel::ButtonNewSMTPAccountClick);
    connect(ui->ButtonChangeSMTPAccount, &QPushButton::clicked, this, &TRootPanel::ButtonChangeSMTPAccountClick);
    connect(ui->ButtonDeleteSMTPAccount, &QPushButton::clicked, this, &TRootPanel::ButtonDeleteSMTPAccountClick);
}

// ---- receiving accounts

void TRootPanel::LoadPop3Accounts(int inboxId) {
    // -1 stands for no inbox folder id. Without a store there is nothing to read either.
    if (inboxId == -1 || !m_hasStore)
        return;  // without an inbox the list keeps what it shows
    QListWidget* list = ui->CheckListBoxPopAccounts;
    // nullopt means the accounts could not be read, and the list then keeps its old rows.
    const std::optional<QList<TPop3AccountItem>> accounts = Pop3AccountStore::LoadPop3Accounts(inboxId);
    if (!accounts)
        return;
    // Filling sets check states, which would otherwise read as the user's clicks.
    const QSignalBlocker blocker(list);
    list->clear();
    for (const TPop3AccountItem& account : *accounts) {
        auto* item = new QListWidgetItem(account.Email, list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(account.Active ? Qt::Checked : Qt::Unchecked);
        // The row id and address travel with the item, so later commands need no second lookup in
        // the table.
        item->setData(RowIdRole, account.RowId);
        item->setData(EmailRole, account.Email);
    }
    // clear() removed the selection while signals were blocked, so itemSelectionChanged never
    // fired. The call brings Change and Delete into line with the empty selection.
    CheckListBoxPopAccountsMouseUp();
}

std::optional<TPop3AccountItem> TRootPanel::SelectedPop3Account() const {
    const QListWidgetItem* item = ui->CheckListBoxPopAccounts->currentItem();
    // The current item can stay set while it is deselected (Ctrl+click, for one), so both
    // conditions are needed before a command acts on it.
    if (!item || !item->isSelected())
        return std::nullopt;
    return TPop3AccountItem{item->data(RowIdRole).toLongLong(), item->data(EmailRole).toString(),
                            item->checkState() == Qt::Checked};
}

void TRootPanel::CheckListBoxPopAccountsMouseUp() {
    // With one or more rows selected, Change and Delete are enabled; with none, both are disabled.
    const bool selected = !ui->CheckListBoxPopAccounts->selectedItems().isEmpty();
    ui->ButtonChangePOP3Account->setEnabled(selected);
    ui->ButtonDeletePOP3Account->setEnabled(selected);
}

// The check mark is the account's Active flag, and the user's click stores it.
void TRootPanel::CheckListBoxPopAccountsClickCheck(QListWidgetItem* item) {
    // The Active field of the item is filled with false, and the new state is passed separately as
    // `active`.
    const TPop3AccountItem account{item->data(RowIdRole).toLongLong(), item->data(EmailRole).toString(), false};
    const bool active = item->checkState() == Qt::Checked;
    ShowingErrors([&] { Pop3AccountStore::SetPop3AccountActive(account, active); });
}

TPOP3Account TRootPanel::AccountFromDialog(const TInboxSettingsForm& dialog) {
    const Ui::InboxSettingsForm& c = dialog.Controls();
    TPOP3Account a;
    a.Email = c.LabeledEditPOP3AccountName->text();
    // Every account built from the dialog is marked active, whatever its check mark was before.
    a.Active = true;
    a.Pop3 = c.LabeledEditPOP3->text();
    a.UserName = c.LabeledEditUserName->text();
    a.PassWord = c.LabeledEditPassWord->text();
    a.SecurePassword = c.CheckBoxSecurePassword->isChecked();
    // The inbox is not one of the dialog's fields: the account is tied to the panel's current
    // inbox folder below.
    a.Pop3Port = StrToInt(c.LabeledEditPOP3Port->text());
    a.Pop3SSL = c.CheckBoxPOP3SSL->isChecked();
    a.LeaveCopyOnServer = c.CheckBoxLeaveCopyOnServer->isChecked();
    a.RemoveFromServerInDays = c.RemoveSpinEdit->value();
    a.InBoxID = GetInboxFolderId();
    return a;
}

void TRootPanel::ButtonNewPOP3AccountClick() {
    if (!m_hasStore)
        return;
    TInboxSettingsForm dialog(this);
    dialog.SetMode(TInboxSettingsForm::ModeNew);
    // Cancel stores nothing and leaves the list as it is.
    if (ShowModal(dialog) != QDialog::Accepted)
        return;
    // AccountFromDialog runs inside the body, so its errors are reported too. The reload asks for
    // the inbox id afresh.
    ThenReload([&] { Pop3AccountStore::AppendPop3Account(AccountFromDialog(dialog), Keyring::instance()); },
               [this] { LoadPop3Accounts(GetInboxFolderId()); });
}

std::optional<TPOP3Account> TRootPanel::LoadPop3Account(const TPop3AccountItem& item) {
    return Pop3AccountStore::LoadPop3Account(item, Keyring::instance());
}

void TRootPanel::ButtonChangePOP3AccountClick() {
    // The selection is captured before the dialog opens. Its row id tells ChangePop3Account which
    // row to overwrite.
    const std::optional<TPop3AccountItem> item = SelectedPop3Account();
    if (!item)
        return;
    std::optional<TPOP3Account> account;
    // Stops when the load threw (ShowingErrors reports failure) or found no such account.
    if (!ShowingErrors([&] { account = LoadPop3Account(*item); }) || !account)
        return;
    TInboxSettingsForm dialog(this);
    dialog.SetMode(TInboxSettingsForm::ModeChange);
    dialog.LoadAccount(*account);
    if (ShowModal(dialog) != QDialog::Accepted)
        return;
    ThenReload([&] { Pop3AccountStore::ChangePop3Account(*item, AccountFromDialog(dialog), Keyring::instance()); },
               [this] { LoadPop3Accounts(GetInboxFolderId()); });
}

void TRootPanel::ButtonDeletePOP3AccountClick() {
    const std::optional<TPop3AccountItem> item = SelectedPop3Account();
    if (!item)
        return;
    // Only Yes deletes; No (also Esc) keeps the account.
    if (MessageBox::show(QStringLiteral("Do you really want to delete account %1?").arg(item->Email), MsgButtons::YesNo,
                         MsgIcon::Question) != MsgResult::Yes)
        return;
    // The item was copied before the question was asked, so the delete acts on the row the user
    // confirmed.
    ThenReload([&] { Pop3AccountStore::DeletePop3Account(*item, Keyring::instance()); },
               [this] { LoadPop3Accounts(GetInboxFolderId()); });
}

// ---- sending accounts

void TRootPanel::LoadSmtpAccounts() {
    // Unlike the receiving list, this list does not depend on an inbox.
    if (!m_hasStore)
        return;
    QListWidget* list = ui->CheckListBoxSMTPAccounts;
    const std::optional<QList<TSMTP_Account>> accounts = SmtpAccountStore::LoadSmtpAccounts();
    if (!accounts)
        return;
    // Without the blocker, each setCheckState would run CheckListBoxSMTPAccountsClickCheck and
    // store a new default once per row.
    const QSignalBlocker blocker(list);
    list->clear();
    for (const TSMTP_Account& account : *accounts) {
        auto* item = new QListWidgetItem(account.AccountName, list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(account.Default ? Qt::Checked : Qt::Unchecked);
        item->setData(IdRole, account.ID);
    }
    // clear() dropped the selection with signals blocked, so the buttons are updated by hand.
    CheckListBoxSMTPAccountsMouseUp();
}

void TRootPanel::CheckListBoxSMTPAccountsMouseUp() {
    const bool selected = !ui->CheckListBoxSMTPAccounts->selectedItems().isEmpty();
    ui->ButtonChangeSMTPAccount->setEnabled(selected);
    ui->ButtonDeleteSMTPAccount->setEnabled(selected);
}

// The account whose check the user clicked becomes the only default, even when the click took
// its own check away.
void TRootPanel::CheckListBoxSMTPAccountsClickCheck(QListWidgetItem* clicked) {
    // Example with rows A, B and C, where A is the default. Checking B leaves only B checked.
    // Unchecking A, the default, checks A again and unchecks the others.
    QListWidget* list = ui->CheckListBoxSMTPAccounts;
    {
        // setCheckState emits itemChanged, which would re-enter this handler for every row.
        const QSignalBlocker blocker(list);
        for (int i = 0; i < list->count(); ++i)
            list->item(i)->setCheckState(list->item(i) == clicked ? Qt::Checked : Qt::Unchecked);
    }
    // The list already shows the result, so it is not reloaded after the store call.
    SetDefaultSmtpAccount(clicked->data(IdRole).toLongLong());
}

void TRootPanel::SetDefaultSmtpAccount(qint64 id) {
    ShowingErrors([id] { SmtpAccountStore::SetDefaultSmtpAccount(id); });
}

void TRootPanel::ButtonNewSMTPAccountClick() { NewSmtpAccount(); }
void TRootPanel::ButtonChangeSMTPAccountClick() { ChangeSmtpAccount(); }
void TRootPanel::ButtonDeleteSMTPAccountClick() { DeleteSmtpAccount(); }

void TRootPanel::NewSmtpAccount() {
    // New needs a store. Change goes straight to the dialog, and LoadAccount returns early when
    // there is no store.
    if (m_hasStore)
        EditSmtpAccount(std::nullopt);
}

void TRootPanel::ChangeSmtpAccount() {
    const QListWidgetItem* item = ui->CheckListBoxSMTPAccounts->currentItem();
    // The same current-and-selected check as SelectedPop3Account, because the current item may be
    // deselected.
    if (item && item->isSelected())
        EditSmtpAccount(item->data(IdRole).toLongLong());
}

// A nullopt id opens the dialog for a new account; a value loads that row.
void TRootPanel::EditSmtpAccount(std::optional<qint64> id) {
    TFormSTMPAccount dialog(this);
    // A new GUID-named file in the mail work directory for each dialog. It must be set before
    // LoadAccount, since LoadFooter reads FooterFile.
    dialog.FooterFile = m_mailWorkDir + NewGuidString() + QStringLiteral(".html");
    // If loading or preparing the account fails, the dialog is not shown.
    if (!ShowingErrors([&] { id ? dialog.LoadAccount(*id) : dialog.NewAccount(); }))
        return;
    if (ShowModal(dialog) == QDialog::Accepted)
        ShowingErrors([&] {
            // AccountId now holds the saved row's ID, which SaveAccount wrote back, so a brand-new
            // account is passed here too.
            SmtpAccountStore::MakeDefaultWhenNone(dialog.AccountId);
            // Runs inside the same ShowingErrors: if the call above throws, the list is not
            // reloaded.
            LoadSmtpAccounts();
        });
}

void TRootPanel::DeleteSmtpAccount() {
    const QListWidgetItem* item = ui->CheckListBoxSMTPAccounts->currentItem();
    if (!item || !item->isSelected())
        return;
    // The ID and caption are read before the message box, while the item is known to be selected.
    const qint64 id = item->data(IdRole).toLongLong();
    if (MessageBox::show(QStringLiteral("Do you really want to delete account %1?").arg(item->text()), MsgButtons::YesNo,
                         MsgIcon::Question) != MsgResult::Yes)
        return;
    ThenReload([&] { SmtpAccountStore::DeleteSmtpAccountById(id, Keyring::instance()); }, [this] { LoadSmtpAccounts(); });
}
