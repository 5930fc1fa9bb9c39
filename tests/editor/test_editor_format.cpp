// The formatting commands of the editor window on a real editing surface: each command through
// its button or menu item, with the HTML it leaves and the state the buttons and menus show
// afterwards; the state following the caret; the dialogs (colours, fonts, links, pictures, page
// properties, source); text size; printing and its preview.
#include "EditorFixture.h"
#include "HTMLSourceForm.h"
#include "ModalDialogs.h"
#include "PagePropForm.h"
#include "QtPrinters.h"
#include "uEditorFormatting.h"
#include "uHyperlinkDialog.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFontDialog>
#include <QImage>
#include <QMenu>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>
#include <QWebEngineView>
#include <functional>
#include <gtest/gtest.h>

namespace {

using EditorProbe::body;

// Whether `url` names a file of the window's work directory that holds the bytes of `original`.
bool IsCopyInWorkDirectory(const TEditorForm& w, const QString& url, const QString& original) {
    // A URL that is not a local file gives an empty path here, and the isLocalFile test below then
    // rejects it.
    const QString path = QUrl(url).toLocalFile();
    QFile copy(path), source(original);
    // All four checks must hold: the address is a local file, its folder is the window's
    // WorkDirectory, both files open, and their bytes are equal. The files are read only when the
    // first two pass, and a file that cannot be opened makes the answer false.
    return QUrl(url).isLocalFile() && QFileInfo(path).absoluteDir() == QDir(w.WorkDirectory) &&
           copy.open(QIODevice::ReadOnly) && source.open(QIODevice::ReadOnly) && copy.readAll() == source.readAll();
}

// A new message's window, its account without a signature, so the body is what a test loads.
struct Surface {
    // The window opens with "/nm", so it starts as a new mail. The constructor throws when the
    // window has no TEditorFormatting child, so a missing one fails the test here rather than as a
    // null pointer in a later step.
    Surface() {
        f.AddAccount(QStringLiteral("Work"), true);
        w = f.Open({QStringLiteral("/nm")});
        formatting = w->findChild<TEditorFormatting*>();
        if (!formatting)
            throw std::runtime_error("the window has no formatting commands");
    }
    // Editor() is dereferenced without a check.
    HtmlEditor& e() { return *w->Editor(); }
    // From text; `base` makes it a local document, which may show local pictures.
    bool load(const char* html, const QUrl& base = {}) {
        e().loadHtml(QString::fromUtf8(html), base);
        // The state is refreshed only when the surface reports ready, and a false return lets the
        // caller stop with ASSERT_TRUE.
        const bool ok = e().waitUntilReady();
        if (ok)
            settle();
        return ok;
    }
    // The page's state after everything so far, in the buttons and menus.
    void settle() { e().refreshState(); }
    // The state is refreshed even when the text is not found, so the buttons still match the page;
    // the return value says whether the selection was made.
    bool select(const char* text) {
        const bool ok = EditorProbe::select(e(), QString::fromUtf8(text));
        settle();
        return ok;
    }
    // From the start of the text node holding `first` to the end of the one holding `last`.
    bool selectSpan(const char* first, const char* last) {
        // The script walks the body's text nodes in document order. The start is the first node
        // holding first, and the end is the first node from there on holding last, possibly the
        // same node; the range runs from where first begins to where last ends. With "plain" and
        // "bold" on "<p>plain <b>bold</b>" it spans the node "plain " from offset 0 to the node
        // "bold" at offset 4. If either text is missing, the selection is left alone and false
        // comes back.
        const bool ok = EditorProbe::eval(e(), QStringLiteral(
            "(function(a,b){const w=document.createTreeWalker(document.body,NodeFilter.SHOW_TEXT);let s=null,t=null;"
            "for(let n=w.nextNode();n;n=w.nextNode()){if(!s&&n.data.includes(a))s=n;if(s&&n.data.includes(b)){t=n;break;}}"
            "if(!s||!t)return false;const r=document.createRange();r.setStart(s,s.data.indexOf(a));"
            "r.setEnd(t,t.data.indexOf(b)+b.length);getSelection().removeAllRanges();getSelection().addRange(r);return true;})"
            "('%1','%2')").arg(QLatin1String(first), QLatin1String(last))).toBool();
        settle();
        return ok;
    }
    // The state is refreshed before the click as well as after, so the button is enabled or
    // disabled as the page now is; QAbstractButton::click does nothing on a disabled button.
    void click(const char* button) {
        settle();
        Child<QToolButton>(*w, button)->click();
        settle();
    }
    // Same order as click: refresh, trigger the menu action, refresh.
    void trigger(const char* item) {
        settle();
        Child<QAction>(*w, item)->trigger();
        settle();
    }
    // down and enabled read a tool button, while checked and itemEnabled read a menu action; each
    // is found by its object name.
    bool down(const char* button) { return Child<QToolButton>(*w, button)->isChecked(); }
    bool enabled(const char* button) { return Child<QToolButton>(*w, button)->isEnabled(); }
    bool checked(const char* item) { return Child<QAction>(*w, item)->isChecked(); }
    bool itemEnabled(const char* item) { return Child<QAction>(*w, item)->isEnabled(); }
    QComboBox* combo(const char* name) { return Child<QComboBox>(*w, name); }
    // findText matches the whole text exactly. ASSERT_GE in this void helper returns only from
    // choose, so the calling case goes on. setCurrentIndex alone does not emit activated, which Qt
    // sends only for a user's choice, so the signal is emitted by hand to reach the window's
    // handler.
    void choose(const char* name, const QString& text) {
        QComboBox* box = combo(name);
        const int index = box->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        box->setCurrentIndex(index);
        emit box->activated(index);
        settle();
    }
    // Each item's whole text is compared, so a name carrying an "&" mark differs from one without
    // it; nullptr comes back when no item of the Style menu has the name.
    QAction* styleItem(const QString& name) {
        for (QAction* a : Child<QMenu>(*w, "MenuItemStyle")->actions())
            if (a->text() == name)
                return a;
        return nullptr;
    }

