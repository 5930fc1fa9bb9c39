// The HTML editing surface on a real web view: commands by number against small documents, the
// state the page reports, the order of queued calls across loads, and what received HTML may
// never do (run script, navigate the editor).
#include "ui/OutsideLinks.h"
#include "EditorProbe.h"
#include "HtmlEditor.h"
#include "QtPrinters.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEngineView>
#include <gtest/gtest.h>

using namespace EditCmd;
using EditorProbe::eval;

namespace {

using Editor = EditorProbe::ShownEditor;

// One command applied to one selection.
struct CommandCase {
    const char* name;
    const char* html;       // the body
    const char* select;     // text to select; with a leading "|" the caret goes in front of it
    int command;            // an editing command, or a document command when `document` is set
    bool document;
    QVariant argument;
    const char* check;      // a script that must answer true afterwards
    int statusCommand;      // whose status is checked afterwards (0: none)
    int status;
};

const CommandCase commandCases[] = {
    {"bold", "<p>hello world</p>", "world", Bold, false, {}, "document.querySelector('b').textContent==='world'",
     Bold, Latched},
    {"italic", "<p>hello world</p>", "hello", Italic, false, {}, "document.querySelector('i').textContent==='hello'",
     Italic, Latched},
    {"underline", "<p>hello world</p>", "world", Underline, false, {},
     "document.querySelector('u').textContent==='world'", Underline, Latched},
    {"bold toggles off", "<p>hello <b>world</b></p>", "world", Bold, false, {}, "!document.querySelector('b')", Bold,
     Enabled},
    {"numbered list", "<p>one</p>", "one", OrderList, false, {}, "document.querySelector('ol li').textContent==='one'",
     OrderList, Latched},
    {"bulleted list", "<p>one</p>", "one", UnorderList, false, {}, "!!document.querySelector('ul li')", UnorderList,
     Latched},
    {"indent", "<p>one</p>", "one", Indent, false, {}, "!!document.querySelector('blockquote')", Outdent, Enabled},
    {"center", "<p>one</p>", "one", JustifyCenterDoc, true, {}, "document.querySelector('p').style.textAlign==='center'",
     0, 0},
    {"no alignment removes attribute and style", "<p align=right>one</p><p style='text-align: center'>two</p>",
     "one", JustifyNoneDoc, true, {},
     "!document.querySelectorAll('p')[0].hasAttribute('align') && document.querySelectorAll('p')[1].style.textAlign==='center'",
     0, 0},
    {"horizontal line", "<p>one</p>", "|one", HorizontalLine, true, {}, "!!document.querySelector('hr')", 0, 0},
    {"text colour", "<p>hello world</p>", "world", SetForeColor, false, QStringLiteral("#FF0000"),
     "getComputedStyle(document.querySelector('font,span')).color==='rgb(255, 0, 0)'", 0, 0},
    {"font size", "<p>hello world</p>", "world", SetFontSize, false, 4, "document.querySelector('font').size==='4'", 0,
     0},
    {"font name", "<p>hello world</p>", "world", SetFontName, false, QStringLiteral("Courier New"),
     "document.querySelector('font').face==='Courier New'", 0, 0},
    {"heading style", "<p>title</p>", "title", SetBlockFmt, false, QStringLiteral("Heading 2"),
     "document.querySelector('h2').textContent==='title' && !document.querySelector('p')", 0, 0},
    {"list style runs the list command", "<p>one</p>", "one", SetBlockFmt, false, QStringLiteral("Numbered List"),
     "!!document.querySelector('ol li')", 0, 0},
    {"remove format", "<p><b>bold</b> text</p>", "bold", RemoveFormat, false, {}, "!document.querySelector('b')", 0, 0},
    {"delete removes the character after the caret", "<p>abcd</p>", "|cd", Delete, false, {},
     "document.body.textContent==='abd'", 0, 0},
    {"hyperlink", "<p>see here</p>", "here", Hyperlink, false, QStringLiteral("https://example.org/"),
     "document.querySelector('a').href==='https://example.org/' && document.querySelector('a').textContent==='here'",
     0, 0},
    {"non-breaking space", "<p>ab</p>", "|b", NonBreak, true, {}, "document.body.textContent==='a\\u00a0b'", 0, 0},
};

}  // namespace

