#pragma once
// TNewFolderNameDlg: asks the name of a new folder, or the new name of a folder. OK is enabled
// only while the name holds more than blanks; the name is then used exactly as typed.
#include <QDialog>
#include <memory>

class QLineEdit;
class QPushButton;

namespace Ui {
class NewFolderNameDlg;
}

class TNewFolderNameDlg : public QDialog {
    Q_OBJECT
public:
    explicit TNewFolderNameDlg(QWidget* parent = nullptr);
    ~TNewFolderNameDlg() override;

    QLineEdit* FolderNameEdit() const;
    QPushButton* Button1() const;
    QPushButton* Button2() const;

private slots:
    void FolderNameEditChange();
    void Button1Click();

private:
    std::unique_ptr<Ui::NewFolderNameDlg> ui;
};
