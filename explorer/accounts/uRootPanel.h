#pragma once
// TRootPanel: the settings window shown for the root of the mail folders. "About" with the folder
// status and the links to help and to the installed files; "Server Settings" with the general
// settings and the receiving and sending accounts; "Filters" with the rule list. The folder view
// makes it only for the root and fills it by ShowRoot.
#include "store/Pop3AccountStore.h"
#include "uRootPage.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

namespace Ui {
class RootPanel;
}
class QDialog;
class QListWidgetItem;
class QUrl;
class TFrameFilterList;
class TIniFile;
class TInboxSettingsForm;

class TRootPanel : public TRootPage {
    Q_OBJECT
public:
    explicit TRootPanel(QWidget* parent = nullptr);
    ~TRootPanel() override;

    // The view's work directory (ending in "/"): signatures pass through files made there.
    void SetMailWorkDir(const QString& dir) { m_mailWorkDir = dir; }
    // Showing the root: the inbox accounts, the folder status and the default-client state. Without
    // a store, one message says so and the pages stay empty.
    void ShowRoot() override;
    // Also run on every change notification.
    void LoadFolderStatus() override;
    // The captions of the pages and of the rule list (section "MailListForm", the rule list's
    // own section for its controls).
    void TranslateCaptions(const TIniFile& ini) override;

    const Ui::RootPanel& Controls() const { return *ui; }
    // The rule list; made when the root is first shown with a store.
    TFrameFilterList* FrameFilterList() const { return m_frameFilterList; }
    // Shows a dialog modally and gives its result; tests answer in its place.
    std::function<int(QDialog&)> ShowModal;
    // Opens an address in the desktop's browser; tests record it instead.
    std::function<void(const QUrl&)> OpenUrl;

    // The folder pictures of the status list, as ImageList2 orders them.
    static int FolderStatusImageIndex(int folderType);

private slots:
    void TabSheetServerSettingsShow();
    void CheckListBoxPopAccountsMouseUp();
    void CheckListBoxPopAccountsClickCheck(QListWidgetItem* item);
    void ButtonNewPOP3AccountClick();
    void ButtonChangePOP3AccountClick();
    void ButtonDeletePOP3AccountClick();
    void CheckListBoxSMTPAccountsMouseUp();
    void CheckListBoxSMTPAccountsClickCheck(QListWidgetItem* item);
    void ButtonNewSMTPAccountClick();
    void ButtonChangeSMTPAccountClick();
    void ButtonDeleteSMTPAccountClick();
    void CheckBoxSendAndReceiveTimeClick(bool checked);
    void JvSpinEditSendAndReceiveChange();
    void CheckBoxHangUpAfterSendAndReceiveClick();
    void CheckBoxStartOnWindowsStartClick();
    void ButtonSetToDefaultClick();
    void NuvixFilesJvHotLinkClick();
    void JvHotLink1Click();

private:
    // Accounts (uRootPanelAccounts.cpp).
    void ConnectAccounts();
    void LoadPop3Accounts(int inboxId);
    std::optional<TPOP3Account> LoadPop3Account(const TPop3AccountItem& item);
    // The account as the dialog's controls hold it; raises EConvertError for a port that is no number.
    static TPOP3Account AccountFromDialog(const TInboxSettingsForm& dialog);
    std::optional<TPop3AccountItem> SelectedPop3Account() const;
    void LoadSmtpAccounts();
    void NewSmtpAccount();
    void ChangeSmtpAccount();
    void DeleteSmtpAccount();
    void SetDefaultSmtpAccount(qint64 id);
    // Opens the SMTP dialog on a new or a stored account; reloads the list after OK.
    void EditSmtpAccount(std::optional<qint64> id);
    // General settings and the default client (uRootPanelSettings.cpp).
    void ConnectSettings();
    void LoadGlobalSettings();
    void SaveGlobalSettings();
    void ShowDefaultClientState();
    // Folder status.
    void AddFolderStatusItem(int id, const QString& name, int type, int count, int unreadCount);

    std::unique_ptr<Ui::RootPanel> ui;
    TFrameFilterList* m_frameFilterList = nullptr;
    QString m_mailWorkDir;
    bool m_hasStore = false;     // found by the last ShowRoot
    bool SettingsLoading = false;
};
