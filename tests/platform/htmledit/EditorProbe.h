#pragma once
// Test helpers that reach into an HtmlEditor's page the way a user would: select text, place the
// caret, type keys, and read what the program itself never needs.
#include "HtmlEditor.h"

#include <QString>

class QMenu;
#include <QVariant>

namespace EditorProbe {
// Runs a script in the editing script's world, after everything queued so far, and returns its
// value.
QVariant eval(HtmlEditor& editor, const QString& script);
// Selects the first occurrence of `text` in the body's text nodes; false when there is none.
bool select(HtmlEditor& editor, const QString& text);
// Puts the caret `offset` characters into the first text node that contains `text`.
bool caretIn(HtmlEditor& editor, const QString& text, int offset);
// Types into the view as keyboard input (Enter included as "\n").
void type(HtmlEditor& editor, const QString& keys);
// Loads the HTML and waits until the document is ready; false when it is not.
bool load(HtmlEditor& editor, const QString& html);
// Loads `bodyHtml` as the body of an otherwise empty document, as `load` does.
bool loadBody(HtmlEditor& editor, const QString& bodyHtml);
// The body's HTML after everything queued so far has run.
QString body(HtmlEditor& editor);
// Right-clicks the middle of the first occurrence of `text` as the mouse would and returns the
// context menu that opens (it deletes itself when closed); nullptr when none opens.
QMenu* openContextMenu(HtmlEditor& editor, const QString& text);
// The word the spell checker reports under the first occurrence of `text` ("" when it finds none
// there), read from the context menu's request, which is then closed.
QString misspelledAt(HtmlEditor& editor, const QString& text);
// Waits until the spell checker's verdict on the first occurrence of `word` is `misspelled`; the
// checker works in the background, so its verdict comes some time after the word is typed.
bool waitForMisspelled(HtmlEditor& editor, const QString& word, bool misspelled);

// An editing surface of its own, shown at the size the tests' carets and selections assume.
struct ShownEditor {
    HtmlEditor editor;
    ShownEditor();
    bool loadBody(const QString& bodyHtml) { return EditorProbe::loadBody(editor, bodyHtml); }
};
}  // namespace EditorProbe