TEST(HtmlEditor, CommandsOnSelectionChangeTheDocumentAndItsState) {
    Editor e;
    for (const CommandCase& c : commandCases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(EditorProbe::load(e.editor, QStringLiteral("<html><body>%1</body></html>").arg(QLatin1String(c.html))));
        QString target = QString::fromUtf8(c.select);
        if (target.startsWith(QLatin1Char('|')))
            ASSERT_TRUE(EditorProbe::caretIn(e.editor, target.mid(1), 0));
        else
            ASSERT_TRUE(EditorProbe::select(e.editor, target));
        if (c.document)
            e.editor.execDocumentCommand(c.command, c.argument);
        else
            e.editor.execCommand(c.command, c.argument);
        EXPECT_TRUE(eval(e.editor, QString::fromUtf8(c.check)).toBool()) << e.editor.bodyHtml().toStdString();
        if (c.statusCommand) {
            e.editor.refreshState();
            EXPECT_EQ(e.editor.queryStatus(c.statusCommand), c.status);
        }
    }
}

TEST(HtmlEditor, ValuesAndStatesFollowTheSelection) {
    Editor e;
    ASSERT_TRUE(EditorProbe::load(
        e.editor, QStringLiteral("<html><body><p>plain <b>strong</b> <font size=4 color='#00ff00' face='\"DejaVu Serif\", serif'>"
                                 "sized</font> <font size=2>small</font></p><h3>head</h3>"
                                 "<p align=center>middle</p><ul><li><ol><li>inner</li></ol></li></ul></body></html>")));

    // The caret inside a bold word: bold is latched, and the page says so without being asked.
    QSignalSpy changed(&e.editor, &HtmlEditor::displayChanged);
    ASSERT_TRUE(EditorProbe::caretIn(e.editor, QStringLiteral("strong"), 2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return e.editor.queryStatus(Bold) == Latched; }, 20000));
    EXPECT_GE(changed.count(), 1);
    ASSERT_TRUE(EditorProbe::caretIn(e.editor, QStringLiteral("plain"), 2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return e.editor.queryStatus(Bold) == Enabled; }, 20000));

    // Mixed bold is neither on nor off, so the button is not available there.
    ASSERT_TRUE(EditorProbe::eval(e.editor, QStringLiteral(
        "(function(){const p=document.querySelector('p');const r=document.createRange();r.setStart(p.firstChild,0);"
        "r.setEnd(p.childNodes[1].firstChild,3);getSelection().removeAllRanges();getSelection().addRange(r);return true;})()"))
                    .toBool());
    e.editor.refreshState();
    EXPECT_EQ(e.editor.queryStatus(Bold), Ninched);

    struct ValueCase {
        const char* at;
        int command;
        QVariant value;
    };
    const ValueCase values[] = {
        {"sized", GetFontSize, 4},
        {"sized", GetForeColor, QStringLiteral("#00FF00")},
        {"sized", GetFontName, QStringLiteral("DejaVu Serif")},
        {"plain", GetBackColor, QString()},
        {"head", GetBlockFmt, QStringLiteral("Heading 3")},
        {"plain", GetBlockFmt, QStringLiteral("Normal")},
        {"inner", GetBlockFmt, QString()},
    };
    for (const ValueCase& v : values) {
        SCOPED_TRACE(std::string(v.at) + " " + std::to_string(v.command));
        ASSERT_TRUE(EditorProbe::caretIn(e.editor, QString::fromUtf8(v.at), 1));
        e.editor.refreshState();
        EXPECT_EQ(e.editor.commandValue(v.command), v.value);
    }

    // A selection over two sizes has no size.
    ASSERT_TRUE(EditorProbe::eval(e.editor, QStringLiteral(
        "(function(){const f=document.querySelectorAll('font');const r=document.createRange();r.setStart(f[0].firstChild,1);"
        "r.setEnd(f[1].firstChild,2);getSelection().removeAllRanges();getSelection().addRange(r);return true;})()"))
                    .toBool());
    e.editor.refreshState();
    EXPECT_FALSE(e.editor.commandValue(GetFontSize).isValid());

    // Alignment comes from the paragraph's attribute; the list inside a list has both states.
    ASSERT_TRUE(EditorProbe::caretIn(e.editor, QStringLiteral("middle"), 1));
    e.editor.refreshState();
    EXPECT_EQ(e.editor.alignment(), 2);
    EXPECT_EQ(e.editor.queryDocumentStatus(JustifyCenterDoc), Latched);
    EXPECT_EQ(e.editor.queryDocumentStatus(JustifyLeftDoc), Enabled);
    ASSERT_TRUE(EditorProbe::caretIn(e.editor, QStringLiteral("plain"), 1));
    e.editor.refreshState();
    EXPECT_EQ(e.editor.alignment(), 0);
    ASSERT_TRUE(EditorProbe::caretIn(e.editor, QStringLiteral("inner"), 1));
    e.editor.refreshState();
    EXPECT_EQ(e.editor.queryStatus(OrderList), Latched);
    EXPECT_EQ(e.editor.queryStatus(UnorderList), Latched);

    // Undo takes back the last command.
    ASSERT_TRUE(EditorProbe::select(e.editor, QStringLiteral("plain")));
    e.editor.execCommand(Italic);
    EXPECT_TRUE(eval(e.editor, QStringLiteral("!!document.querySelector('i')")).toBool());
    e.editor.refreshState();
    EXPECT_EQ(e.editor.queryStatus(Undo), Enabled);
    e.editor.execCommand(Undo);
    EXPECT_TRUE(eval(e.editor, QStringLiteral("!document.querySelector('i')")).toBool());
}

