// The message options of the editor window: themes from the store applied to a real editing
// surface, the priority items and the return-receipt flag.
#include "EditorProbe.h"
#include "HtmlEditor.h"
#include "ScriptedMessageBox.h"
#include "TempRoot.h"
#include "uPriorityReceipt.h"
#include "uThemeApply.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QToolButton>
#include <QUrl>
#include <gtest/gtest.h>

using EditorProbe::eval;

namespace {

QString info(const QString& picture) {
    return QStringLiteral("[Author]\r\nName=a\r\n\r\n[Version]\r\nVer=v\r\n\r\n[Image]\r\nName=%1\r\n\r\n").arg(picture);
}

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

TEST(ThemeApply, StyleRuleAndBackgroundPicture) {
    TempRoot root;
    ScriptedMessageBox box;
    const QString work = root.dir() + QStringLiteral("/editor-work/");
    ASSERT_TRUE(QDir().mkpath(work));
    const QByteArray sky("sky picture bytes");
    const qint64 plain = root.exec(QStringLiteral("insert into Themes (Mood, Name, Info, CSS, Image) values (?,?,?,?,?)"),
                                   {QStringLiteral("Calm"), QStringLiteral("Sky"), info(QStringLiteral("sky.jpg")),
                                    QStringLiteral("body { color: #123456; }"), sky});
    // A stored name with folders in it stays in the work directory; a closing tag in the rule
    // stays text of the style sheet.
    const qint64 tricky = root.exec(
        QStringLiteral("insert into Themes (Mood, Name, Info, CSS, Image) values (?,?,?,?,?)"),
        {QStringLiteral("Calm"), QStringLiteral("Night"), info(QStringLiteral("..\\../night/dark.png")),
         QStringLiteral("body { font-family: Courier; } </style><script>document.title='x'</script>"), QByteArray("dark")});
    const qint64 noPicture = root.exec(QStringLiteral("insert into Themes (Mood, Name, Info, CSS, Image) values (?,?,?,?,?)"),
                                       {QStringLiteral("Calm"), QStringLiteral("Bare"), info(QString()),
                                        QStringLiteral("body { color: #ff0000; }"), QByteArray()});
    const qint64 onlyFolder = root.exec(QStringLiteral("insert into Themes (Mood, Name, Info, CSS, Image) values (?,?,?,?,?)"),
                                        {QStringLiteral("Calm"), QStringLiteral("Folder"), info(QStringLiteral("pics/")),
                                         QStringLiteral("body { color: #00ff00; }"), QByteArray("x")});

    HtmlEditor editor;
    editor.resize(400, 300);
    editor.show();
    ASSERT_TRUE(EditorProbe::load(editor, QStringLiteral("<html><head><style>p{margin:0}</style></head><body><p>Hi</p></body></html>")));
    const QString color = QStringLiteral("getComputedStyle(document.body).color");
    const QString sheets = QStringLiteral("document.styleSheets.length");
    const int before = eval(editor, sheets).toInt();

    // A theme without a picture, or whose picture name is only a folder, brings its colours alone.
    EXPECT_TRUE(ThemeApply::ApplyTheme(editor, int(noPicture), work));
    EXPECT_EQ(eval(editor, color).toString(), QStringLiteral("rgb(255, 0, 0)"));
    EXPECT_TRUE(ThemeApply::ApplyTheme(editor, int(onlyFolder), work));
    EXPECT_EQ(eval(editor, color).toString(), QStringLiteral("rgb(0, 255, 0)"));
    EXPECT_FALSE(ThemeApply::ApplyTheme(editor, 9999, work));
    EXPECT_EQ(eval(editor, sheets).toInt(), before + 2);
    EXPECT_TRUE(editor.bodyAttribute(QStringLiteral("background")).isEmpty());

    ASSERT_TRUE(ThemeApply::ApplyTheme(editor, int(plain), work));
    EXPECT_EQ(fileBytes(work + QStringLiteral("sky.jpg")), sky);
    EXPECT_EQ(eval(editor, color).toString(), QStringLiteral("rgb(18, 52, 86)"));
    EXPECT_EQ(editor.bodyAttribute(QStringLiteral("background")), QUrl::fromLocalFile(work + QStringLiteral("sky.jpg")).toString());
    EXPECT_EQ(eval(editor, sheets).toInt(), before + 3);
    EXPECT_EQ(editor.bodyText().trimmed(), QStringLiteral("Hi"));
    // Each theme's Info text went to a file of its own in the work directory.
    EXPECT_EQ(QDir(work).entryList({QStringLiteral("*.ini")}).size(), 3);

    // A second theme adds its sheet after the first and replaces the picture.
    ASSERT_TRUE(ThemeApply::ApplyTheme(editor, int(tricky), work));
    EXPECT_EQ(fileBytes(work + QStringLiteral("dark.png")), QByteArray("dark"));
    EXPECT_FALSE(QFile::exists(root.dir() + QStringLiteral("/night/dark.png")));
    EXPECT_EQ(editor.bodyAttribute(QStringLiteral("background")), QUrl::fromLocalFile(work + QStringLiteral("dark.png")).toString());
    EXPECT_EQ(eval(editor, sheets).toInt(), before + 4);
    EXPECT_EQ(eval(editor, QStringLiteral("document.querySelectorAll('script').length")).toInt(), 0);
    EXPECT_NE(editor.title(), QStringLiteral("x"));
    EXPECT_EQ(eval(editor, color).toString(), QStringLiteral("rgb(18, 52, 86)"));
    EXPECT_TRUE(box.texts().isEmpty());
}

TEST(PriorityReceipt, MenusAndCheckBoxMoveTogether) {
    QWidget window;
    auto* button = new QToolButton(&window);
    auto* low = new QAction(QStringLiteral("Low"), &window);
    auto* normal = new QAction(QStringLiteral("Normal"), &window);
    auto* high = new QAction(QStringLiteral("High"), &window);
    auto* receipt = new QAction(QStringLiteral("Request return receipt"), &window);
    receipt->setCheckable(true);
    auto* box = new QCheckBox(QStringLiteral("Request return receipt"), &window);
    int priority = 3;
    TPriorityReceipt options(&window, &priority, {button, low, normal, high, receipt, box});
    EXPECT_EQ(button->menu(), options.PopupMenuMailPriority());
    EXPECT_TRUE(normal->isChecked());
    EXPECT_TRUE(options.PopupMenuItemNormal->isChecked());

    auto checked = [&] {
        return QList<bool>{options.PopupMenuItemLow->isChecked(), options.PopupMenuItemNormal->isChecked(),
                           options.PopupMenuItemHighPrio->isChecked(), low->isChecked(), normal->isChecked(),
                           high->isChecked()};
    };
    options.PopupMenuItemHighPrio->trigger();
    EXPECT_EQ(priority, 1);
    EXPECT_EQ(checked(), (QList<bool>{false, false, true, false, false, true}));
    low->trigger();  // the Message menu's items set the priority too
    EXPECT_EQ(priority, 5);
    EXPECT_EQ(checked(), (QList<bool>{true, false, false, true, false, false}));
    low->trigger();  // choosing the checked item again keeps it
    EXPECT_EQ(priority, 5);
    EXPECT_TRUE(low->isChecked());
    // After a message is loaded with its priority.
    priority = 1;
    options.ShowPriority(priority);
    EXPECT_EQ(checked(), (QList<bool>{false, false, true, false, false, true}));

    // The receipt: twice from the menu leaves both unchecked; the box sets the menu item; a flag
    // set by loading reaches the box.
    receipt->trigger();
    EXPECT_TRUE(receipt->isChecked());
    EXPECT_TRUE(box->isChecked());
    receipt->trigger();
    EXPECT_FALSE(receipt->isChecked());
    EXPECT_FALSE(box->isChecked());
    box->click();
    EXPECT_TRUE(receipt->isChecked());
    EXPECT_TRUE(box->isChecked());
    receipt->setChecked(false);
    EXPECT_FALSE(box->isChecked());
}
