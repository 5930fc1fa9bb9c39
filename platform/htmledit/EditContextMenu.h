#pragma once
// The context menu of an editing surface that checks spelling, for the place last right-clicked:
// on a word the spell checker underlines, its suggestions (choosing one replaces the word) and
// "Add to dictionary" come first, then the page's own editing items. A word `accepted` takes (one
// the user taught since the checker started, say) gets the editing items only.
#include <QString>
#include <functional>

class QMenu;
class QWebEngineView;

namespace EditContextMenu {
// The menu belongs to `view`; `addWord` receives the word when "Add to dictionary" is chosen.
QMenu* create(QWebEngineView* view, const std::function<bool(const QString&)>& accepted,
              const std::function<void(const QString&)>& addWord);
}  // namespace EditContextMenu
