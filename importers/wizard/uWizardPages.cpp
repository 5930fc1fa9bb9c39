/*
 * Keeps the current page index apart from the stacked widget, mapping -1 to a blank page added
 * after the real ones. Both button clicks go through replaceable actions, which are ignored while
 * busy. PrevPage and NextPage wrap around: going back from page 0 reaches the last page, and going
 * forward from the last page reaches page 0.
 */
#include "uWizardPages.h"

#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>

void AddCheckItem(QListWidget* list, const QString& text) {
    // Blocks itemChanged while the item is built and checked, so the wizard's check handler does
    // not run for each row added.
    const QSignalBlocker quiet(list);
    auto* item = new QListWidgetItem(text, list);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
}

bool AnyItemChecked(const QListWidget* list) {
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked)
            return true;
    return false;
}

TWizardPages::TWizardPages(QStackedWidget* pages, QPushButton* prev, QPushButton* next, QWidget* buttonPanel)
    : QObject(pages), m_pages(pages), m_prev(prev), m_next(next), m_panel(buttonPanel), m_count(pages->count()) {
    m_blank = new QWidget(pages);
    m_blank->setObjectName(QStringLiteral("NoPage"));
    pages->addWidget(m_blank);
    pages->setCurrentWidget(m_blank);
    // The actions are looked up at click time, so the wizard can reassign them as it moves.
    connect(prev, &QPushButton::clicked, this, [this] {
        if (m_prevAction && !m_busy)
            m_prevAction();
    });
    connect(next, &QPushButton::clicked, this, [this] {
        if (m_nextAction && !m_busy)
            m_nextAction();
    });
}

void TWizardPages::SetPage(int index) {
    // An out-of-range index, for example 3 with three pages, becomes -1 and shows the blank page.
    m_index = index >= 0 && index < m_count ? index : -1;
    m_pages->setCurrentIndex(m_index == -1 ? m_pages->indexOf(m_blank) : m_index);
    if (m_onChange)
        m_onChange();
}

void TWizardPages::PrevPage() { SetPage(m_index <= 0 ? m_count - 1 : m_index - 1); }

void TWizardPages::NextPage() { SetPage(m_index == -1 || m_index == m_count - 1 ? 0 : m_index + 1); }

void TWizardPages::CenterButtons() {
    const int middle = m_panel->width() / 2;
    m_prev->move(middle - 80, m_prev->y());
    m_next->move(middle + 5, m_next->y());
}

void TWizardPages::SetBusy(bool busy) {
    if (busy == m_busy)
        return;
    m_busy = busy;
    if (busy) {
        m_prevEnabled = m_prev->isEnabled();
        m_nextEnabled = m_next->isEnabled();
        m_prev->setEnabled(false);
        m_next->setEnabled(false);
    } else {
        m_prev->setEnabled(m_prevEnabled);
        m_next->setEnabled(m_nextEnabled);
    }
}
