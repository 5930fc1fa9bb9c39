/*
 * Gives the Find form the shared search behaviour; it has no replacement field.
 */
#include "Find.h"

#include "ui_Find.h"

TfrmFind::TfrmFind(TFindState& state, QWidget* owner) : TFindDialog(state, owner), m_ui(std::make_unique<Ui::frmFind>()) {
    m_ui->setupUi(this);
    // With no replacement field, only the find text enables Find next.
    attach(m_ui->edtFind, m_ui->chkWholeWord, m_ui->chkMatchCase, m_ui->cmdNext, m_ui->cmdCancel);
}

TfrmFind::~TfrmFind() = default;
