#pragma once
// TRostraForm: the contacts import wizard. Choose the sources (address book files, Outlook's
// contacts), watch the import, read the counts. Each contact gets a new record ID; one with no
// first name, last name and e-mail address, or one the address book holds already, is rejected.
#include "ImportWizardForm.h"
#include "OutlookSource.h"
#include "WabSource.h"
#include "store/uContacts.h"
#include "uWabContacts.h"

#include <functional>
#include <memory>

namespace Ui {
class RostraForm;
}
class QPushButton;

class TRostraForm : public TImportWizardForm {
    Q_OBJECT
public:
    TRostraForm(std::shared_ptr<IWabSource> wab, std::shared_ptr<IOutlookSource> outlook, QWidget* parent = nullptr);
    ~TRostraForm() override;

    void FormCreate();

    QPushButton* Button1() const;
    QPushButton* Button2() const;
    int ImportedCount() const { return m_imported; }
    int RejectedCount() const { return m_rejected; }

    // The handler each address book entry read goes to; StoreContact at start.
    std::function<void(const TContact&)> ContactHandler;
    void StoreContact(const TContact& contact);

public slots:
    void RunImport();

private:
    bool CanConnectOutlook();
    void ImportFromSource(const QString& caption);
    void ImportWabFiles();
    void ImportOutlookContacts();
    // Rejects a contact without names and address or one already stored; posts the others.
    void Judge(TContactRecord& contact);
    void SetProgress(int index, int total);

    std::unique_ptr<Ui::RostraForm> ui;
    std::shared_ptr<IWabSource> m_wab;
    std::shared_ptr<IOutlookSource> m_outlook;
    std::unique_ptr<TContactWriter> m_writer;  // while an import runs
    int m_imported = 0;
    int m_rejected = 0;
    int m_sinceCommit = 0;
};
