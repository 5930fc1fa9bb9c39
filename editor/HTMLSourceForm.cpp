/*
 * Shows HTML text read-only in a fixed-width font; ShowSource fills it and blocks until the dialog
 * closes.
 */
#include "HTMLSourceForm.h"

#include "ui_HTMLSourceForm.h"

#include <QFontDatabase>

TFormSource::TFormSource(QWidget* parent) : QDialog(parent), m_ui(std::make_unique<Ui::FormSource>()) {
    m_ui->setupUi(this);
    m_ui->Memo1->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
}

TFormSource::~TFormSource() = default;

void TFormSource::ShowSource(const QString& html) {
    m_ui->Memo1->setPlainText(html);
    exec();
}
