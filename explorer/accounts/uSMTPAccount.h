#pragma once
// TFormSTMPAccount: the modal dialog in which the user creates or changes one sending (SMTP)
// account, its signature ("footer") included. Unlike the POP3 dialog it reads and stores its row
// of SMTP_Account itself; which account is the default is decided on the accounts page.
#include <QColor>
#include <QDialog>
#include <functional>
#include <memory>
#include <optional>

namespace Ui {
class FormSTMPAccount;
}
class HtmlEditor;
class QComboBox;
class QToolButton;

class TFormSTMPAccount : public QDialog {
    Q_OBJECT
public:
    explicit TFormSTMPAccount(QWidget* parent = nullptr);
    ~TFormSTMPAccount() override;

    // The HTML file through which the signature passes between the table and the editing
    // surface; set by the caller before LoadAccount or NewAccount.
    QString FooterFile;
    // SMTP_Account.ID of the account; -1 for a new one.
    qint64 AccountId = -1;

    void LoadAccount(qint64 id);
    void NewAccount();

    const Ui::FormSTMPAccount& Controls() const { return *ui; }
    // The signature's editing surface.
    HtmlEditor* Editor() const { return m_editor; }
    // Asks for a colour (the colour dialog); an invalid colour means Cancel. Tests replace it.
    std::function<QColor(const QColor& initial, QWidget* parent)> ColorDialog;

private slots:
    void FormCreate();
    void PageControl1Change(int index);
    void LabeledEditSMTPChange();
    void LabeledEditEMailChange();
    void LabeledEditSMTPPortChange();
    void ButtonOKClick();
    void ButtonCancelClick();
    // The signature's tool bar.
    void ComboBoxFontChange(int index);
    void ComboBoxFontSizeChange(int index);
    void ToolButtonBoldClick();
    void ToolButtonItalicClick();
    void ToolButtonUnderlineClick();
    void ToolButtonLeftClick();
    void ToolButtonCenterClick();
    void ToolButtonRightClick();
    void ToolButtonJustifyClick();
    void ToolButtonInsertHorizontalLineClick();
    void ToolButtonBackcolorClick();
    void ToolButtonForecolorClick();
    void EditorDisplayChanged();

private:
    void UpdateOkButton();
    void LoadCaptions();
    // Stores the account with the port already converted; false when there is no store.
    bool SaveAccount(qint32 port);

    // The signature page (uSMTPAccountFooter.cpp).
    void CreateFooterEditor();
    void LoadFooter(const QByteArray& footer);
    // The signature to store: empty for a cleared one; nullopt when the surface never got a
    // document to edit (the stored one is then left as it is).
    std::optional<QByteArray> FooterToStore();
    QToolButton* AddToolButton(const char* name, const char* text, const char* icon, bool checkable, void (TFormSTMPAccount::*slot)());
    void PickColor(int command);

    std::unique_ptr<Ui::FormSTMPAccount> ui;
    HtmlEditor* m_editor = nullptr;
    QComboBox* m_fontBox = nullptr;
    QComboBox* m_sizeBox = nullptr;
    QStringList m_fontNames;
    QToolButton* m_bold = nullptr;
    QToolButton* m_italic = nullptr;
    QToolButton* m_underline = nullptr;
    QToolButton* m_left = nullptr;
    QToolButton* m_center = nullptr;
    QToolButton* m_right = nullptr;
    QToolButton* m_justify = nullptr;
    QToolButton* m_line = nullptr;
    QToolButton* m_backColor = nullptr;
    QToolButton* m_foreColor = nullptr;
};
