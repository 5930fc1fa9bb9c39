/*
 * A small modal dialog that asks for a folder name. OK is enabled only while the trimmed text is
 * not empty, and both buttons end the dialog through one slot that tells them apart by sender.
 */
#include "uFolderNameDlg.h"

#include "StrMan.h"
#include "ui_uFolderNameDlg.h"

TNewFolderNameDlg::TNewFolderNameDlg(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::NewFolderNameDlg>()) {
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // The size is fixed at the larger of the size hint and the designed size.
    setFixedSize(sizeHint().expandedTo(size()));
    connect(ui->FolderNameEdit, &QLineEdit::textChanged, this, &TNewFolderNameDlg::FolderNameEditChange);
    connect(ui->Button1, &QPushButton::clicked, this, &TNewFolderNameDlg::Button1Click);
    connect(ui->Button2, &QPushButton::clicked, this, &TNewFolderNameDlg::Button1Click);
}

TNewFolderNameDlg::~TNewFolderNameDlg() = default;

QLineEdit* TNewFolderNameDlg::FolderNameEdit() const { return ui->FolderNameEdit; }
QPushButton* TNewFolderNameDlg::Button1() const { return ui->Button1; }
QPushButton* TNewFolderNameDlg::Button2() const { return ui->Button2; }

void TNewFolderNameDlg::FolderNameEditChange() {
    // Blanks and control characters alone make no name; a no-break space is a character.
    ui->Button1->setEnabled(!StringManager.Trim(ui->FolderNameEdit->text()).isEmpty());
}

void TNewFolderNameDlg::Button1Click() {
    // Button2 shares this slot and ends the dialog rejected.
    done(sender() == ui->Button1 ? QDialog::Accepted : QDialog::Rejected);
}
