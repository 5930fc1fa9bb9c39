/*
 * The dialog for one POP3 account. The constructor sets up the controls, wires each required
 * edit's textChanged to UpdateOkButton and loads the translated captions. SetMode sets the title
 * and, for a new account, the default port. LoadAccount copies an account into the controls. OK is
 * enabled only while the five required edits all hold text. The caller reads the controls back
 * through Controls after exec.
 */
#include "uPOP3Dlg.h"

#include "ui_uPOP3Dlg.h"
#include "uLanguage.h"

#include <limits>

TInboxSettingsForm::TInboxSettingsForm(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::InboxSettingsForm>()) {
    ui->setupUi(this);
    // Both group boxes get bold titles through a style sheet.
    for (QWidget* box : {static_cast<QWidget*>(ui->GroupBoxUserInfo), static_cast<QWidget*>(ui->GroupBoxServerInfo)})
        box->setStyleSheet(QStringLiteral("QGroupBox { font-weight: bold; }"));
    // The spin box is never enabled; the full range lets any stored value pass through unchanged.
    ui->RemoveSpinEdit->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    // The spin box starts at 0 until LoadAccount sets it.
    ui->RemoveSpinEdit->setValue(0);
    // textChanged, not textEdited: filling the edits from an account must enable OK as well.
    connect(ui->LabeledEditPOP3AccountName, &QLineEdit::textChanged, this,
            &TInboxSettingsForm::LabeledEditPOP3AccountNameChange);
    // The server, user name, password and port edits all lead to the same check.
    connect(ui->LabeledEditPOP3, &QLineEdit::textChanged, this, &TInboxSettingsForm::LabeledEditPOP3Change);
    connect(ui->LabeledEditUserName, &QLineEdit::textChanged, this, &TInboxSettingsForm::LabeledEditUserNameChange);
    connect(ui->LabeledEditPassWord, &QLineEdit::textChanged, this, &TInboxSettingsForm::LabeledEditPassWordChange);
    connect(ui->LabeledEditPOP3Port, &QLineEdit::textChanged, this, &TInboxSettingsForm::LabeledEditPOP3PortChange);
    // OK and Cancel only end exec with accept or reject; nothing is stored here.
    connect(ui->ButtonOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Captions are loaded after setupUi so that the widgets exist.
    FormCreate();
}

TInboxSettingsForm::~TInboxSettingsForm() = default;

void TInboxSettingsForm::FormCreate() { LoadCaptions(); }

void TInboxSettingsForm::SetMode(quint8 mode) {
    m_mode = mode;
    // Mode values other than ModeChange and ModeNew change only m_mode.
    if (mode == ModeChange) {
        setWindowTitle(QStringLiteral("Change account..."));
    } else if (mode == ModeNew) {
        setWindowTitle(QStringLiteral("Create new account..."));
        // Setting the port fires textChanged; OK stays disabled until the other four required
        // edits are filled.
        ui->LabeledEditPOP3Port->setText(QStringLiteral("110"));
    }
}

void TInboxSettingsForm::LoadAccount(const TPOP3Account& account) {
    ui->LabeledEditPOP3AccountName->setText(account.Email);
    ui->LabeledEditPOP3->setText(account.Pop3);
    ui->LabeledEditUserName->setText(account.UserName);
    ui->LabeledEditPassWord->setText(account.PassWord);
    ui->CheckBoxSecurePassword->setChecked(account.SecurePassword);
    // The port text is never empty after loading; a port of 0 shows as "0".
    ui->LabeledEditPOP3Port->setText(QString::number(account.Pop3Port));
    ui->CheckBoxPOP3SSL->setChecked(account.Pop3SSL);
    ui->CheckBoxLeaveCopyOnServer->setChecked(account.LeaveCopyOnServer);
    // The full range set in the constructor keeps any stored value, including a negative one.
    ui->RemoveSpinEdit->setValue(account.RemoveFromServerInDays);
}

void TInboxSettingsForm::LabeledEditPOP3AccountNameChange() { UpdateOkButton(); }
void TInboxSettingsForm::LabeledEditPOP3Change() { UpdateOkButton(); }
void TInboxSettingsForm::LabeledEditUserNameChange() { UpdateOkButton(); }
void TInboxSettingsForm::LabeledEditPassWordChange() { UpdateOkButton(); }
void TInboxSettingsForm::LabeledEditPOP3PortChange() { UpdateOkButton(); }

void TInboxSettingsForm::UpdateOkButton() {
    // Only emptiness is checked: a port such as "abc" or an edit holding only spaces still enables
    // OK. The check boxes play no part.
    ui->ButtonOK->setEnabled(!ui->LabeledEditPOP3AccountName->text().isEmpty() && !ui->LabeledEditPOP3->text().isEmpty() &&
                             !ui->LabeledEditUserName->text().isEmpty() && !ui->LabeledEditPassWord->text().isEmpty() &&
                             !ui->LabeledEditPOP3Port->text().isEmpty());
}

void TInboxSettingsForm::LoadCaptions() {
    // Each Load...Caption call takes its text from section "Pop3Settings" and is given the English
    // text as its last argument.
    ApplyLanguageFile([this](const TIniFile& ini) {
        const QString s = QStringLiteral("Pop3Settings");
        LoadGroupBoxCaption(s, &ini, ui->GroupBoxUserInfo, QStringLiteral("User information"));
        LoadGroupBoxCaption(s, &ini, ui->GroupBoxServerInfo, QStringLiteral("Server information"));
        LoadLabeledEditCaption(s, &ini, ui->LabeledEditPOP3AccountName, QStringLiteral("Account name"));
        LoadLabeledEditCaption(s, &ini, ui->LabeledEditPOP3, QStringLiteral("Incoming mail server"));
        LoadLabeledEditCaption(s, &ini, ui->LabeledEditUserName, QStringLiteral("Username"));
        LoadLabeledEditCaption(s, &ini, ui->LabeledEditPassWord, QStringLiteral("Password"));
        LoadLabeledEditCaption(s, &ini, ui->LabeledEditPOP3Port, QStringLiteral("Port number incoming mail (POP3) (110)"));
        LoadCheckBoxCaption(s, &ini, ui->CheckBoxSecurePassword, QStringLiteral("Log on using Secure Password Authentication"));
        LoadCheckBoxCaption(s, &ini, ui->CheckBoxPOP3SSL, QStringLiteral("This server requires a secure connection (SSL)"));
        LoadCheckBoxCaption(s, &ini, ui->CheckBoxLeaveCopyOnServer, QStringLiteral("Leave a copy of message on server"));
        // The trailing space separates the caption from the spin box that follows it.
        LoadCheckBoxCaption(s, &ini, ui->CheckBoxRemoveFromServerInDays, QStringLiteral("Remove from server after "));
        LoadLabelCaption(s, &ini, ui->LabelDays, QStringLiteral("Day(s)"));
        LoadButtonCaption(s, &ini, ui->ButtonOK, QStringLiteral("OK"));
        LoadButtonCaption(s, &ini, ui->ButtonCancel, QStringLiteral("Cancel"));
    });
}
