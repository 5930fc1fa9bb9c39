#pragma once
// The form both import wizards are made of: a first page with a check list of what can be
// imported, a page that runs the import of the checked items as soon as it is entered, and a last
// page with the counts. The buttons stay centred, and the window cannot be closed while an import
// runs. Each wizard gives its widgets, how it imports and what its last page says.
#include <QWidget>
#include <functional>

class TWizardPages;
class QLabel;
class QListWidget;
class QPushButton;
class QStackedWidget;

class TImportWizardForm : public QWidget {
    Q_OBJECT
public:
    QListWidget* CheckList() const { return m_checkList; }
    QLabel* Label(const char* objectName) const;
    TWizardPages& Pages() const { return *m_pages; }

public slots:
    void FormResize();
    void PageControl1Change();
    void CheckListBox1ClickCheck();

protected:
    using QWidget::QWidget;

    struct Widgets {
        QStackedWidget* pages;
        QListWidget* checkList;
        QPushButton* prev;
        QPushButton* next;
        QWidget* buttonPanel;
        QLabel* countLabel;  // on the last page
    };
    // Called once the form's widgets exist. `import` imports the checked items; `countText` is
    // what the last page says of the import.
    void SetUpPages(const Widgets& widgets, std::function<void()> import, std::function<QString()> countText);
    // Opens the first page, or none when there is nothing to import.
    void ShowFirstPage(bool anythingToImport);
    // Lets the window repaint and show progress; clicks and keys wait until the import is over.
    static void ProcessPendingMessages();

    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    TWizardPages* m_pages = nullptr;
    QListWidget* m_checkList = nullptr;
    QPushButton* m_prev = nullptr;
    QPushButton* m_next = nullptr;
    QLabel* m_countLabel = nullptr;
    std::function<void()> m_import;
    std::function<QString()> m_countText;
};
