#pragma once
// TInboxSettingsForm: the modal dialog in which the user creates or changes one receiving
// (POP3) account. It only shows an account, checks that it is complete and translates its
// captions; the accounts page reads the controls back and stores the account.
#include "store/uPOP3Account.h"

#include <QDialog>
#include <memory>

namespace Ui {
class InboxSettingsForm;
}

class TInboxSettingsForm : public QDialog {
    Q_OBJECT
public:
    static constexpr quint8 ModeChange = 0;
    static constexpr quint8 ModeNew = 1;

    explicit TInboxSettingsForm(QWidget* parent = nullptr);
    ~TInboxSettingsForm() override;

    void SetMode(quint8 mode);
    quint8 Mode() const { return m_mode; }
    void LoadAccount(const TPOP3Account& account);

    // The controls, for the page that reads them back.
    const Ui::InboxSettingsForm& Controls() const { return *ui; }

private slots:
    void FormCreate();
    void LabeledEditPOP3AccountNameChange();
    void LabeledEditPOP3Change();
    void LabeledEditUserNameChange();
    void LabeledEditPassWordChange();
    void LabeledEditPOP3PortChange();

private:
    void UpdateOkButton();
    void LoadCaptions();

    std::unique_ptr<Ui::InboxSettingsForm> ui;
    quint8 m_mode = ModeChange;
};
