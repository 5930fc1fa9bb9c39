#pragma once
// TFTrovik: the search window. Rule-like criteria (subject, sender, recipients, copy recipients,
// body lines) in all folders or one; the found messages can be opened in the editor, moved,
// deleted and marked read or unread. The search program shows it as its only window; a folder
// view shows the same form, made with the view as owner.
#include "store/MailStore.h"

#include <QDialog>
#include <memory>
#include <optional>

class QMenu;
class TIniFile;
class TMailListView;

namespace Ui {
class FTrovik;
}

class TFTrovik : public QDialog {
    Q_OBJECT
public:
    explicit TFTrovik(QWidget* owner = nullptr);
    ~TFTrovik() override;

    Ui::FTrovik* Form() const { return ui.get(); }
    QMenu* PopupMenu1() const { return m_popupMenu; }
    // The ID of the mail the list last named, if any.
    std::optional<qint32> CurrentMail() const { return m_currentMail; }
    // Runs on OK of the folder picker (none: the picker is shown); tests pass the folder to use.
    void MoveSelection(int folderId);
    void TranslateCaptions(const TIniFile& ini);

public slots:
    void FormCreate();
    void ButtonSearchClick();
    void RadioButtonAllFoldersClick();
    void MailListViewDblClick();
    void DeleteActionExecute();
    void MoveToFolderActionExecute();
    void MarkAsReadActionExecute();
    void MarkAsUnreadActionExecute();
    void Button1Click();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void RunSearch();
    void LoadFolderTree();
    void LoadLanguageFile();
    void OpenCurrentMail();
    void DeleteCurrentMail();
    void AskAndMoveSelection();
    void RefreshAfterChange();
    void NotifyShellChange();
    void SetSelectionRead(bool read);
    void MailListViewChange(const QModelIndex& current);
    void BuildPopupMenu();

    std::unique_ptr<Ui::FTrovik> ui;
    QMenu* m_popupMenu = nullptr;
    std::optional<qint32> m_currentMail;
    bool m_splitRestored = false;
    std::optional<MailStore::MappedReading> m_mapped;  // from the first search on, while the window lives
};
