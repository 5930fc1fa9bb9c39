#pragma once
// TPickAdress: picks e-mail addresses from the address book and adds them to the caller's edit.
// Typing a first name, a last name or the beginning of an address filters the contacts; contacts
// without that field stay listed. The caller sets TargetEdit, shows the dialog modally and sets
// TargetEdit back to none.
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <memory>

class QShowEvent;
class QStandardItemModel;

namespace Ui {
class PickAdress;
}

class TPickAdress : public QDialog {
    Q_OBJECT
public:
    explicit TPickAdress(QWidget* parent = nullptr);
    ~TPickAdress() override;

    void SetTargetEdit(QLineEdit* edit) { m_targetEdit = edit; }
    QLineEdit* TargetEdit() const { return m_targetEdit; }

    void AddSelectedAddress();
    // The contacts shown (first name, last name, e-mail per row); null without a store.
    QStandardItemModel* ContactsTable() const { return m_contacts; }

protected:
    void showEvent(QShowEvent* event) override;

private slots:
    void FormShow();
    void EditEmailChange();
    void Button3Click();
    void Button2Click();
    void Button1Click();

private:
    void OpenContacts();
    void SetupGridColumns();
    void RefillContacts();

    std::unique_ptr<Ui::PickAdress> ui;
    QStandardItemModel* m_contacts = nullptr;
    QPointer<QLineEdit> m_targetEdit;
};
