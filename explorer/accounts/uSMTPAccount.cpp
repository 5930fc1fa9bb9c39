/*
 * A modal dialog in which a sending account's fields and signature are edited and stored. The
 * constructor wires the server, address and port fields to the OK button's state, builds the
 * signature page and loads the captions. The caller sets FooterFile, then calls NewAccount or
 * LoadAccount. On OK the port is parsed and SaveAccount writes the row through SmtpAccountStore
 * and the keyring. The dialog accepts only when that store call returns true. AccountId carries
 * the row across save attempts, -1 meaning not yet stored.
 */
#include "uSMTPAccount.h"

#include "HtmlEditor.h"
#include "PasswordStore.h"
#include "store/SmtpAccountStore.h"
#include "core/MessageBox.h"
#include "core/NuvixError.h"
#include "uLanguage.h"
#include "ui_uSMTPAccount.h"

// The signals are connected here, before the caller fills the fields, so each setText in
// LoadAccount or NewAccount already runs UpdateOkButton.
TFormSTMPAccount::TFormSTMPAccount(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::FormSTMPAccount>()) {
    ui->setupUi(this);
    connect(ui->PageControl1, &QTabWidget::currentChanged, this, &TFormSTMPAccount::PageControl1Change);
    connect(ui->LabeledEditSMTP, &QLineEdit::textChanged, this, &TFormSTMPAccount::LabeledEditSMTPChange);
    connect(ui->LabeledEditEMail, &QLineEdit::textChanged, this, &TFormSTMPAccount::LabeledEditEMailChange);
    connect(ui->LabeledEditSMTPPort, &QLineEdit::textChanged, this, &TFormSTMPAccount::LabeledEditSMTPPortChange);
    connect(ui->ButtonOK, &QPushButton::clicked, this, &TFormSTMPAccount::ButtonOKClick);
    connect(ui->ButtonCancel, &QPushButton::clicked, this, &TFormSTMPAccount::ButtonCancelClick);
    CreateFooterEditor();
    FormCreate();
    // The page tabs come first in the focus chain; a person starts with the server's name.
    ui->LabeledEditSMTP->setFocus();
}

TFormSTMPAccount::~TFormSTMPAccount() = default;

void TFormSTMPAccount::FormCreate() { LoadCaptions(); }

void TFormSTMPAccount::NewAccount() {
    // The default port. Its textChanged runs UpdateOkButton, and with server and address still
    // empty, OK is disabled.
    ui->LabeledEditSMTPPort->setText(QStringLiteral("25"));
    // -1 makes SaveAccount store a new row.
    AccountId = -1;
    // Gives the surface a document, so FooterToStore returns a signature rather than nullopt.
    m_editor->newDocument();
}

void TFormSTMPAccount::LoadAccount(qint64 id) {
    AccountId = id;
    const std::optional<TSMTP_Account> a = SmtpAccountStore::LoadSmtpAccount(id, &Keyring::instance());
    if (!a)
        return;  // no store (said already), or the row is gone: saving stores it anew
    ui->LabeledEditSMTP->setText(a->Smtp);
    ui->LabeledEditUserName->setText(a->UserName);
    ui->LabeledEditPassWord->setText(a->PassWord);
    ui->LabeledEditEMail->setText(a->EMail);
    ui->LabeledEditAccountName->setText(a->AccountName);
    // Without a stored port, the port field keeps the text it already had.
    if (a->SmtpPort)
        ui->LabeledEditSMTPPort->setText(QString::number(*a->SmtpPort));
    ui->CheckBoxSecurePassword->setChecked(a->SecurePassword);
    ui->CheckBoxPOP3SSL->setChecked(a->SmtpSSL);
    // An account with no stored footer loads an empty signature.
    LoadFooter(a->Footer.value_or(QByteArray()));
}

void TFormSTMPAccount::LabeledEditSMTPChange() { UpdateOkButton(); }
void TFormSTMPAccount::LabeledEditEMailChange() { UpdateOkButton(); }
void TFormSTMPAccount::LabeledEditSMTPPortChange() { UpdateOkButton(); }

void TFormSTMPAccount::UpdateOkButton() {
    // Only server, address and port are required. User name, password and account name may stay
    // empty, and the port is checked as a number only on OK.
    ui->ButtonOK->setEnabled(!ui->LabeledEditSMTP->text().isEmpty() && !ui->LabeledEditEMail->text().isEmpty() &&
                             !ui->LabeledEditSMTPPort->text().isEmpty());
}

