#pragma once
// TSelectFolder: the modal folder picker. It offers the folders a message or a folder can be
// moved to (inbox, outbox, drafts, deleted items, sent items and the user's folders) and
// returns the chosen folder's ID and name. Showing it loads the folders again.
#include "DBTreeView.h"

#include <QDialog>
#include <memory>

namespace Ui {
class SelectFolder;
}

// Binds the tree to the Folder columns (ID, ID_PARENT, NAME, pictures by FOLDER_TYPE).
void SetUpMailFolderTree(TDBTreeView* tree, const QList<QIcon>& images);
// Fills the tree with those folders (an empty tree without a store).
void LoadMailFolderTree(TDBTreeView* tree);

class TSelectFolder : public QDialog {
    Q_OBJECT
public:
    explicit TSelectFolder(QWidget* parent = nullptr);
    ~TSelectFolder() override;

    void LoadFolders();
    QVariant GetSelectedId() const;  // null when no folder is selected
    QString GetSelectedName() const;
    const TNodeData* GetSelectedNodeData() const;
    // Loads the folders, then expands and selects every folder with that ID (and its parents).
    void SelectFolderById(const QVariant& id);

    TDBTreeView* DBTreeView1() const;
    const QList<QIcon>& NewImageList16x16() const { return m_images; }

protected:
    void showEvent(QShowEvent* event) override;

private slots:
    void FormShow();
    void Button1Click();
    void Button2Click();

private:
    QTreeWidgetItem* SelectedNode() const;

    std::unique_ptr<Ui::SelectFolder> ui;
    QList<QIcon> m_images;
};
