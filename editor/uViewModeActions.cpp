/*
 * Adds the viewer behaviour to the editor window. An event filter catches the first Show and
 * starts a 500 ms single-shot timer. When the timer fires, the editor is put in browse mode only
 * if the message was opened for viewing, and the default-mail-client question may be asked. Three
 * toolbar buttons start the separate editor program on the shown message, passing a mode switch
 * followed by the message's id.
 */
#include "uViewModeActions.h"

#include "core/MessageBox.h"
#include "core/NuvixError.h"
#include "uDefQuestionDlg.h"
#include "uDefaultClient.h"
#include "uMainForm.h"
#include "uProcessUtils.h"
#include "uRegUtils.h"

#include "ui_uMainForm.h"

#include <QEvent>
#include <QTimer>
#include <QToolButton>

TViewModeActions::TViewModeActions(TEditorForm* form) : QObject(form), m_form(form), m_timer(new QTimer(this)) {
    m_timer->setObjectName(QStringLiteral("Timer1"));
    // The timer starts from the Show event, so this work waits until the window is on screen.
    m_timer->setInterval(500);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &TViewModeActions::Timer1Timer);
    connect(form->ui()->JvSpeedButton15, &QToolButton::clicked, this, &TViewModeActions::JvSpeedButton15Click);
    connect(form->ui()->JvSpeedButton14, &QToolButton::clicked, this, &TViewModeActions::JvSpeedButton14Click);
    connect(form->ui()->JvSpeedButton1, &QToolButton::clicked, this, &TViewModeActions::JvSpeedButton1Click);
    form->installEventFilter(this);
}

bool TViewModeActions::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_form && event->type() == QEvent::Show)
        FormShow();
    // The event is always passed on, never consumed.
    return QObject::eventFilter(watched, event);
}

void TViewModeActions::FormShow() {
    // Once per process: the window is shown again after being minimized, say.
    if (m_shown)
        return;
    m_shown = true;
    m_timer->start();
}

void TViewModeActions::Timer1Timer() {
    m_timer->stop();
    // Set on every window: a window opened for composing gets false.
    m_form->Editor()->setBrowseMode(m_form->OpenMode == emView);
    AskDefaultClientQuestion();
}

void TViewModeActions::AskDefaultClientQuestion() {
    try {
        // When the option is 0, or the program is already the default client, the dialog is not
        // shown; an error while reading either is reported.
        if (GetShowDefOption() == 0 || IsDefaultMailClient())
            return;
        TDefaultClientForm dialog(m_form);
        // Esc and the window manager's close count as No; the answer to the check box is kept
        // whichever way the dialog ends.
        const bool yes = dialog.exec() == QDialog::Accepted;
        // The keyboard goes back to the message, also where no window manager hands it back.
        m_form->activateWindow();
        if (yes)
            MakeDefaultMailClient();
        // The dialog's check box is stored as 1 or 0, whichever way the dialog closed.
        SetShowDefOption(dialog.AskAgain() ? 1 : 0);
    } catch (const NuvixError& e) {
        MessageBox::showError(e.text());
    }
}

// Each button sends its switch with the id appended, for example "/rp=42" for message 42.
void TViewModeActions::JvSpeedButton15Click() { StartEditorOnViewedMessage(QStringLiteral("/rp=")); }
void TViewModeActions::JvSpeedButton14Click() { StartEditorOnViewedMessage(QStringLiteral("/ra=")); }
void TViewModeActions::JvSpeedButton1Click() { StartEditorOnViewedMessage(QStringLiteral("/fw=")); }

void TViewModeActions::StartEditorOnViewedMessage(const QString& modeSwitch) {
    // An empty path means no editor is known; the user is told and nothing is started.
    const QString editor = GetEditorPath();
    if (editor.isEmpty()) {
        MessageBox::show(QStringLiteral("Mail editor is missing"), MsgButtons::Ok, MsgIcon::Error);
        return;
    }
    RunProgram(editor, modeSwitch + QString::number(m_form->SourceMailId));
}
