/*
 * Drives the wizard through one page-change handler that rewires the Next button for each page. On
 * the first page, checking any item turns Cancel into Next. Entering the second page runs the
 * import, and the third page shows the count behind Finish. SetUpPages must run before any other
 * method, since they all use the page control it creates.
 */
#include "ImportWizardForm.h"

#include "uWizardPages.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>

void TImportWizardForm::SetUpPages(const Widgets& widgets, std::function<void()> import,
                                   std::function<QString()> countText) {
    m_pages = new TWizardPages(widgets.pages, widgets.prev, widgets.next, widgets.buttonPanel);
    m_checkList = widgets.checkList;
    m_prev = widgets.prev;
    m_next = widgets.next;
    m_countLabel = widgets.countLabel;
    m_import = std::move(import);
    m_countText = std::move(countText);
    // Every SetPage ends here, the first one in ShowFirstPage included, so button texts and
    // actions always follow the current page.
    m_pages->SetPageChangeHandler([this] { PageControl1Change(); });
    connect(m_checkList, &QListWidget::itemChanged, this, &TImportWizardForm::CheckListBox1ClickCheck);
}

QLabel* TImportWizardForm::Label(const char* objectName) const { return findChild<QLabel*>(QLatin1String(objectName)); }

void TImportWizardForm::ShowFirstPage(bool anythingToImport) {
    m_pages->SetPrevAction([this] { m_pages->PrevPage(); });
    m_pages->SetNextAction([this] { m_pages->NextPage(); });
    // With nothing to import, no page is current; the handler then matches no case and the buttons
    // keep the two actions just set.
    m_pages->SetPage(anythingToImport ? 0 : -1);
}

void TImportWizardForm::ProcessPendingMessages() { QApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

void TImportWizardForm::FormResize() { m_pages->CenterButtons(); }

void TImportWizardForm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    FormResize();
}

void TImportWizardForm::closeEvent(QCloseEvent* event) {
    // Closing in the middle of an import would free the window under its own loop.
    if (m_pages->Busy())
        event->ignore();
    else
        QWidget::closeEvent(event);
}

void TImportWizardForm::PageControl1Change() {
    switch (m_pages->PageIndex()) {
    case 2:
        m_prev->setEnabled(false);
        m_next->setText(QStringLiteral("Finish"));
        // From here on Next only closes the window, and Prev stays disabled, so there is no way
        // back to the import page.
        m_pages->SetNextAction([this] { close(); });
        m_countLabel->setText(m_countText());
        break;
    case 0:
        m_prev->setEnabled(false);
        // Recomputes Next from the current checks, because coming back from the import page would
        // otherwise leave the import as Next's action.
        CheckListBox1ClickCheck();
        break;
    case 1:
        m_prev->setEnabled(true);
        // On this page Next runs the import again instead of calling NextPage.
        m_pages->SetNextAction(m_import);
        m_next->setEnabled(true);
        // The import runs synchronously inside this handler, so the SetPage that entered the page
        // returns only after it finishes.
        m_import();
        break;
    default:
        break;
    }
}

void TImportWizardForm::CheckListBox1ClickCheck() {
    if (AnyItemChecked(m_checkList)) {
        m_next->setText(QStringLiteral("Next"));
        m_pages->SetNextAction([this] { m_pages->NextPage(); });
    } else {
        m_next->setText(QStringLiteral("Cancel"));
        m_pages->SetNextAction([this] { close(); });
    }
}
