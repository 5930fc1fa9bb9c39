#pragma once
// The page control of the import wizards: pages without tabs, one of them current or none, and
// the two buttons at the bottom whose click actions the wizard assigns as it moves. While an
// import runs both buttons are disabled and the window cannot be closed.
#include <QObject>
#include <functional>

class QListWidget;
class QPushButton;
class QStackedWidget;
class QWidget;
class QString;

// Adds an unchecked item to a wizard's check list without running its check handler.
void AddCheckItem(QListWidget* list, const QString& text);
bool AnyItemChecked(const QListWidget* list);

class TWizardPages : public QObject {
    Q_OBJECT
public:
    // `pages` holds the wizard's pages in order; a blank page is added to stand for "none".
    TWizardPages(QStackedWidget* pages, QPushButton* prev, QPushButton* next, QWidget* buttonPanel);

    int PageIndex() const { return m_index; }  // -1 when no page is current
    int PageCount() const { return m_count; }
    bool IsLastPage() const { return m_index == m_count - 1; }
    // Makes page `index` current (-1: none) and runs the page-change handler.
    void SetPage(int index);
    void PrevPage();  // from no page: the last page
    void NextPage();  // from no page: the first page

    void SetPrevAction(std::function<void()> action) { m_prevAction = std::move(action); }
    void SetNextAction(std::function<void()> action) { m_nextAction = std::move(action); }
    // Called after every page change.
    void SetPageChangeHandler(std::function<void()> handler) { m_onChange = std::move(handler); }

    // Keeps the two buttons centred in their panel (Prev left of the middle, Next right of it).
    void CenterButtons();

    // While busy both buttons are disabled; their earlier state comes back afterwards.
    void SetBusy(bool busy);
    bool Busy() const { return m_busy; }

private:
    QStackedWidget* m_pages;
    QPushButton* m_prev;
    QPushButton* m_next;
    QWidget* m_panel;
    QWidget* m_blank;
    int m_count;
    int m_index = -1;
    bool m_busy = false;
    bool m_prevEnabled = false;
    bool m_nextEnabled = false;
    std::function<void()> m_prevAction;
    std::function<void()> m_nextAction;
    std::function<void()> m_onChange;
};
