#pragma once
// TMailListSxShellViewForm: the view the folder browser shows for a folder of the mail namespace.
// One of three panels fits the folder's type: the mail panel (toolbar, message list, header
// labels and preview) for mail folders, the address book for the address book, and the root
// pages for the root. The mail panel previews the selected message after the selection has
// rested, marks it read after it has been on screen for a while, and reloads its list when the
// store's notification file changes.
#include "ShellInterfaces.h"
#include "cMailListView.h"
#include "uRootPage.h"

#include <QColor>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QDialog;
class QLabel;
class QMenu;
class QTimer;
class QToolButton;
class DirWatcher;
class TFTrovik;
class TFrameBrowser;
class TIniFile;
class TPreviewWorker;
struct TPreviewArchive;
class TVpContactButtonBar;
class TVpContactGrid;
class TVpContactStore;

namespace Ui {
class MailListSxShellViewForm;
}

class TMailListSxShellViewForm : public QWidget {
    Q_OBJECT
public:
    explicit TMailListSxShellViewForm(QWidget* parent = nullptr);
    ~TMailListSxShellViewForm() override;

    // Where the root pages come from; until one is set the root shows a plain panel. Set once,
    // when the library starts.
    using RootPageFactory = std::function<TRootPage*(QWidget* parent)>;
    static void SetRootPageFactory(RootPageFactory factory);

    // Shows the folder of the item (what the browser does once, after creating the view).
    void SxShellViewFormProcessItems(const Shell::Item& folder);
    void ShowFolderType(quint8 folderType);
    void LoadMailList(int folderId);
    void NotifyShellChange();
    // Marks the message of the list read (or unread) unless it is; whether it wrote.
    bool SetMailRead(qint32 mailId, bool read);
    // Shows the message with this ID (none: an empty preview). Its page is prepared on a thread
    // of its own and shown when ready, unless another showing was asked for meanwhile.
    void ShowMail(std::optional<qint32> mailId);
    // A page asked for by ShowMail is still being prepared.
    bool PreviewPreparing() const;
    // This view's search window, made on first use with the view as owner.
    TFTrovik* GetSearchForm();

    // The view's state.
    const QString& MailWorkDir() const { return m_mailWorkDir; }
    int FolderId() const { return m_folderId; }
    quint8 FolderType() const { return m_folderType; }
    bool Loading() const { return m_loading; }
    std::optional<qint32> CurrentMail() const { return m_currentMail; }
    std::optional<qint32> ReadTimerMail() const { return m_readTimerMail; }
    // A copy of the list record of a message; none when the list does not hold it.
    std::optional<TMailNodeData> Record(qint32 mailId) const;

    // Controls.
    TMailListView* MailListView() const;
    TFrameBrowser* FrameBrowser() const;
    QWidget* PanelMail() const;
    QWidget* PanelAdressBok() const;
    QWidget* RootPanel() const;
    TRootPage* RootPage() const { return m_rootPage; }
    QLabel* Label(const char* name) const;
    QToolButton* SpeedButton(const char* name) const;
    QTimer* TimerDecodeMail() const { return m_timerDecodeMail; }
    QTimer* TimerReadMail() const { return m_timerReadMail; }
    TVpContactGrid* VpContactGrid() const { return m_contactGrid; }
    TVpContactButtonBar* VpContactButtonBar() const { return m_contactBar; }
    QMenu* PopupMenuMailListView() const { return m_popupMenu; }
    QMenu* DraftPopupMenu() const { return m_draftMenu; }
    QAction* Action(const QString& name) const;

    // How modal dialogs and the colour dialog run; tests answer them.
    std::function<int(QDialog&)> ExecDialog;
    std::function<QColor(QWidget* owner)> ChooseColor;

    // The message commands.
    void OpenCurrentMail();
    void DeleteSelection();
    void AskAndMoveSelection();
    void MoveSelection(int folderId, const QList<qint32>& ids);
    void MarkSelectionRead();
    void MarkSelectionUnread();
    void ColorSelection(quint32 color);

public slots:
    void SpeedButtonNewMailClick();
    void SpeedButtonReplyClick();
    void SpeedButtonReplyAllClick();
    void SpeedButtonForwardClick();
    void SpeedButtonSearchClick();
    void MarkAsReadActionExecute();
    void MarkAsUnreadActionExecute();
    void DeleteActionExecute();
    void MoveToFolderActionExecute();
    void MarkSelectedOtherColorActionExecute();
    void SHLStShellNotificationFolderChange();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SxShellViewFormCreate();
    void SxShellViewFormDestroy();
    void LoadLanguageFile();
    void TranslateCaptions(const TIniFile& ini);
    void CreateActions();
    void MailListViewChange();
    void MailListViewDblClick();
    void TimerDecodeMailTimer();
    void TimerReadMailTimer();
    void PopupMenuMailListViewPopup();
    void MailListViewHeaderDragged();
    void PreviewPrepared(qint32 mailId, const QString& workDirectory, const TPreviewArchive& archive);
    void PreviewShown(bool ok);
    // Neither runs the read timer nor lets a page still loading start it.
    void StopReadTimer();
    void ShowMailHeaders(const TMailNodeData& record);
    void AskForReceipt(const TMailNodeData& record);
    void LayOutLabels();
    void RestoreListHeight();
    void ApplyStoredHeight();
    void ApplySplitRule();
    void MailListdfsSplitterMoved();
    // The list's height closest to `wanted` when list and preview share `total` pixels.
    int FittedListHeight(int wanted, int total) const;
    void SaveListHeight();
    void ShowPanel(QWidget* panel);
    void StartEditor(const QString& parameters);
    void StartEditorOnCurrent(const QString& option);
    void ColorIds(quint32 color, const QList<qint32>& ids);
    QList<qint32> SelectedIds() const;
    void RowChanged(qint32 mailId);

    std::unique_ptr<Ui::MailListSxShellViewForm> ui;
    QString m_mailWorkDir;
    int m_folderId = 0;
    quint8 m_folderType = 0;
    bool m_loading = false;
    std::optional<qint32> m_currentMail;
    std::optional<qint32> m_readTimerMail;
    bool m_showing = false;  // a prepared page is being shown (its receipt question runs a nested event loop)
    std::unique_ptr<TPreviewWorker> m_previewWorker;
    bool m_readTimerWaitsForPage = false;  // the read timer starts once the page shown has loaded
    QTimer* m_timerDecodeMail;
    QTimer* m_timerReadMail;
    QTimer* m_heightWrite;  // coalesces the list height writes of a splitter drag
    DirWatcher* m_watcher = nullptr;
    QMenu* m_popupMenu = nullptr;
    QMenu* m_draftMenu = nullptr;
    TFTrovik* m_searchForm = nullptr;
    TRootPage* m_rootPage = nullptr;
    TVpContactStore* m_contactStore = nullptr;
    TVpContactGrid* m_contactGrid = nullptr;
    TVpContactButtonBar* m_contactBar = nullptr;
    bool m_heightHooked = false;  // the list's height is stored once it was restored
    bool m_restorePending = false;
    int m_previewHeight = -1;     // the preview's height before the last resize
};

// The view of a folder item, as the library hands it to the browser.
QWidget* CreateMailListView(const Shell::Item& folder, Shell::IShellBrowser* browser, QWidget* parent);
