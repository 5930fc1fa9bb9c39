/*
 * Builds the dialog at a fixed size; Button1 accepts and Button2 rejects, and after acceptance the
 * caller reads the typed name through GroupName.
 */
#include "uNewGroup.h"

#include "ui_uNewGroup.h"

TNewGroupNameForm::TNewGroupNameForm(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::NewGroupNameForm>()) {
    ui->setupUi(this);
    setFixedSize(size());
    // Button1 is enabled only while the text holds a non-blank character, so "  " disables it and
    // " a" enables it.
    connect(ui->LabeledEdit1, &QLineEdit::textChanged, this,
            [this](const QString& text) { ui->Button1->setEnabled(!text.trimmed().isEmpty()); });
    connect(ui->Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->Button2, &QPushButton::clicked, this, &QDialog::reject);
}

TNewGroupNameForm::~TNewGroupNameForm() = default;

QString TNewGroupNameForm::GroupName() const { return ui->LabeledEdit1->text(); }
