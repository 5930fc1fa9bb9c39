#pragma once
// TSxPermanentDataModule: the folder tree of the mail store for the folder browser, one per
// process. Its provider lists the folders of a level from table Folder, gives a folder's context
// menu (SxGrainMenuUser) and refuses deletions the browser would make; the menu's commands add,
// delete, rename and move folders and mark every message of a folder tree read, unread or with
// a colour. It keeps no state between calls beyond the item the menu was last opened for.
#include "ShellInterfaces.h"

#include <QColor>
#include <QObject>
#include <QSqlDatabase>
#include <QStringList>
#include <functional>

class QAction;
class QDialog;
class QMenu;

class TSxPermanentDataModule : public QObject {
    Q_OBJECT
public:
    explicit TSxPermanentDataModule(QObject* parent = nullptr);
    ~TSxPermanentDataModule() override;

    // The process's module: made on first use and kept until the process ends.
    static TSxPermanentDataModule& Instance();

    // Provider events (SxByHandProvider).
    void SxByHandProviderPopulate(Shell::IShellHost* host, const Shell::Item& parent, QList<Shell::ItemData>& items);
    // The menu for the folder item, or nullptr when it has none.
    QMenu* SxByHandProviderGetFolderContextMenu(Shell::IShellHost* host, const Shell::Item& item);
    bool SxByHandProviderConfirmDelete(const QList<Shell::Item>& items, QWidget* owner);

    // The folder icon lists (index = folder type; other indexes show the user folder's icon).
    static QIcon FolderIcon(int index, bool large);

    // The context menu and its entries.
    QMenu* SxGrainMenuUser = nullptr;
    QAction* AddFolder1 = nullptr;
    QAction* DeleteFolder1 = nullptr;
    QAction* RenameFolder1 = nullptr;
    QAction* MoveFolder1 = nullptr;
    QAction* MarkAsRead = nullptr;
    QAction* MarkFolderUnread = nullptr;
    QMenu* MarkWithColor1 = nullptr;
    QAction* Refresh1 = nullptr;
    QAction* ColorAction(const QString& name) const;  // "N19" ... "N4"

    // How modal dialogs are run (the name dialog, the folder picker): exec() unless replaced.
    std::function<int(QDialog&)> ExecDialog;
    // The colour dialog of "Other..."; an invalid colour means cancelled.
    std::function<QColor(QWidget* owner)> ChooseColor;

    // Tells every open folder view to reload (the shlBox notification file).
    static void NotifyShellViews();

public slots:
    void AddFolder1Click();
    void DeleteFolder1Click();
    void RenameFolder1Click();
    void MoveFolder1Click();
    void MarkAsReadClick();
    void MarkFolderUnreadClick();
    void Refresh1Click();
    void N19Click();
    void N18Click();
    void N17Click();
    void N16Click();
    void N15Click();
    void N14Click();
    void N13Click();
    void N12Click();
    void N11Click();
    void N10Click();
    void N9Click();
    void N8Click();
    void N7Click();
    void N6Click();
    void N5Click();
    void N4Click();

private:
    void BuildMenu();
    QWidget* Owner() const;
    int MenuFolderId() const;
    void Notify(Shell::ChangeEvent event, const Shell::ItemIdList& id) const;
    // Asks a folder name (empty caption: a new folder); false when the user cancelled.
    bool AskFolderName(const QString& caption, const QString& text, QString& name);
    bool NameTaken(const QSqlDatabase& db, int parentId, const QString& name) const;
    // Runs one mark over the menu's folder tree (the folder and every folder below it), then
    // reloads the open views.
    void MarkFolderTree(const std::function<void(const QSqlDatabase&, const QList<int>&)>& mark);
    void MarkFolderColor(quint32 color);

    Shell::IShellHost* m_menuHost = nullptr;
    Shell::Item m_menuItem;  // the item the menu was opened for
};
