#include "EditorProbe.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

namespace EditorProbe {

namespace {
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
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    if (!done)
        loop.exec();
    return result;
}

bool select(HtmlEditor& editor, const QString& text) {
    return eval(editor, QStringLiteral("(function(){const f=%1;if(!f)return false;const r=document.createRange();"
                                       "r.setStart(f[0],f[1]);r.setEnd(f[0],f[1]+%2);const s=getSelection();"
                                       "s.removeAllRanges();s.addRange(r);return true;})()")
                            .arg(findNode(text))
                            .arg(text.size()))
        .toBool();
}

bool caretIn(HtmlEditor& editor, const QString& text, int offset) {
    return eval(editor, QStringLiteral("(function(){const f=%1;if(!f)return false;"
                                       "getSelection().collapse(f[0],f[1]+%2);return true;})()")
                            .arg(findNode(text))
                            .arg(offset))
        .toBool();
}

void type(HtmlEditor& editor, const QString& keys) {
    QWidget* target = editor.view()->focusProxy();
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

ShownEditor::ShownEditor() {
    editor.resize(640, 480);
    editor.show();
}

}  // namespace EditorProbe