    EditorFixture f;
    std::unique_ptr<TEditorForm> w;
    TEditorFormatting* formatting = nullptr;
};

// A control of a dialog by its name.
template <typename T>
T* Part(QWidget* dialog, const char* name) {
    // Throws rather than returning null, so a renamed control fails the test with its name.
    T* child = dialog->findChild<T*>(QString::fromLatin1(name));
    if (!child)
        throw std::runtime_error(std::string("no control ") + name);
    return child;
}
QFrame* Panel(TFormPageProperties* d, const char* name) { return Part<QFrame>(d, name); }
QLineEdit* Title(TFormPageProperties* d) { return Part<QLineEdit>(d, "EditTile"); }

// Writes a 2 by 2 green PNG at path and returns path; the width of 2 is what the picture test
// waits to see.
QString tinyPicture(const QString& path) {
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(Qt::green);
    image.save(path, "PNG");
    return path;
}

}  // namespace

// All cases share one window. Each case loads its own HTML, places the selection or caret, acts,
// then compares the body and the state.
TEST(EditorFormat, EachCommandChangesTheSelectionAndTheStateFollows) {
    Surface s;
    const char* const plain = "<p>one two three</p>";
    struct Case {
        const char* name;
        const char* html;
        const char* select;  // text to select; "" leaves the caret after "o" of "one"
        std::function<void(Surface&)> act;
        const char* expected;  // the body afterwards
        std::function<bool(Surface&)> state;
    };
    // A null expected leaves the body to the state check, for results whose exact markup is not
    // fixed; a null state skips that check. Choosing size 14 in the combo becomes font size 4.
    const Case cases[] = {
        {"bold", plain, "two", [](Surface& t) { t.click("ToolButtonBold"); }, "<p>one <b>two</b> three</p>",
         [](Surface& t) { return t.down("ToolButtonBold") && t.enabled("ToolButtonBold"); }},
        {"italic", plain, "two", [](Surface& t) { t.click("ToolButtonItalic"); }, "<p>one <i>two</i> three</p>",
         [](Surface& t) { return t.down("ToolButtonItalic") && !t.down("ToolButtonBold"); }},
        {"underline", plain, "two", [](Surface& t) { t.click("ToolButtonUnderline"); }, "<p>one <u>two</u> three</p>",
         [](Surface& t) { return t.down("ToolButtonUnderline"); }},
        {"numbered list", plain, "two", [](Surface& t) { t.click("ToolButtonNumbering"); },
         "<p><ol><li>one two three</li></ol></p>",  // where the page puts a list made from a paragraph
         [](Surface& t) {
             // A numbered list checks its button and its menu item and unchecks "none", so the
             // list items act as one group.
             return t.down("ToolButtonNumbering") && t.checked("MenuItemNumber") && !t.checked("MenuItemBulletsNone");
         }},
        {"bulleted list from the menu", plain, "two", [](Surface& t) { t.trigger("MenuItemBullets"); },
         "<p><ul><li>one two three</li></ul></p>",
         [](Surface& t) { return t.down("ToolButtonBullets") && t.checked("MenuItemBullets"); }},
        {"bullets none in a numbered list inside a bulleted one",
         "<ul><li><ol><li>inner two</li></ol></li></ul><p>after</p>", "two",
         [](Surface& t) {
             // ADD_FAILURE records a wrong starting state without stopping the case, so the
             // command is still tried.
             if (!t.checked("MenuItemNumber"))
                 ADD_FAILURE() << "the numbered list should show before";
             t.trigger("MenuItemBulletsNone");
         },
         nullptr,
         [](Surface& t) {
             // The text is in no list any more.
             const bool inList = EditorProbe::eval(t.e(), QStringLiteral(
                 "(function(){const w=document.createTreeWalker(document.body,NodeFilter.SHOW_TEXT);"
                 "for(let n=w.nextNode();n;n=w.nextNode())if(n.data.includes('inner two'))"
                 "return !!n.parentElement.closest('li,ol,ul');return true;})()")).toBool();
             // The script returns true when "inner two" is not found, so a lost text counts as
             // still in a list. After "none", neither the inner nor the outer list holds the text,
             // and neither list button is down.
             return !inList && t.checked("MenuItemBulletsNone") && !t.down("ToolButtonBullets") &&
                    !t.down("ToolButtonNumbering");
         }},
        {"center", plain, "two", [](Surface& t) { t.click("ToolButtonCenter"); },
         nullptr,
         [](Surface& t) {
             // Only the start of the style is fixed, so more declarations may follow. Centre shows
             // on the button and the menu item, and left no longer shows.
             return body(t.e()).startsWith(QLatin1String("<p style=\"text-align: center;")) && t.down("ToolButtonCenter") && t.checked("MenuItemCenter") && !t.down("ToolButtonLeft"); }},
        {"alignment none removes attribute and style", "<p align=\"right\" style=\"text-align: right;\">one two three</p>",
         "two",
         [](Surface& t) {
             // The paragraph carries right alignment twice, as align and as text-align; after
             // "none" the body must equal plain, so both are removed.
             if (!t.down("ToolButtonRight"))
                 ADD_FAILURE() << "right alignment should show before";
             t.trigger("MenuItemNone");
         },
         plain, [](Surface& t) { return t.checked("MenuItemNone") && !t.down("ToolButtonRight"); }},
        {"increase indent", plain, "two", [](Surface& t) { t.trigger("MenuItemIncreaseIndent"); }, nullptr,
         [](Surface& t) {
             // Indenting wraps the paragraph in a blockquote, and from then on the decrease button
             // is usable.
             return body(t.e()).startsWith(QLatin1String("<blockquote")) && t.enabled("ToolButtonDecInd");
         }},
        {"horizontal line", plain, "", [](Surface& t) { t.click("ToolButtonInsertHorizontalLine"); }, nullptr,
         [](Surface& t) { return body(t.e()).contains(QLatin1String("<hr>")); }},
        {"style Heading 2", plain, "two",
         [](Surface& t) {
             QAction* heading = t.styleItem(QStringLiteral("Heading 2"));
             // ASSERT_TRUE in a lambda returns only from the lambda, so the case still reaches its
             // checks.
             ASSERT_TRUE(heading);
             heading->trigger();
             t.settle();
         },
         "<h2>one two three</h2>",
         [](Surface& t) {
             // Choosing Heading 2 unchecks Normal, so the Style menu shows one style at a time.
             return t.styleItem(QStringLiteral("Heading 2"))->isChecked() && !t.styleItem(QStringLiteral("Normal"))->isChecked();
         }},
        {"style with a hot-key mark", plain, "two",
         [](Surface& t) {
             QAction* item = t.styleItem(QStringLiteral("Formatted"));
             ASSERT_TRUE(item);
             // The item's text now carries an accelerator mark, and triggering it must still apply
             // the Formatted style, which gives pre.
             item->setText(QStringLiteral("&Formatted"));
             item->trigger();
             t.settle();
         },
         "<pre>one two three</pre>", [](Surface& t) { return t.styleItem(QStringLiteral("Formatted"))->isChecked(); }},
        {"size 14", plain, "two", [](Surface& t) { t.choose("ComboBoxFontSize", QStringLiteral("14")); },
         "<p>one <font size=\"4\">two</font> three</p>",
         [](Surface& t) { return t.combo("ComboBoxFontSize")->currentText() == QLatin1String("14"); }},
        {"font name", plain, "two", [](Surface& t) { t.choose("ComboBoxFont", QStringLiteral("DejaVu Sans Mono")); },
         "<p>one <font face=\"DejaVu Sans Mono\">two</font> three</p>",
         [](Surface& t) { return t.combo("ComboBoxFont")->currentText() == QLatin1String("DejaVu Sans Mono"); }},
        {"text colour", plain, "two",
         [](Surface& t) {
             // The answer is arranged before the click that opens the dialog; true accepts it with
             // pure red, written as color "#ff0000".
             AnswerNextModal<QColorDialog>(true, [](QColorDialog* d) { d->setCurrentColor(QColor(255, 0, 0)); });
             t.click("ToolButtonForecolor");
         },
         "<p>one <font color=\"#ff0000\">two</font> three</p>", [](Surface& t) { return t.enabled("ToolButtonForecolor"); }},
        {"background colour", plain, "two",
         [](Surface& t) {
             // The background colour goes into a span's style as rgb(), not into a font attribute.
             AnswerNextModal<QColorDialog>(true, [](QColorDialog* d) { d->setCurrentColor(QColor(0, 255, 0)); });
             t.click("ToolButtonBackcolor");
         },
         "<p>one <span style=\"background-color: rgb(0, 255, 0);\">two</span> three</p>", nullptr},
        {"colour dialog cancelled", plain, "two",
         [](Surface& t) {
             // A colour is set but the dialog is rejected, so the body stays as loaded.
             AnswerNextModal<QColorDialog>(false, [](QColorDialog* d) { d->setCurrentColor(QColor(255, 0, 0)); });
             t.click("ToolButtonForecolor");
         },
         plain, nullptr},
        {"clear deletes the character after the caret", plain, "",
         [](Surface& t) {
             // Offset 1 puts the caret after the "o" of "one"; Clear removes the next character,
             // the "n", leaving "oe".
             EditorProbe::caretIn(t.e(), QStringLiteral("one"), 1);
             t.trigger("MenuItemClear");
         },
         "<p>oe two three</p>", nullptr},
        {"hyperlink over a selection", plain, "two",
         [](Surface& t) {
             AnswerNextModal<THyperlinkDialog>(true, [](THyperlinkDialog* d) {
                 // With text selected, the dialog hides its text field and the selection becomes
                 // the link's text.
                 if (d->EditText->isVisible())
                     ADD_FAILURE() << "a selection needs no text of its own";
                 d->EditURL->setText(QStringLiteral("http://example.org/"));
             });
             t.click("ToolButtonInsertHyperlink");
         },
         "<p>one <a href=\"http://example.org/\">two</a> three</p>", nullptr},
        {"hyperlink at the caret, text and address escaped", plain, "",
         [](Surface& t) {
             // Offset 3 is the end of "one", so nothing is selected and the dialog asks for a
             // text. The address and the text are written escaped: & becomes &amp;, a quote
             // becomes &quot;, and < and > in the text become &lt; and &gt;. The "<script>"
             // therefore stays inside the href value, and the blank after the link is kept as
             // &nbsp;.
             EditorProbe::caretIn(t.e(), QStringLiteral("one"), 3);
             t.settle();
             AnswerNextModal<THyperlinkDialog>(true, [](THyperlinkDialog* d) {
                 d->EditURL->setText(QStringLiteral("http://e.org/?a=1&b=\"><script>"));
                 d->EditText->setText(QStringLiteral("x <y>"));
             });
             t.trigger("MenuItemInsertHyperlink");
         },
         "<p>one<a href=\"http://e.org/?a=1&amp;b=&quot;><script>\">x &lt;y&gt;</a>&nbsp;two three</p>", nullptr},
        {"font dialog", plain, "two",
         [](Surface& t) {
             // An 18 point bold DejaVu Sans becomes a font element with face and size 5 around a b
             // element.
             AnswerNextModal<QFontDialog>(true, [](QFontDialog* d) {
                 QFont font(QStringLiteral("DejaVu Sans"));
                 font.setPointSize(18);
                 font.setBold(true);
                 d->setCurrentFont(font);
             });
             t.trigger("MenuItemFont");
         },
         "<p>one <font face=\"DejaVu Sans\" size=\"5\"><b>two</b></font> three</p>",
         [](Surface& t) {
             // The caret then shows the bold button down and 18 in the size combo, the reverse of
             // size 5.
             return t.down("ToolButtonBold") && t.combo("ComboBoxFontSize")->currentText() == QLatin1String("18");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // ASSERT_TRUE in the test body ends the whole test, so no later case runs on a surface
        // that failed to load.
        ASSERT_TRUE(s.load(c.html));
        if (*c.select)
            ASSERT_TRUE(s.select(c.select));
        else
            EditorProbe::caretIn(s.e(), QStringLiteral("one"), 1);
        s.settle();
        c.act(s);
        if (c.expected) {
            // The body is compared as a whole string, so attribute order and entity forms matter.
            EXPECT_EQ(body(s.e()), QString::fromUtf8(c.expected));
        }
        if (c.state) {
            // The body is printed on failure to show what the command left.
            EXPECT_TRUE(c.state(s)) << body(s.e()).toStdString();
        }
    }
}

// One document serves all the checks, and each check depends on the caret or selection set just
// before it.
TEST(EditorFormat, ButtonsAndMenusFollowTheCaret) {
    Surface s;
    {
        // Before a document is loaded nothing can be used.
        TEditorForm idle(&s.f.dataModule);
        // A window built straight from the data module has loaded nothing, so every listed button
        // and menu item, the Style menu and both combo boxes must be disabled.
        for (const char* button : {"ToolButtonBold", "ToolButtonItalic", "ToolButtonUnderline", "ToolButtonNumbering",
                                   "ToolButtonBullets", "ToolButtonDecInd", "ToolButtonIncInd", "ToolButtonLeft",
                                   "ToolButtonCenter", "ToolButtonRight", "ToolButtonJustify",
                                   "ToolButtonInsertHorizontalLine", "ToolButtonInsertHyperlink", "ToolButtonInsertPicture",
                                   "ToolButtonBackcolor", "ToolButtonForecolor", "UndoJvSpeedButton", "RedoJvSpeedButton",
                                   "CutJvSpeedButton", "CopyJvSpeedButton", "PasteJvSpeedButton"})
            EXPECT_FALSE(Child<QToolButton>(idle, button)->isEnabled()) << button;
        for (const char* item : {"MenuItemUndo", "MenuItemEditRedo", "MenuItemCut", "MenuItemCopy", "MenuItemPaste",
                                 "MenuItemInsertPicture", "MenuItemInsertHorizontalLine", "MenuItemInsertHyperlink",
                                 "MenuItemFont", "MenuItemNone", "MenuItemLeft", "MenuItemCenter", "MenuItemRight",
                                 "MenuItemJustify", "MenuItemNumber", "MenuItemBullets", "MenuItemIncreaseIndent",
                                 "MenuItemDecreaseIndent", "MenuItemFormatPictureClear"})
            EXPECT_FALSE(Child<QAction>(idle, item)->isEnabled()) << item;
        EXPECT_FALSE(Child<QMenu>(idle, "MenuItemStyle")->isEnabled());
        EXPECT_FALSE(Child<QComboBox>(idle, "ComboBoxFont")->isEnabled());
        EXPECT_FALSE(Child<QComboBox>(idle, "ComboBoxFontSize")->isEnabled());
    }

    ASSERT_TRUE(s.load("<p>plain <b>bold</b> <font color=\"#ff0000\">red</font> <font color=\"#0000ff\">blue</font> "
                       "<font face=\"NoSuchFace\">odd</font> <font size=\"2\">small</font> <font size=\"5\">big</font></p>"));
    // Offset 2 lies inside "bold", so the caret is in the b element.
    EditorProbe::caretIn(s.e(), QStringLiteral("bold"), 2);
    s.settle();
    EXPECT_TRUE(s.down("ToolButtonBold"));
    EXPECT_TRUE(s.enabled("ToolButtonBold"));
    // With no alignment and no list, the "none" item of each group is checked and the Style menu
    // shows Normal.
    EXPECT_TRUE(s.checked("MenuItemNone"));
    EXPECT_TRUE(s.checked("MenuItemBulletsNone"));
    EXPECT_TRUE(s.styleItem(QStringLiteral("Normal"))->isChecked());
    EXPECT_FALSE(s.itemEnabled("MenuItemFormatPictureClear"));  // no background picture
    EditorProbe::caretIn(s.e(), QStringLiteral("plain"), 2);
    s.settle();
    // Moving the caret into "plain" releases the button.
    EXPECT_FALSE(s.down("ToolButtonBold"));

    // Bold over bold and plain text is mixed: the button cannot say what it would do.
    ASSERT_TRUE(s.selectSpan("plain", "bold"));
    EXPECT_FALSE(s.enabled("ToolButtonBold"));
    // Mixed colours still take a colour.
    ASSERT_TRUE(s.selectSpan("red", "blue"));
    // The colour buttons stay usable over mixed colours, unlike bold.
    EXPECT_TRUE(s.enabled("ToolButtonForecolor"));
    EXPECT_TRUE(s.enabled("ToolButtonBackcolor"));
    // A face the font list does not know selects nothing.
    EditorProbe::caretIn(s.e(), QStringLiteral("odd"), 1);
    s.settle();
    // -1 is QComboBox's index for no current item.
    EXPECT_EQ(s.combo("ComboBoxFont")->currentIndex(), -1);
    // One size shows; two sizes keep what was shown.
    EditorProbe::caretIn(s.e(), QStringLiteral("big"), 1);
    s.settle();
    // Font size 5 shows as 18 in the size combo.
    EXPECT_EQ(s.combo("ComboBoxFontSize")->currentText(), QStringLiteral("18"));
    ASSERT_TRUE(s.selectSpan("small", "big"));
    // The mixed selection keeps the 18 shown from the caret in "big", so the step before this one
    // is what sets it.
    EXPECT_EQ(s.combo("ComboBoxFontSize")->currentText(), QStringLiteral("18"));

    // Undo and redo follow the edits.
    ASSERT_TRUE(s.select("plain"));
    // An edit enables undo on both the button and the menu, and undoing it enables redo.
    s.click("ToolButtonItalic");
    EXPECT_TRUE(body(s.e()).contains(QLatin1String("<i>plain</i>")));
    EXPECT_TRUE(s.enabled("UndoJvSpeedButton"));
    EXPECT_TRUE(s.itemEnabled("MenuItemUndo"));
    s.click("UndoJvSpeedButton");
    EXPECT_FALSE(body(s.e()).contains(QLatin1String("<i>")));
    EXPECT_TRUE(s.itemEnabled("MenuItemEditRedo"));
    s.trigger("MenuItemEditRedo");
    EXPECT_TRUE(body(s.e()).contains(QLatin1String("<i>plain</i>")));

    // Cut, then paste at the end: the clipboard works from the buttons.
    QGuiApplication::clipboard()->clear();
    // The refresh after the clipboard is cleared is what disables paste.
    s.settle();
    EXPECT_FALSE(s.enabled("PasteJvSpeedButton"));
    ASSERT_TRUE(s.select("small"));
    EXPECT_TRUE(s.enabled("CutJvSpeedButton"));
    EXPECT_TRUE(s.enabled("CopyJvSpeedButton"));
    s.click("CutJvSpeedButton");
    EXPECT_FALSE(s.e().bodyText().contains(QLatin1String("small")));
    // Offset 3 is the end of "big", the last text, so the paste lands at the end of the body and
    // "small" follows "big" with no blank.
    EditorProbe::caretIn(s.e(), QStringLiteral("big"), 3);
    s.settle();
    EXPECT_TRUE(s.enabled("PasteJvSpeedButton"));
    s.trigger("MenuItemPaste");
    EXPECT_TRUE(s.e().bodyText().trimmed().endsWith(QLatin1String("bigsmall")));

    // Select All takes the whole body.
    s.trigger("MenuItemSelectAll");
    // "Range" is the DOM Selection type for a selection that is not collapsed.
    EXPECT_EQ(s.e().selectionType(), QStringLiteral("Range"));
    EXPECT_TRUE(s.e().selectionText().startsWith(QLatin1String("plain")));

    // The text sizes are one group: the chosen one is the only one checked.
    s.trigger("MenuItemLargest");
    // Largest is text size 4 and zoom 24/16 = 1.5; Smallest, below, gives 10/16 = 0.625.
    EXPECT_EQ(s.e().textSize(), 4);
    EXPECT_DOUBLE_EQ(s.e().view()->zoomFactor(), 24.0 / 16.0);
    EXPECT_TRUE(s.checked("MenuItemLargest"));
    // The size items form one group, so checking Largest unchecks Medium.
    EXPECT_FALSE(s.checked("MenuItemMedium"));
    s.trigger("MenuItemSmallest");
    EXPECT_DOUBLE_EQ(s.e().view()->zoomFactor(), 10.0 / 16.0);
    EXPECT_FALSE(s.checked("MenuItemLargest"));
    EXPECT_TRUE(s.checked("MenuItemSmallest"));
}

TEST(EditorFormat, PicturesAndBackgroundAreCarriedByTheMessage) {
    Surface s;
    // A name holding "#" and a blank: the address must be encoded to load at all.
    const QString dir = s.f.root.dir() + QStringLiteral("/pictures #1");
    // The folder name holds "#" and a blank, and both reach the picture's file path.
    ASSERT_TRUE(QDir().mkpath(dir));
    const QString picture = tinyPicture(dir + QStringLiteral("/dot #2.png"));
    const QString background = tinyPicture(dir + QStringLiteral("/paper.png"));
    // The base URL makes the page a local document, named "page.html" in the root folder.
    ASSERT_TRUE(s.load("<p>one two three</p>", QUrl::fromLocalFile(s.f.root.dir() + QStringLiteral("/page.html"))));
    // The caret at the end of "one" is where the picture goes.
    EditorProbe::caretIn(s.e(), QStringLiteral("one"), 3);
    s.settle();

    // The file that the next file dialog returns is arranged before the click that opens it.
    ChooseFileInNextDialog(picture);
    s.click("ToolButtonInsertPicture");
    // This is the src of the first image, or an empty string when the page has none.
    const QString src = EditorProbe::eval(s.e(), QStringLiteral("document.images[0] ? document.images[0].src : ''")).toString();
    // A copy in the work directory, the only folder whose files the document shows.
    EXPECT_TRUE(IsCopyInWorkDirectory(*s.w, src, picture)) << src.toStdString();
    // The picture loads: the address works.
    int width = 0;
    QElapsedTimer clock;
    clock.start();
    // naturalWidth stays 0 until the picture has loaded, so the loop polls for up to 10 seconds
    // and handles events between tries; 2 is the width of the picture written.
    while (width == 0 && clock.elapsed() < 10000) {
        width = EditorProbe::eval(s.e(), QStringLiteral("document.images[0].naturalWidth")).toInt();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    EXPECT_EQ(width, 2);

    // There is no background yet, so Clear is disabled; choosing one enables it.
    EXPECT_FALSE(s.itemEnabled("MenuItemFormatPictureClear"));
    ChooseFileInNextDialog(background);
    s.trigger("MenuItemChoose");
    // The background attribute also has to name a copy in the work directory.
    EXPECT_TRUE(IsCopyInWorkDirectory(*s.w, s.e().bodyAttribute(QStringLiteral("background")), background));
    EXPECT_TRUE(s.itemEnabled("MenuItemFormatPictureClear"));

    // Saved as a draft: both pictures travel inside the message, no local path is left.
    Child<QPlainTextEdit>(*s.w, "ToEdit")->setPlainText(QStringLiteral("ann@example.org"));
    Child<QLineEdit>(*s.w, "SubjectEdit")->setText(QStringLiteral("pictures"));
    // The stored mail is then read back by its subject.
    ASSERT_TRUE(s.w->SaveComposedMail(true));
    const QByteArray source =
        s.f.root.scalar(QStringLiteral("select Mail from Mail where Subject='pictures'")).toByteArray();
    // toLower makes the count independent of header case: one Content-ID for the inline picture
    // and one for the background.
    EXPECT_EQ(source.toLower().count("content-id:"), 2) << source.toStdString();
    // No file address and no part of the local folder name may be left in the source.
    EXPECT_FALSE(source.contains("file:"));
    EXPECT_FALSE(source.contains("pictures #1"));

    // Clear takes the attribute away, and the item follows.
    s.trigger("MenuItemFormatPictureClear");
    // The attribute is removed, not emptied.
    EXPECT_FALSE(EditorProbe::eval(s.e(), QStringLiteral("document.body.hasAttribute('background')")).toBool());
    EXPECT_FALSE(s.itemEnabled("MenuItemFormatPictureClear"));
}

TEST(EditorFormat, PagePropertiesBackgroundColourAndSource) {
    Surface s;
    // The body sets text, link and bgcolor but neither vlink nor alink. The paragraph holds an
    // escaped < and a character outside ASCII written as UTF-8 bytes.
    ASSERT_TRUE(s.load("<html><head><title>Old</title></head><body text=\"red\" link=\"#FFF\" bgcolor=\"#00f\">"
                       "<p>a&lt;b \xd0\x96</p></body></html>"));

    // Cancelled: neither title nor colours change, even with a colour changed in the dialog.
    AnswerNextModal<TFormPageProperties>(false, [](TFormPageProperties* d) {
        // The dialog opens with the document's values: "red" as 255,0,0, "#FFF" as white, and an
        // invalid colour for the absent vlink.
        EXPECT_EQ(Title(d)->text(), QStringLiteral("Old"));
        EXPECT_EQ(d->PanelColor(Panel(d, "PanelText")), QColor(255, 0, 0));
        EXPECT_EQ(d->PanelColor(Panel(d, "PanelLink")), QColor(255, 255, 255));
        EXPECT_FALSE(d->PanelColor(Panel(d, "PanelVisitedLink")).isValid());
        Title(d)->setText(QStringLiteral("New"));
        d->SetPanelColor(Panel(d, "PanelText"), QColor(0, 128, 0));
    });
    s.trigger("MenuItemPageProperties");
    // The dialog was rejected, so the title and the text colour are as loaded despite the edits
    // made in it.
    EXPECT_EQ(s.e().title(), QStringLiteral("Old"));
    EXPECT_EQ(s.e().bodyAttribute(QStringLiteral("text")), QStringLiteral("red"));

    // Accepted: the title, a colour picked through the dialog's own button, and "no colour"
    // removing the attribute rather than leaving it empty.
    AnswerNextModal<TFormPageProperties>(true, [](TFormPageProperties* d) {
        Title(d)->setText(QStringLiteral("New <title>"));
        // The colour dialog opened by ButtonVisitedLink gets its own answer, arranged inside the
        // page dialog's answer before the button is clicked.
        AnswerNextModal<QColorDialog>(true, [](QColorDialog* c) { c->setCurrentColor(QColor(0x12, 0x34, 0x56)); });
        Part<QPushButton>(d, "ButtonVisitedLink")->click();
        // An invalid QColor stands for no colour.
        d->SetPanelColor(Panel(d, "PanelLink"), QColor());
    });
    s.trigger("MenuItemPageProperties");
    EXPECT_EQ(s.e().title(), QStringLiteral("New <title>"));
    // The text colour was not touched in this dialog, yet it comes back as "#ff0000" because
    // accepting writes each colour back in lowercase hex.
    EXPECT_EQ(s.e().bodyAttribute(QStringLiteral("text")), QStringLiteral("#ff0000"));
    EXPECT_EQ(s.e().bodyAttribute(QStringLiteral("vlink")), QStringLiteral("#123456"));
    // The link colour set to no colour loses its attribute, and alink, never set, stays absent.
    EXPECT_FALSE(EditorProbe::eval(s.e(), QStringLiteral("document.body.hasAttribute('link')")).toBool());
    EXPECT_FALSE(EditorProbe::eval(s.e(), QStringLiteral("document.body.hasAttribute('alink')")).toBool());

    // The background colour starts from the document's own.
    AnswerNextModal<QColorDialog>(true, [](QColorDialog* c) {
        // bgcolor "#00f" gives pure blue as the starting colour.
        EXPECT_EQ(c->currentColor(), QColor(0, 0, 255));
        c->setCurrentColor(QColor(0xfe, 0xdc, 0xba));
    });
    s.trigger("MenuItemColor");
    EXPECT_EQ(s.e().bodyAttribute(QStringLiteral("bgcolor")), QStringLiteral("#fedcba"));

    // The source shows the document as it is, read-only, and changes nothing.
    s.e().clearDirty();
    // documentHtml is taken after clearDirty, so the dirty flag is false when the source check
    // begins.
    const QString html = s.e().documentHtml();
    QString shown;
    bool readOnly = false;
    AnswerNextModal<TFormSource>(false, [&](TFormSource* d) {
        shown = Part<QPlainTextEdit>(d, "Memo1")->toPlainText();
        readOnly = Part<QPlainTextEdit>(d, "Memo1")->isReadOnly();
        // The text is changed in the dialog before it is rejected, and neither the document nor
        // its dirty flag may change.
        Part<QPlainTextEdit>(d, "Memo1")->setPlainText(QStringLiteral("<p>tampered</p>"));
    });
    s.trigger("MenuItemSource");
    EXPECT_EQ(shown, html);
    // The escaped < stays escaped in the source, and the new title is escaped inside the title
    // element.
    EXPECT_TRUE(shown.contains(QStringLiteral("a&lt;b \u0416")));
    EXPECT_TRUE(shown.contains(QStringLiteral("<title>New &lt;title&gt;</title>")));
    EXPECT_TRUE(readOnly);
    EXPECT_EQ(s.e().documentHtml(), html);
    EXPECT_FALSE(s.e().isDirty());
}

TEST(EditorFormat, PrintAndPreviewUseOnePrinter) {
    Surface s;
    // The second paragraph starts a new page, so two pages are expected.
    ASSERT_TRUE(s.load("<p>page one</p><p style=\"page-break-before: always\">page two</p>"));

    // The preview gets real pages from the page.
    int pages = 0;
    QTimer poll;
    QElapsedTimer clock;
    clock.start();
    // The timer fires while the preview dialog runs its modal loop. It reads the page count and
    // rejects the dialog once pages appear or after 60 seconds, which lets the trigger below
    // return.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* preview = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
        // On early ticks the preview may not be showing yet, so the tick just waits for the next
        // one.
        if (!preview)
            return;
        auto* widget = preview->findChild<QPrintPreviewWidget*>();
        if (widget && widget->pageCount() > 0)
            pages = widget->pageCount();
        if (pages > 0 || clock.elapsed() > 60000)
            preview->reject();
    });
    poll.start(20);
    s.trigger("MenuItemPrintPrewiev");
    poll.stop();
    EXPECT_EQ(pages, 2);
    // No printing is left in progress once the preview closes.
    EXPECT_FALSE(s.formatting->IsPrinting());

    // Print goes through the print dialog into the same printer, here a PDF file.
    const QString pdf = s.f.root.dir() + QStringLiteral("/printed.pdf");
    // This is the same printer the preview used, set to write a PDF file before printing.
    QPrinter* printer = s.formatting->Printer();
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(pdf);
    AnswerNextModal<QPrintDialog>(true);
    s.trigger("MenuItemPrint");
    QElapsedTimer wait;
    wait.start();
    // Printing can still run after the trigger returns, so the loop handles events until
    // IsPrinting clears or 60 seconds pass.
    while (s.formatting->IsPrinting() && wait.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_FALSE(s.formatting->IsPrinting());
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // A PDF file begins with "%PDF", and a size above 500 bytes rules out an empty output.
    EXPECT_TRUE(file.read(5).startsWith("%PDF"));
    EXPECT_GT(file.size(), 500);
}