// OK is the default button only on the server page, so that Enter on the signature page stays
// with the editing surface.
void TFormSTMPAccount::PageControl1Change(int index) { ui->ButtonOK->setDefault(index == 0); }

void TFormSTMPAccount::ButtonOKClick() {
    bool ok = false;
    // Only base-10 parsing is checked: "587" passes, while "abc" or an empty text fails.
    const int port = ui->LabeledEditSMTPPort->text().toInt(&ok, 10);
    if (!ok) {
        // The message is the label's caption, which LoadCaptions may have replaced from the
        // language file.
        MessageBox::show(ui->LabelPortError->text());
        return;
    }
    // A store or keyring failure says what went wrong, and the dialog stays open with its text.
    try {
        // false (no store) keeps the dialog open without a further message.
        if (!SaveAccount(port))
            return;
    } catch (const NuvixError& e) {
        MessageBox::showError(e.text());
        return;
    }
    accept();
}

void TFormSTMPAccount::ButtonCancelClick() { reject(); }

bool TFormSTMPAccount::SaveAccount(qint32 port) {
    TSMTP_Account a;
    // Any negative AccountId goes to the store as -1.
    a.ID = AccountId < 0 ? -1 : AccountId;
    a.Smtp = ui->LabeledEditSMTP->text();
    a.UserName = ui->LabeledEditUserName->text();
    a.PassWord = ui->LabeledEditPassWord->text();
    a.EMail = ui->LabeledEditEMail->text();
    a.AccountName = ui->LabeledEditAccountName->text();
    a.SmtpPort = port;
    a.SecurePassword = ui->CheckBoxSecurePassword->isChecked();
    a.SmtpSSL = ui->CheckBoxPOP3SSL->isChecked();
    // nullopt when the surface has no document, and the account is stored with that value.
    a.Footer = FooterToStore();
    // A new row names itself at once, so that OK again after a keyring failure changes that row.
    try {
        const bool stored = SmtpAccountStore::SaveSmtpAccount(a, Keyring::instance());
        // On success too, AccountId takes whatever ID the store left in a.
        AccountId = a.ID;
        return stored;
    } catch (const NuvixError&) {
        AccountId = a.ID;
        // The error is rethrown for ButtonOKClick to show, after AccountId has been updated.
        throw;
    }
}

void TFormSTMPAccount::LoadCaptions() {
    // Every caption is looked up in the SMTPSettings section, with its English text given
    // alongside.
    ApplyLanguageFile([this](const TIniFile& ini) {
        const QString s = QStringLiteral("SMTPSettings");
        LoadTabSheetCaption(s, &ini, ui->TabSheetSMTP, QStringLiteral("Server information"));
        LoadTabSheetCaption(s, &ini, ui->TabSheetSMTPFooter, QStringLiteral("Outgoing mail \"footer\""));
        LoadLabeledEditCaption(s, &ini, ui->LabeledEditSMTP, QStringLiteral("Outgoing mail server"));
        LoadLabeledEditCaption(s, &ini, ui->LabeledEditEMail, QStringLiteral("E-mail address"));
        LoadLabeledEditCaption(s, &ini, ui->LabeledEditUserName, QStringLiteral("Username"));
        LoadLabeledEditCaption(s, &ini, ui->LabeledEditPassWord, QStringLiteral("Password"));
        LoadLabeledEditCaption(s, &ini, ui->LabeledEditSMTPPort, QStringLiteral("Port number outgoing mail (SMTP) (25)"));
        LoadCheckBoxCaption(s, &ini, ui->CheckBoxSecurePassword, QStringLiteral("Log on using Secure Password Authentication"));
        LoadCheckBoxCaption(s, &ini, ui->CheckBoxPOP3SSL, QStringLiteral("This server requires a secure connection (SSL)"));
        LoadButtonCaption(s, &ini, ui->ButtonOK, QStringLiteral("OK"));
        LoadButtonCaption(s, &ini, ui->ButtonCancel, QStringLiteral("Cancel"));
        LoadLabelCaption(s, &ini, ui->LabelPortError, QStringLiteral("The port number is invalid."));
    });
}
