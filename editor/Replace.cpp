/*
 * Lets the user replace matches of the search that TFindDialog runs, using the search state it
 * shares with the plain find dialog (scope, found range, last found). Replace swaps the current
 * match for the replacement text and then moves to the next match. Replace all counts the current
 * match, hands the rest of the scope to the found range in one call, reports the total and then
 * disables Next and both replace buttons.
 */
#include "Replace.h"

#include "core/MessageBox.h"
#include "ui_Replace.h"

TfrmReplace::TfrmReplace(TFindState& state, QWidget* owner)
    : TFindDialog(state, owner), m_ui(std::make_unique<Ui::frmReplace>()) {
    m_ui->setupUi(this);
    attach(m_ui->edtFind, m_ui->chkWholeWord, m_ui->chkMatchCase, m_ui->cmdNext, m_ui->cmdCancel, m_ui->edtReplace);
    connect(m_ui->cmdReplace, &QPushButton::clicked, this, &TfrmReplace::cmdReplaceClick);
    connect(m_ui->cmdReplaceAll, &QPushButton::clicked, this, &TfrmReplace::cmdReplaceAllClick);
}

TfrmReplace::~TfrmReplace() = default;

void TfrmReplace::setReplaceButtonsEnabled(bool on) {
    m_ui->cmdReplace->setEnabled(on);
    m_ui->cmdReplaceAll->setEnabled(on);
}

QString TfrmReplace::ReplacedText(const QString& findText, const QString& replacement, int count) {
    // The last word follows the count: 1 gives "Replaced 1 word.", 3 gives "Replaced 3 words.".
    return QStringLiteral("\"%1\" was replaced with\r\n\"%2\".\r\n\r\nReplaced %3 %4")
        .arg(findText, replacement, QString::number(count),
             count == 1 ? QStringLiteral("word.") : QStringLiteral("words."));
}

// Returns 0 or 1, so Replace all can add the current match to the count the page returns.
int TfrmReplace::replaceCurrent() {
    HtmlTextRange& range = m_state.FindRange;
    if (range.isNull() || range.text().isEmpty())
        return 0;
    range.setText(m_ui->edtReplace->text());
    return 1;
}

void TfrmReplace::cmdReplaceClick() {
    // With no search scope there has been no search yet, so there is nothing to replace.
    if (SearchScope.isNull())
        return;
    guarded([this] { replaceCurrent(); });
    // Searching on after the replacement shows the next match. This runs outside the guarded step.
    cmdNextClick();
}

void TfrmReplace::cmdReplaceAllClick() {
    if (SearchScope.isNull())
        return;
    guarded([this] {
        const QString findText = m_ui->edtFind->text();
        const QString replacement = m_ui->edtReplace->text();
        int count = replaceCurrent();
        // FirstSearch is cleared before the page call, so later searches do not count as a first
        // search.
        FirstSearch = false;
        // The rest in one call to the page: each replacement is still its own undo step.
        count += m_state.FindRange.replaceAll(SearchScope, findText, SearchCount, Flags(), replacement);
        // LastFound is taken from the range where the page left it after the last replacement.
        LastFound = m_state.FindRange.duplicate();
        MessageBox::show(ReplacedText(findText, replacement, count));
        m_ui->cmdNext->setEnabled(false);
        setReplaceButtonsEnabled(false);
        m_ui->edtFind->setFocus();
    });
}
