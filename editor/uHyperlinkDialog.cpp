/*
 * A modal dialog that asks for a link's address and, if wanted, its text. OK is enabled only while
 * the trimmed address is non-empty. After acceptance the caller reads Url() and LinkText().
 */
#include "uHyperlinkDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

THyperlinkDialog::THyperlinkDialog(bool askText, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("HyperlinkDialog"));
    setWindowTitle(QStringLiteral("Hyperlink"));
    setModal(true);
    EditURL = new QLineEdit(QStringLiteral("http://"), this);
    EditURL->setObjectName(QStringLiteral("EditURL"));
    EditText = new QLineEdit(this);
    EditText->setObjectName(QStringLiteral("EditText"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("URL:"), EditURL);
    // When no text is asked for, the field stays hidden and empty, so LinkText() falls back to the
    // address.
    if (askText)
        form->addRow(QStringLiteral("Text:"), EditText);
    else
        EditText->hide();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(EditURL, &QLineEdit::textChanged, this, &THyperlinkDialog::UpdateOk);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    // The width is fixed at 400 and the height comes from the layout.
    resize(400, sizeHint().height());
    // The starting text was set before the connection, so OK's first state is set here.
    UpdateOk();
}

// Trimming means an address of spaces alone counts as empty and keeps OK disabled.
QString THyperlinkDialog::Url() const { return EditURL->text().trimmed(); }

// Without a text of its own the link shows its address.
QString THyperlinkDialog::LinkText() const { return EditText->text().isEmpty() ? Url() : EditText->text(); }

void THyperlinkDialog::UpdateOk() { m_ok->setEnabled(!Url().isEmpty()); }