TEST(HtmlEditor, CallsWaitForTheDocumentAndStayInOrderAcrossLoads) {
    Editor e;
    // Nothing is available before a document is ready.
    EXPECT_EQ(e.editor.queryStatus(Bold), NotSupported);
    EXPECT_EQ(e.editor.queryDocumentStatus(HorizontalLine), NotSupported);

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("doc #1.html"));  // "#" must not cut the path
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<html><head><title>T</title></head><body><p>body</p></body></html>");
    f.close();

    // A document replaced before it is ready takes its queued calls with it; the calls made after
    // the second load run on the second document, in the order they were made.
    e.editor.loadHtml(QStringLiteral("<html><body><p>first</p></body></html>"));
    e.editor.insertHtml(QStringLiteral("<i>lost</i>"));
    e.editor.loadFile(file);
    e.editor.caretToStart();
    e.editor.insertHtml(QStringLiteral("<b>one</b>"));
    e.editor.caretToEnd();
    e.editor.insertHtml(QStringLiteral("<u>two</u>"));
    e.editor.caretToStart();
    e.editor.insertHtml(QStringLiteral("<s>zero</s>"));
    const QString text = e.editor.bodyText();
    EXPECT_EQ(text.simplified(), QStringLiteral("zeroonebodytwo"));
    EXPECT_FALSE(e.editor.bodyHtml().contains(QStringLiteral("lost")));
    EXPECT_EQ(e.editor.title(), QStringLiteral("T"));

    // A file that cannot be loaded fails the reads instead of hanging them.
    e.editor.loadFile(dir.filePath(QStringLiteral("missing.html")));
    EXPECT_THROW(e.editor.bodyHtml(), HtmlEditError);
}

