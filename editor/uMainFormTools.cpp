// The editor window's message tools: the search dialogs, spelling and the thesaurus, themes, the
// priority and the return-receipt request. Each lives in a unit of its own; this joins them to
// the window's menus and buttons.
#include "uMainForm.h"

#include "core/MessageBox.h"
#include "core/NuvixError.h"
#include "uEditorSearch.h"
#include "uEditorSpelling.h"
#include "uPriorityReceipt.h"
#include "uThemeApply.h"

#include "ui_uMainForm.h"

#include <QMenu>

void TEditorForm::CreateMessageTools() {
    Search = new TEditorSearch(this, Editor());
    connect(m_ui->Search1, &QAction::triggered, Search, &TEditorSearch::Search1Click);
    connect(m_ui->Replase1, &QAction::triggered, Search, &TEditorSearch::Replase1Click);
    // Edit "Find..." (Ctrl+F) stood for the old control's own find dialog; ours is the one above.
    connect(m_ui->MenuItemFind, &QAction::triggered, Search, &TEditorSearch::Search1Click);

    Spelling = new TEditorSpelling(this, Editor());
    m_ui->MenuItemSpelling->setShortcut(QKeySequence(Qt::Key_F7));
    connect(m_ui->MenuItemSpelling, &QAction::triggered, Spelling, &TEditorSpelling::MenuItemSpellingClick);
    connect(m_ui->SpellingJvSpeedButton, &QToolButton::clicked, Spelling, &TEditorSpelling::SpellingJvSpeedButtonClick);
    connect(m_ui->hesaurus1, &QAction::triggered, Spelling, &TEditorSpelling::hesaurus1Click);
    connect(m_ui->Setup1, &QAction::triggered, Spelling, &TEditorSpelling::Setup1Click);

    PriorityReceipt = new TPriorityReceipt(this, &MailPriority,
                                           {m_ui->PriorityJvArrowButton, m_ui->MenuItemLow, m_ui->MenuItemNormal,
                                            m_ui->MenuItemHigh, m_ui->MenuItemRequestReadReceipt,
                                            m_ui->ReturnReceiptCheckBox});
    connect(ThemesPopupMenu, &QMenu::triggered, this, &TEditorForm::ApplyTheme);
}

void TEditorForm::ApplyTheme(QAction* item) {
    if (WorkDirectory.isEmpty())
        return;
    try {
        ThemeApply::ApplyTheme(*Editor(), item->data().toInt(), WorkDirectory);
    } catch (const NuvixError& e) {
        MessageBox::showError(e.text());
    }
}
