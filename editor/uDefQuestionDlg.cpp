/*
 * Asks the default-client question in a dialog with a title bar only, centred on its screen's free
 * area. Yes accepts, No rejects, and AskAgain is true while the check box is unchecked.
 */
#include "uDefQuestionDlg.h"

#include "ui_uDefQuestionDlg.h"

#include <QCheckBox>
#include <QPushButton>
#include <QScreen>

TDefaultClientForm::TDefaultClientForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_ui(std::make_unique<Ui::DefaultClientForm>()) {
    m_ui->setupUi(this);
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    connect(m_ui->ButtonYes, &QPushButton::clicked, this, &TDefaultClientForm::ButtonYesClick);
    connect(m_ui->ButtonNo, &QPushButton::clicked, this, &TDefaultClientForm::ButtonNoClick);
}

TDefaultClientForm::~TDefaultClientForm() = default;

bool TDefaultClientForm::AskAgain() const { return !m_ui->CheckBoxAskAgain->isChecked(); }

void TDefaultClientForm::ButtonYesClick() { accept(); }

void TDefaultClientForm::ButtonNoClick() { reject(); }
