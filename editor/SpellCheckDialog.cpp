/*
 * Runs a spelling check of an editor through a non-modal, always-on-top dialog. Check creates a
 * TSpellCheck for the editor, and every button runs one action of it through step. A true result
 * from the action shows the next word, while false or a NuvixError ends the check. m_check is set
 * only while a check runs, and m_editor only while that check's editor is used. Cancel, Escape and
 * closing the window all lead to end(false), which hides the dialog and finishes the check without
 * the completion message.
 */
#include "SpellCheckDialog.h"

#include "HtmlEditor.h"
#include "SpellChecker.h"
#include "core/MessageBox.h"
#include "uSpellCheck.h"
#include "uSpelling.h"
#include "ui_SpellCheckDialog.h"

#include <QCloseEvent>
#include <QScreen>

TSpellCheckDialog::TSpellCheckDialog(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowStaysOnTopHint), m_ui(std::make_unique<Ui::frmSpellCheck>()) {
    m_ui->setupUi(this);
    // The user can go on working in the editor while the dialog stays open.
    setModal(false);
    connect(m_ui->cmdIgnore, &QPushButton::clicked, this, &TSpellCheckDialog::cmdIgnoreClick);
    connect(m_ui->cmdIgnoreAll, &QPushButton::clicked, this, &TSpellCheckDialog::cmdIgnoreAllClick);
    connect(m_ui->cmdChange, &QPushButton::clicked, this, &TSpellCheckDialog::cmdChangeClick);
    connect(m_ui->cmdChangeAll, &QPushButton::clicked, this, &TSpellCheckDialog::cmdChangeAllClick);
    connect(m_ui->cmdAdd, &QPushButton::clicked, this, &TSpellCheckDialog::cmdAddClick);
    connect(m_ui->cmdCancel, &QPushButton::clicked, this, &TSpellCheckDialog::cmdCancelClick);
    // Picking a suggestion copies it into "Change to"; a double-click also changes the word at
    // once.
    connect(m_ui->lstSuggestions, &QListWidget::currentTextChanged, m_ui->edtChangeTo, &QLineEdit::setText);
    connect(m_ui->lstSuggestions, &QListWidget::itemDoubleClicked, this, &TSpellCheckDialog::cmdChangeClick);
    m_ui->cmdChange->setDefault(true);
}

TSpellCheckDialog::~TSpellCheckDialog() = default;

void TSpellCheckDialog::Check(HtmlEditor& editor) {
    SpellChecker& checker = EditorSpelling::Checker();
    // An unusable dictionary shows its error and starts no check.
    if (!checker.isReady()) {
        MessageBox::show(checker.error(), MsgButtons::Ok, MsgIcon::Error, windowTitle());
        return;
    }
    // A check that is still running is ended silently before a new one takes its place.
    if (m_check)
        end(false);
    m_editor = &editor;
    m_check = std::make_unique<TSpellCheck>(editor, checker, EditorSpelling::Options());
    // If Next finds no word at all, step ends at once with the completion message.
    step([this] {
        m_check->Start();
        return m_check->Next();
    });
}

void TSpellCheckDialog::step(const std::function<bool()>& action) {
    // A button that arrives after the check has ended does nothing.
    if (!m_check)
        return;
    bool more = false;
    try {
        more = action();
    } catch (const NuvixError& e) {
        MessageBox::showError(e.text());
        end(false);
        return;
    }
    if (more)
        showWord();
    else
        end(true);
}

void TSpellCheckDialog::showWord() {
    m_ui->lblProblem->setText(m_check->Repeated() ? QStringLiteral("Repeated word:") : QStringLiteral("Not in dictionary:"));
    m_ui->edtNotFound->setText(m_check->Word());
    m_ui->lstSuggestions->clear();
    const QStringList suggestions = m_check->Suggestions();
    m_ui->lstSuggestions->addItems(suggestions);
    // value(0) gives an empty string when there are no suggestions, so an earlier word never stays
    // in "Change to".
    m_ui->edtChangeTo->setText(suggestions.value(0));
    if (!suggestions.isEmpty())
        m_ui->lstSuggestions->setCurrentRow(0);
    // For a repeated word, only Ignore and Change stay enabled.
    m_ui->cmdIgnoreAll->setEnabled(!m_check->Repeated());
    m_ui->cmdChangeAll->setEnabled(!m_check->Repeated());
    m_ui->cmdAdd->setEnabled(!m_check->Repeated());
    if (!isVisible()) {
        // The dialog is centred on its owner only the first time. Later hide and show keep the
        // place where the user left it.
        if (!m_placed && parentWidget()) {
            adjustSize();
            move(parentWidget()->frameGeometry().center() - rect().center());
        }
        m_placed = true;
        show();
    }
    // This runs after show(), so frameGeometry() is that of the visible window.
    keepOffTheWord();
    raise();
}

// The dialog moves above or below the word when it would cover it.
void TSpellCheckDialog::keepOffTheWord() {
    if (!m_editor)
        return;
    QRect word;
    try {
        word = HtmlTextRange::selection(*m_editor).screenRect();
    } catch (const NuvixError&) {
        return;
    }
    const QRect frame = frameGeometry();
    if (word.isEmpty() || !frame.intersects(word))
        return;
    const QRect screen = this->screen() ? this->screen()->availableGeometry() : QRect();
    // For example, with the word at 300 to 318, a 200-high frame and a screen bottom of 600, y is
    // 326 and 526 fits below the word. With the word at 450 to 468, 676 would not fit, so y
    // becomes 450 - 8 - 200 = 242. With no known screen, the dialog always goes below the word.
    int y = word.bottom() + 8;
    if (!screen.isEmpty() && y + frame.height() > screen.bottom())
        y = word.top() - 8 - frame.height();
    move(frame.x(), y);
}

void TSpellCheckDialog::end(bool complete) {
    // m_check is emptied first, so any step reached while finishing or during the message returns
    // at once.
    std::unique_ptr<TSpellCheck> check = std::move(m_check);
    hide();
    if (check) {
        try {
            check->Finish();
        } catch (const NuvixError&) {
            // The document went away meanwhile: there is no caret to put back.
        }
    }
    m_editor = nullptr;
    if (complete)
        MessageBox::show(CompleteText(), MsgButtons::Ok, MsgIcon::Information, windowTitle());
}

void TSpellCheckDialog::cmdIgnoreClick() { step([this] { return m_check->Ignore(); }); }
void TSpellCheckDialog::cmdIgnoreAllClick() { step([this] { return m_check->IgnoreAll(); }); }
void TSpellCheckDialog::cmdChangeClick() {
    step([this] { return m_check->Change(m_ui->edtChangeTo->text()); });
}
void TSpellCheckDialog::cmdChangeAllClick() {
    step([this] { return m_check->ChangeAll(m_ui->edtChangeTo->text()); });
}
void TSpellCheckDialog::cmdAddClick() { step([this] { return m_check->Add(); }); }

// close() sends closeEvent, so Cancel ends the check the same way as the window's close button.
void TSpellCheckDialog::cmdCancelClick() { close(); }

void TSpellCheckDialog::closeEvent(QCloseEvent* event) {
    end(false);
    event->accept();
}

// Without this override, QDialog::reject would only hide the dialog and leave the check running.
// Routing Escape through close() ends it.
void TSpellCheckDialog::reject() { close(); }