TEST(HtmlEditor, TheDocumentAsTextAndTheDirtyFlag) {
    Editor e;
    ASSERT_TRUE(EditorProbe::load(
        e.editor, QStringLiteral("<!DOCTYPE html><html><head><style>p{color:red}</style></head>"
                                 "<body bgcolor=white><p>Grüße — Ωμέγα 日本</p></body></html>")));
    EXPECT_FALSE(e.editor.isDirty());
    const QString html = e.editor.documentHtml();
    EXPECT_TRUE(html.startsWith(QStringLiteral("<!DOCTYPE html>"))) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("Grüße — Ωμέγα 日本")));
    EXPECT_EQ(e.editor.bodyText().trimmed(), QStringLiteral("Grüße — Ωμέγα 日本"));  // no style text

    // Our own start-up edits count once the caller clears the flag after them.
    e.editor.caretToStart();
    e.editor.insertHtml(QStringLiteral("<p>signature</p>"));
    e.editor.clearDirty();
    EXPECT_FALSE(e.editor.isDirty());

    // Body attributes: written, read, removed (never left as an empty attribute); a change counts.
    e.editor.setBodyAttribute(QStringLiteral("bgcolor"), QString());
    EXPECT_EQ(e.editor.bodyAttribute(QStringLiteral("bgcolor")), QString());
    EXPECT_FALSE(e.editor.documentHtml().contains(QStringLiteral("bgcolor")));
    EXPECT_TRUE(e.editor.isDirty());
    e.editor.clearDirty();
    e.editor.setTitle(QStringLiteral("New title"));
    EXPECT_EQ(e.editor.title(), QStringLiteral("New title"));
    EXPECT_TRUE(e.editor.isDirty());

    // A style sheet's text is never read as markup.
    e.editor.addStyleSheet(QStringLiteral("body{color:blue}</style><script>x</script>"));
    EXPECT_FALSE(eval(e.editor, QStringLiteral("!!document.querySelector('script')")).toBool());

    // Typing marks the document changed; Enter gives a line break in a paragraph and a new item in
    // a list.
    e.editor.setUseBrOnCarriageReturn(true);
    ASSERT_TRUE(EditorProbe::load(e.editor, QStringLiteral("<html><body><p>ab</p><ul><li>x</li></ul></body></html>")));
    EXPECT_FALSE(e.editor.isDirty());
    e.editor.view()->setFocus();
    ASSERT_TRUE(EditorProbe::caretIn(e.editor, QStringLiteral("ab"), 1));
    EditorProbe::type(e.editor, QStringLiteral("\n"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return e.editor.bodyHtml().contains(QStringLiteral("<br>")); }, 20000))
        << e.editor.bodyHtml().toStdString();
    EXPECT_EQ(eval(e.editor, QStringLiteral("document.querySelectorAll('p').length")).toInt(), 1);
    EXPECT_TRUE(e.editor.isDirty());
    ASSERT_TRUE(EditorProbe::caretIn(e.editor, QStringLiteral("x"), 1));
    EditorProbe::type(e.editor, QStringLiteral("\ny"));
    // Every key typed has landed before the caret moves, or a late one would follow it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return eval(e.editor, QStringLiteral("[...document.querySelectorAll('li')].map(li => li.textContent).join()")).toString() == "x,y"; },
                                20000))
        << e.editor.bodyHtml().toStdString();

    // Keys typed with the caret put at the very start or end of the body land in the text.
    e.editor.caretToStart();
    EditorProbe::eval(e.editor, QStringLiteral("true"));
    EditorProbe::type(e.editor, QStringLiteral("S"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return e.editor.bodyText().trimmed().startsWith('S'); }, 20000))
        << e.editor.bodyHtml().toStdString();
    e.editor.caretToEnd();
    EditorProbe::eval(e.editor, QStringLiteral("true"));
    EditorProbe::type(e.editor, QStringLiteral("E"));
    ASSERT_TRUE(QTest::qWaitFor([&] { const QString t = e.editor.bodyText().trimmed(); return t.startsWith('S') && t.endsWith('E'); }, 20000))
        << e.editor.bodyHtml().toStdString();
}

