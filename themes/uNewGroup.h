#pragma once
// TNewGroupNameForm: asks for the name of a new theme group. OK is offered only for a name that is
// more than blanks.
#include <QDialog>
#include <memory>

namespace Ui {
class NewGroupNameForm;
}

class TNewGroupNameForm : public QDialog {
    Q_OBJECT
public:
    explicit TNewGroupNameForm(QWidget* parent = nullptr);
    ~TNewGroupNameForm() override;

    Ui::NewGroupNameForm* Form() const { return ui.get(); }
    QString GroupName() const;  // as typed

private:
    std::unique_ptr<Ui::NewGroupNameForm> ui;
};
