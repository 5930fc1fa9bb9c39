#pragma once
// What the editor window does once it is on screen, and the answer buttons of a viewed message.
// Half a second after the window is first shown the document is put into or out of browse mode
// for the window's mode, and, while the user has not turned the question off and Nuvix is not the
// desktop's mail client, the editor offers to become it. "Reply", "Reply All" and "Forward" of a
// viewed message each start a new editor process on the message; the viewing window stays open.
#include <QObject>
#include <QString>

class QTimer;
class TEditorForm;

class TViewModeActions : public QObject {
    Q_OBJECT
public:
    explicit TViewModeActions(TEditorForm* form);

    QTimer* Timer1() const { return m_timer; }

    void FormShow();
    void Timer1Timer();
    // Asks the default-client question when the setting says so and Nuvix is not the default.
    void AskDefaultClientQuestion();

    void JvSpeedButton15Click();  // Reply
    void JvSpeedButton14Click();  // Reply All
    void JvSpeedButton1Click();   // Forward

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Starts the editor on the viewed message with the switch ("/rp=", "/ra=", "/fw=").
    void StartEditorOnViewedMessage(const QString& modeSwitch);

    TEditorForm* m_form;
    QTimer* m_timer;
    bool m_shown = false;
};
