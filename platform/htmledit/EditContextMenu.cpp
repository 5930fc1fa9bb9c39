/*
 * Builds the right-click menu for an editing view. It starts from the page's standard menu and, on
 * a misspelled word, replaces the page's own leading suggestions with suggestion actions, a
 * disabled "(no suggestions)" placeholder when there are none, and an "Add to dictionary" action.
 * Replacing a suggestion goes through the page, and adding a word goes through the caller's
 * callback. The menu is parented to the view's page machinery, and the caller is left to show and
 * delete it.
 */
#include "EditContextMenu.h"

#include <QMenu>
#include <QWebEngineContextMenuRequest>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace EditContextMenu {

namespace {
// A suggestion is a word, never a hot key.
QString caption(QString text) { return text.replace(QLatin1Char('&'), QStringLiteral("&&")); }
}  // namespace

QMenu* create(QWebEngineView* view, const std::function<bool(const QString&)>& accepted,
              const std::function<void(const QString&)>& addWord) {
    QMenu* menu = view->createStandardContextMenu();
    const QWebEngineContextMenuRequest* request = view->lastContextMenuRequest();
    const QString word = request ? request->misspelledWord() : QString();
    if (word.isEmpty())
        return menu;
    const QStringList suggestions = request->spellCheckerSuggestions();

    // The page puts the first few suggestions at the top, before a separator: ours replace them,
    // or none at all for a word that is fine after all.
    QList<QAction*> items = menu->actions();
    qsizetype own = 0;
    // `own` counts the actions before the first separator. With no separator at all, it equals the
    // action count and nothing is removed.
    while (own < items.size() && !items[own]->isSeparator())
        ++own;
    if (own > 0 && own < items.size() && std::all_of(items.begin(), items.begin() + own, [&](QAction* a) {
            return suggestions.contains(a->text());
        })) {
        // `i <= own` also removes the separator that closed the page's suggestion block.
        for (qsizetype i = 0; i <= own; ++i)
            menu->removeAction(items[i]);
    }
    // The page's suggestions have already been stripped, so an accepted word is left with only the
    // editing items.
    if (accepted && accepted(word))
        return menu;

    // Every insert goes before the same `first` action, so the suggestions keep their order and
    // are followed by the placeholder and "Add to dictionary". A null `first` appends them at the
    // end.
    QAction* first = menu->actions().value(0);
    QWebEnginePage* page = view->page();
    for (const QString& suggestion : suggestions) {
        QAction* action = new QAction(caption(suggestion), menu);
        // The lambda captures the suggestion by value, so each action replaces the word with its
        // own text.
        QObject::connect(action, &QAction::triggered, page, [page, suggestion] { page->replaceMisspelledWord(suggestion); });
        menu->insertAction(first, action);
    }
    if (suggestions.isEmpty()) {
        QAction* none = new QAction(QStringLiteral("(no suggestions)"), menu);
        none->setEnabled(false);
        menu->insertAction(first, none);
    }
    QAction* add = new QAction(QStringLiteral("Add to dictionary"), menu);
    QObject::connect(add, &QAction::triggered, menu, [addWord, word] {
        if (addWord)
            addWord(word);
    });
    menu->insertAction(first, add);
    // No separator is added when the menu held nothing else.
    if (first)
        menu->insertSeparator(first);
    return menu;
}

}  // namespace EditContextMenu
