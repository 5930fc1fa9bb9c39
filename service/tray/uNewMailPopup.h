#pragma once
// The new-mail pop-up: a small frameless window that slides in at the bottom right of the screen
// without taking the focus, shows its text as a link and closes by itself. Pop-ups shown while
// others are open stack above them.
#include <QWidget>

class QLabel;

class TNewMailPopup : public QWidget {
    Q_OBJECT
public:
    TNewMailPopup(const QString& title, const QString& text, Qt::Alignment alignment, int timeoutSeconds);
    ~TNewMailPopup() override;

    QString Text() const { return m_text; }
    // Shows the pop-up sliding in; it deletes itself when it closes.
    void Popup();

signals:
    void UrlClicked();

private:
    QString m_text;
    int m_timeoutMs;
    int m_slot = 0;
};
