#pragma once
// TImportMailForm: the mail import wizard. Choose the folders (Outlook Express folders read from
// the store's files, Outlook default folders read from its data file), watch the import, read the
// count. The import starts as soon as the import page is entered.
#include "ImportWizardForm.h"
#include "OutlookSource.h"
#include "uMailImport.h"
#include "uoexpress.h"

#include <memory>
#include <variant>
#include <vector>

namespace Ui {
class ImportMailForm;
}
class QPushButton;

// What a check list item imports.
struct TOEFolderHolder {
    Toe5_FolderInfo FolderInfo;
};
struct TOutlookFolderHolder {
    QString FolderName;
    int OutlookFolderType = 0;
};
using TFolderHolder = std::variant<TOEFolderHolder, TOutlookFolderHolder>;

class TImportMailForm : public TImportWizardForm {
    Q_OBJECT
public:
    TImportMailForm(std::shared_ptr<IOutlookSource> outlook, QWidget* parent = nullptr);
    ~TImportMailForm() override;

    void FormCreate();

    QPushButton* ButtonPrev() const;
    QPushButton* ButtonNext() const;
    const TFolderHolder& Holder(int row) const { return m_holders.at(size_t(row)); }
    int MessageCount() const { return m_messageCount; }
    QString WorkDirectory() const { return m_workDir; }

public slots:
    void ImportCheckedFolders();

private:
    bool IsOutlookAvailable();
    void ListOutlookExpressFolders();
    bool FolderHasMail(const QString& fileName) const;
    void ListOutlookFolders();
    void ImportOutlookExpressFolder(const Toe5_FolderInfo& folder);
    void ShowImportProgress(const TImportedMail& mail, int index);
    void ShowMail(const TImportedMail& mail);
    void addItem(const QString& text, TFolderHolder holder);

    std::unique_ptr<Ui::ImportMailForm> ui;
    std::shared_ptr<IOutlookSource> m_outlook;
    TReceivedMailStore m_store;
    TMailImporter m_importer{m_store};
    std::vector<TFolderHolder> m_holders;
    TDbxIndex m_folderList;
    QString m_workDir;
    int m_messageCount = 0;
};