TEST(HtmlEditor, ReceivedHtmlNeverRunsScriptOrNavigates) {
    Editor e;
    QList<QUrl> opened;
    OutsideLinks::setOpener([&](const QUrl& url) { opened << url; });

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("mail.html"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<html><head><title>mail</title><meta http-equiv=refresh content='0; url=https://example.org/'>"
            "<script>document.title='script ran'</script></head>"
            "<body onload=\"document.title='onload ran'\"><p id=p>text</p>"
            "<img src=x onerror=\"document.title='onerror ran'\">"
            "<a id=ftp href='ftp://example.org/file'>ftp</a> "
            "<a id=link href='https://example.org/page'>link</a> <a id=local href='file:///etc/passwd'>local</a></body></html>");
    f.close();

    e.editor.setBrowseMode(true);
    e.editor.loadFile(file);
    ASSERT_TRUE(e.editor.waitUntilReady());
    {
        // The same file in a plain browser, which runs the handlers and follows the refresh: once
        // it has, the editor's page, loaded first, would have done so too.
        QWebEngineView control;
        QSignalSpy started(&control, &QWebEngineView::loadStarted);
        control.resize(400, 300);
        control.show();
        control.load(QUrl::fromLocalFile(file));
        ASSERT_TRUE(QTest::qWaitFor([&] { return started.count() >= 2; }, 30000)) << control.title().toStdString();
    }
    EXPECT_EQ(e.editor.title(), QStringLiteral("mail"));
    EXPECT_EQ(e.editor.view()->url(), QUrl::fromLocalFile(file));
    EXPECT_EQ(eval(e.editor, QStringLiteral("document.designMode")).toString(), QStringLiteral("off"));

    // In browse mode a clicked web link goes to the desktop's browser, and the editor stays; an ftp
    // link clicked before it is no web or mail address and goes nowhere.
    const QVariantList ftp = eval(e.editor, QStringLiteral("(function(){const r=document.getElementById('ftp')"
                                                           ".getBoundingClientRect();return [r.x+3,r.y+3];})()"))
                                 .toList();
    QTest::mouseClick(e.editor.view()->focusProxy(), Qt::LeftButton, {}, QPoint(ftp[0].toInt(), ftp[1].toInt()));
    const QVariantList xy = eval(e.editor, QStringLiteral("(function(){const r=document.getElementById('link')"
                                                          ".getBoundingClientRect();return [r.x+3,r.y+3];})()"))
                                .toList();
    QTest::mouseClick(e.editor.view()->focusProxy(), Qt::LeftButton, {}, QPoint(xy[0].toInt(), xy[1].toInt()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened.contains(QUrl(QStringLiteral("https://example.org/page"))); }, 20000));
    EXPECT_EQ(opened, QList<QUrl>({QUrl(QStringLiteral("https://example.org/page"))}));
    EXPECT_EQ(e.editor.view()->url(), QUrl::fromLocalFile(file));
    EXPECT_EQ(e.editor.title(), QStringLiteral("mail"));

    // A local file link is neither opened nor followed.
    const QVariantList local = eval(e.editor, QStringLiteral("(function(){const r=document.getElementById('local')"
                                                             ".getBoundingClientRect();return [r.x+3,r.y+3];})()"))
                                   .toList();
    QTest::mouseClick(e.editor.view()->focusProxy(), Qt::LeftButton, {}, QPoint(local[0].toInt(), local[1].toInt()));
    // A click on the web link after it is handled after it: only the web link is opened.
    QTest::mouseClick(e.editor.view()->focusProxy(), Qt::LeftButton, {}, QPoint(xy[0].toInt(), xy[1].toInt()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened.size() >= 2; }, 20000));
    EXPECT_EQ(opened, QList<QUrl>({QUrl(QStringLiteral("https://example.org/page")), QUrl(QStringLiteral("https://example.org/page"))}));
    EXPECT_EQ(e.editor.view()->url(), QUrl::fromLocalFile(file));

    // Browse mode holds for the next document too, and switching it off makes the body editable.
    EXPECT_EQ(e.editor.queryStatus(Bold), Disabled);
    e.editor.setBrowseMode(false);
    e.editor.refreshState();
    EXPECT_EQ(eval(e.editor, QStringLiteral("document.designMode")).toString(), QStringLiteral("on"));
    ASSERT_TRUE(EditorProbe::select(e.editor, QStringLiteral("text")));
    e.editor.refreshState();
    EXPECT_EQ(e.editor.queryStatus(Bold), Enabled);
    OutsideLinks::setOpener(nullptr);
}
