/*
 * Drives an HtmlEditor's web page from tests by building small scripts and running them in the
 * page. findNode embeds the search text as a JSON string literal and yields the first text node
 * holding it, with the offset of the match. select, caretIn and openContextMenu wrap that
 * expression in scripts of their own and run them through eval, which waits until the editor is
 * ready and then spins a local event loop until the result arrives or a minute passes.
 * openContextMenu turns the text's bounding box into a right click, and misspelledAt reads the
 * spell checker's word from that menu's request, which waitForMisspelled polls.
 */
#include "EditorProbe.h"

#include <QApplication>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <QTimer>
#include <QMenu>
#include <QWebEngineContextMenuRequest>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

namespace EditorProbe {

namespace {
// Serializes the text as a one-element JSON array and cuts off the brackets, leaving a quoted,
// escaped script string. For example, a"b becomes ["a\"b"], then "a\"b".
QString literal(const QString& text) {
    const QByteArray list = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(list.mid(1, list.size() - 2));
}

// The first text node holding `text`, as a script expression.
QString findNode(const QString& text) {
    return QStringLiteral(
               "(function(t){const w=document.createTreeWalker(document.body,NodeFilter.SHOW_TEXT);"
               "for(let n=w.nextNode();n;n=w.nextNode()){const i=n.data.indexOf(t);if(i>=0)return [n,i];}"
               "return null;})(%1)")
        .arg(literal(text));
}
}  // namespace

QVariant eval(HtmlEditor& editor, const QString& script) {
    if (!editor.waitUntilReady())
        return {};
    QVariant result;
    bool done = false;
    QEventLoop loop;
    editor.view()->page()->runJavaScript(script, QWebEngineScript::ApplicationWorld, [&](const QVariant& v) {
        result = v;
        done = true;
        loop.quit();
    });
    // A one-minute timer ends the wait if the script never answers. The result is then an invalid
    // QVariant. done keeps the loop from starting when the result is already in.
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    if (!done)
        loop.exec();
    return result;
}

// The selection spans text.size() UTF-16 units from the match, the same units that JavaScript
// string offsets count.
bool select(HtmlEditor& editor, const QString& text) {
    return eval(editor, QStringLiteral("(function(){const f=%1;if(!f)return false;const r=document.createRange();"
                                       "r.setStart(f[0],f[1]);r.setEnd(f[0],f[1]+%2);const s=getSelection();"
                                       "s.removeAllRanges();s.addRange(r);return true;})()")
                            .arg(findNode(text))
                            .arg(text.size()))
        .toBool();
}

// offset is counted from the start of the match, not from the start of the node, since f[1] is
// added to it.
bool caretIn(HtmlEditor& editor, const QString& text, int offset) {
    return eval(editor, QStringLiteral("(function(){const f=%1;if(!f)return false;"
                                       "getSelection().collapse(f[0],f[1]+%2);return true;})()")
                            .arg(findNode(text))
                            .arg(offset))
        .toBool();
}

void type(HtmlEditor& editor, const QString& keys) {
    QWidget* target = editor.view()->focusProxy();
    // Each character is sent as its own key click, and a newline is sent as the Return key rather
    // than as text.
    for (const QChar c : keys) {
        if (c == QLatin1Char('\n'))
            QTest::keyClick(target, Qt::Key_Return);
        else
            QTest::keyClicks(target, QString(c));
    }
}

bool load(HtmlEditor& editor, const QString& html) {
    editor.loadHtml(html);
    return editor.waitUntilReady();
}

bool loadBody(HtmlEditor& editor, const QString& bodyHtml) {
    return load(editor, QStringLiteral("<html><head></head><body>%1</body></html>").arg(bodyHtml));
}

QString body(HtmlEditor& editor) { return editor.bodyHtml(); }

QMenu* openContextMenu(HtmlEditor& editor, const QString& text) {
    const QVariantList box =
        eval(editor, QStringLiteral("(function(){const f=%1;if(!f)return [];const r=document.createRange();"
                                    "r.setStart(f[0],f[1]);r.setEnd(f[0],f[1]+%2);const b=r.getBoundingClientRect();"
                                    "return [b.left,b.top,b.width,b.height];})()")
                         .arg(findNode(text))
                         .arg(text.size()))
            .toList();
    // An empty list from the script means the text was not found.
    if (box.size() != 4)
        return nullptr;
    // A popup that is still open is closed first, so the wait below can only find the new menu.
    if (QWidget* open = QApplication::activePopupWidget())
        open->close();
    // The middle of the box, for example left 10, top 20, width 40, height 10 gives (30, 25).
    const QPoint middle(int(box[0].toDouble() + box[2].toDouble() / 2), int(box[1].toDouble() + box[3].toDouble() / 2));
    QTest::mouseClick(editor.view()->focusProxy(), Qt::RightButton, {}, middle);
    QMenu* menu = nullptr;
    const bool shown = QTest::qWaitFor([&] {
        menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        return menu != nullptr;
    }, 10000);
    return shown ? menu : nullptr;
}

QString misspelledAt(HtmlEditor& editor, const QString& text) {
    QMenu* menu = openContextMenu(editor, text);
    if (!menu)
        return QStringLiteral("(no menu)");
    // The request is read before the menu is closed, because the menu deletes itself on closing.
    const QWebEngineContextMenuRequest* request = editor.view()->lastContextMenuRequest();
    const QString word = request ? request->misspelledWord() : QString();
    menu->close();
    return word;
}

bool waitForMisspelled(HtmlEditor& editor, const QString& word, bool misspelled) {
    // Each poll opens and closes a menu. It matches the word itself when misspelled is wanted, or
    // an empty string otherwise. '(no menu)' matches neither, so the poll keeps going.
    return QTest::qWaitFor([&] { return misspelledAt(editor, word) == (misspelled ? word : QString()); }, 20000);
}

// A fixed size, so the layout that carets and click positions rely on comes out the same on each
// run.
ShownEditor::ShownEditor() {
    editor.resize(640, 480);
    editor.show();
}

}  // namespace EditorProbe
