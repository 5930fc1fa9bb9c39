#pragma once
// The question whether Nuvix should become the desktop's default mail client. Yes accepts the
// dialog; No, Esc and closing it by the window manager reject it.
#include <QDialog>
#include <memory>

namespace Ui {
class DefaultClientForm;
}

class TDefaultClientForm : public QDialog {
    Q_OBJECT
public:
    explicit TDefaultClientForm(QWidget* parent = nullptr);
    ~TDefaultClientForm() override;

    Ui::DefaultClientForm* ui() const { return m_ui.get(); }
    bool AskAgain() const;

public slots:
    void ButtonYesClick();
    void ButtonNoClick();

private:
    std::unique_ptr<Ui::DefaultClientForm> m_ui;
};
