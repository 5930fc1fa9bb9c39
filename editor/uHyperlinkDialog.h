#pragma once
// The hyperlink dialog: the link's address, and its text when nothing is selected to carry it.
#include <QDialog>

class QLineEdit;
class QPushButton;

class THyperlinkDialog : public QDialog {
    Q_OBJECT
public:
    // `askText`: nothing is selected, so the link needs a text of its own.
    THyperlinkDialog(bool askText, QWidget* parent = nullptr);

    QString Url() const;
    QString LinkText() const;

    QLineEdit* EditURL;
    QLineEdit* EditText;

private:
    void UpdateOk();
    QPushButton* m_ok;
};
