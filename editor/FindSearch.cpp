#include "FindSearch.h"

#include "HtmlEditor.h"
#include "core/MessageBox.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

TFindDialog::TFindDialog(TFindState& state, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowStaysOnTopHint), m_state(state) {
    setModal(false);
    tmrKick = new QTimer(this);
    tmrKick->setObjectName(QStringLiteral("tmrKick"));
    tmrKick->setSingleShot(true);
    tmrKick->setInterval(500);
    connect(tmrKick, &QTimer::timeout, this, &TFindDialog::tmrKickTimer);
}

void TFindDialog::attach(QLineEdit* find, QCheckBox* wholeWord, QCheckBox* matchCase, QPushButton* next,
                         QPushButton* done, QLineEdit* replace) {
    m_find = find;
    m_replace = replace;
    m_wholeWord = wholeWord;
    m_matchCase = matchCase;
    m_next = next;
    // Return belongs to the fields (it runs Find next there), never to a default button.
    for (QPushButton* b : findChildren<QPushButton*>()) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    m_find->installEventFilter(this);
    if (m_replace)
        m_replace->installEventFilter(this);
    connect(m_next, &QPushButton::clicked, this, &TFindDialog::cmdNextClick);
    connect(done, &QPushButton::clicked, this, &TFindDialog::cmdCancelClick);
    connect(m_wholeWord, &QCheckBox::clicked, this, &TFindDialog::chkWholeWordClick);
    connect(m_matchCase, &QCheckBox::clicked, this, &TFindDialog::chkMatchCaseClick);
}

void TFindDialog::guarded(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const NuvixError& e) {
        MessageBox::showError(e.text());
    }
}

void TFindDialog::ShowModeless() {
    if (QWidget* owner = parentWidget()) {
        adjustSize();
        const QRect frame = owner->frameGeometry();
        move(frame.center() - rect().center());
    }
    show();
    raise();
    activateWindow();
}

void TFindDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TFindDialog::FormShow() { tmrKick->start(); }

void TFindDialog::tmrKickTimer() {
    tmrKick->stop();
    raise();
    guarded([this] {
        resetControls(false);
        FirstSearch = true;
        SearchScope = m_state.FindRange.duplicate();
        LastFound = m_state.FindRange.duplicate();
        SearchCount = m_state.FindInSelection ? int(SearchScope.text().size()) : int(m_state.FindBodyHtml.size());
        m_find->setFocus();
    });
}

int TFindDialog::Flags() const {
    return (WholeWord ? HtmlTextRange::WholeWord : 0) | (MatchCase ? HtmlTextRange::MatchCase : 0);
}

QString TFindDialog::NotFoundText(const QString& findText) {
    return QStringLiteral("\"%1\" was not found!").arg(findText);
}

bool TFindDialog::CountsAsMatch() { return !SearchScope.isNull() && SearchScope.inRange(LastFound); }

void TFindDialog::resetControls(bool alsoReplacement) {
    m_find->clear();
    if (m_replace && alsoReplacement)
        m_replace->clear();
    disableButtons();
    m_wholeWord->setChecked(true);
    m_matchCase->setChecked(false);
    WholeWord = true;
    MatchCase = false;
}

void TFindDialog::disableButtons() {
    m_next->setEnabled(false);
    setReplaceButtonsEnabled(false);
}

void TFindDialog::cmdNextClick() {
    // Before the start-up there is no scope to search in.
    if (SearchScope.isNull())
        return;
    guarded([this] {
        HtmlTextRange& range = m_state.FindRange;
        range.collapse(FirstSearch);
        const bool found = range.findText(m_find->text(), SearchCount, Flags());
        LastFound = range.duplicate();
        if (found && CountsAsMatch()) {
            range.select();
            range.scrollIntoView(true);
            setReplaceButtonsEnabled(true);
        } else {
            MessageBox::show(NotFoundText(m_find->text()));
            disableButtons();
            m_find->setFocus();
        }
        FirstSearch = false;
    });
}

// The start of the range goes back to the start of the body (whole-body search) or of the last
// match (search in a selection), so the next search begins there.
void TFindDialog::resetRange() {
    if (m_state.FindRange.isNull())
        return;
    guarded([this] {
        if (!m_state.FindInSelection)
            m_state.FindRange.moveStartToBodyStart();
        m_state.FindRange.collapse(true);
    });
}

// The state is decided on the texts as they were before the key, as the key has not reached the
// field yet. Enter changes no text, so it goes on from the last match instead of starting over.
void TFindDialog::keyInField(int key) {
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    const bool ready = !m_find->text().isEmpty() && (!m_replace || !m_replace->text().isEmpty());
    m_next->setEnabled(ready);
    if (ready && !enter)
        resetRange();
    if (enter && m_next->isEnabled())
        cmdNextClick();
}

bool TFindDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && (watched == m_find || (m_replace && watched == m_replace))) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Only keys that type (characters, Backspace, Enter) count, as before.
        if (enter || !key->text().isEmpty())
            keyInField(key->key());
        if (enter)
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TFindDialog::chkWholeWordClick() { WholeWord = m_wholeWord->isChecked(); }

void TFindDialog::chkMatchCaseClick() { MatchCase = m_matchCase->isChecked(); }

void TFindDialog::cmdCancelClick() { close(); }

// Done, Esc, the close box and the editor's closing of the other dialog all end here.
void TFindDialog::closeEvent(QCloseEvent* event) {
    FormClose();
    event->accept();
}

void TFindDialog::reject() { close(); }

void TFindDialog::FormClose() {
    // A dialog closed before its start-up never gets one.
    tmrKick->stop();
    resetControls(true);
    const HtmlTextRange scope = SearchScope;
    SearchScope = {};
    LastFound = {};
    guarded([&] {
        if (!scope.isNull())
            m_state.FindRange = scope.duplicate();
        if (m_state.FindInSelection) {
            m_state.FindInSelection = false;
            if (!m_state.FindRange.isNull()) {
                m_state.FindRange.select();
                m_state.FindRange.scrollIntoView(true);
            }
        }
    });
}
