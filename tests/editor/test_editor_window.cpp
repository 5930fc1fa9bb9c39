// The editor window as a person meets it: it fits the screen, the message takes the height the
// header fields leave, the splitter moves, the keyboard goes To -> Cc -> Bcc -> Subject ->
// message, and every tool bar button shows a picture with a readable tip.
#include "EditorFixture.h"
#include "IconPixels.h"
#include "ui/ThemeIcon.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QByteArray kNote =
    "From: Bob Stone <bob@example.org>\r\nTo: me@example.org\r\nSubject: Note\r\n"
    "Date: Mon, 14 Dec 2026 10:00:00 +0000\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n"
    "A short note.\r\n";

QWidget* Focused() { return QApplication::focusWidget(); }

// Lets the layouts take in what the last step changed.
void Settle() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
}

// Drags a splitter handle by `dy` pixels with the mouse.
void DragHandle(QSplitterHandle* handle, int dy) {
    // The press lands at the handle's centre and the move and release go to the same point shifted
    // by dy, so a negative dy drags the handle up. The events are sent at once rather than posted,
    // so the splitter has already moved when this returns.
    const QPoint from = handle->rect().center();
    const QPoint to = from + QPoint(0, dy);
    QMouseEvent press(QEvent::MouseButtonPress, from, handle->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(handle, &press);
    // A move event carries no button of its own, only the buttons still held, which is why
    // Qt::NoButton is paired with Qt::LeftButton here and the release reverses the pair.
    QMouseEvent move(QEvent::MouseMove, to, handle->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(handle, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, to, handle->mapToGlobal(to), Qt::LeftButton, Qt::NoButton, {});
    QApplication::sendEvent(handle, &release);
}

}  // namespace

TEST(EditorWindow, FitsTheScreenAndTheMessageTakesTheRoomLeft) {
    EditorFixture f;
    f.AddAccount(QStringLiteral("Work"), true, QStringLiteral("<p>Best, Work</p>"));
    // The stored id becomes the argument of the /rp= and /pr= starts below.
    const QString note = QString::number(f.StoreMessage(1, kNote));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Each start opens its own window from the same fixture, and SCOPED_TRACE tags any failure
    // with the start string.
    for (const QString& start : {QStringLiteral("/nm"), QStringLiteral("/rp=") + note, QStringLiteral("/pr=") + note}) {
        SCOPED_TRACE(start.toStdString());
        std::unique_ptr<TEditorForm> w = f.Open({start});
        ASSERT_FALSE(w->Terminated());
        Settle();
        EXPECT_LE(w->width(), 1280);
        EXPECT_LE(w->height(), 800);
        // frameGeometry includes the window frame, so the whole window, borders and title, must
        // fit the screen's available area.
        EXPECT_TRUE(screen.contains(w->frameGeometry())) << "window " << w->frameGeometry().width() << "x"
                                                          << w->frameGeometry().height();
        EXPECT_GE(w->Editor()->height(), w->height() / 2) << "message " << w->Editor()->height() << " of " << w->height();

        // One line per address field while its text needs no more.
        auto* to = Child<QPlainTextEdit>(*w, "ToEdit");
        const int line = to->fontMetrics().height();
        // The bound allows one text line plus margins but not two. With a 16-pixel line, the field
        // must be under 44 pixels high.
        EXPECT_LT(to->height(), 2 * line + 12);
        EXPECT_LT(Child<QWidget>(*w, "TodfsToolBar")->height(), 2 * line + 16);

        // The message grows with the window; at 800 x 600 every part is still there.
        const int before = w->Editor()->height();
        w->resize(w->width(), w->height() + 100);
        Settle();
        // Equality means all 100 added pixels go to the message, and the header fields keep their
        // height.
        EXPECT_EQ(w->Editor()->height(), before + 100);
        w->resize(800, 600);
        Settle();
        EXPECT_EQ(w->size(), QSize(800, 600));
        EXPECT_GE(w->Editor()->height(), 150);
        for (const char* bar : {"JvToolBar1", "JvToolBar2", "EditorToolBar"}) {
            auto* b = Child<QWidget>(*w, bar);
            // Hidden bars are skipped, and only direct, visible children are checked, so one
            // clipped button names itself in the failure.
            if (b->isHidden())
                continue;
            for (QWidget* c : b->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (!c->isHidden())
                    EXPECT_LE(c->geometry().right(), b->width()) << c->objectName().toStdString() << " cut off";
        }
        w->close();
    }
}

TEST(EditorWindow, AddressFieldsGrowWithTheirTextAndTheSplitterMoves) {
    EditorFixture f;
    f.AddAccount(QStringLiteral("Work"), true);
    std::unique_ptr<TEditorForm> w = f.Open({QStringLiteral("/nm")});
    auto* to = Child<QPlainTextEdit>(*w, "ToEdit");
    // This height is taken while the field is empty, as the one-line baseline for the checks
    // below.
    const int oneLine = to->height();
    QStringList many;
    for (int i = 0; i < 30; ++i)
        many << QStringLiteral("someone.%1@example.org").arg(i);
    // Thirty addresses joined by "; " are long enough to wrap onto more than one line.
    to->setPlainText(many.join(QStringLiteral("; ")));
    Settle();
    EXPECT_GT(to->height(), oneLine);
    // Even with To grown, the message keeps at least 100 pixels.
    EXPECT_GE(w->Editor()->height(), 100);
    to->clear();
    Settle();
    EXPECT_EQ(to->height(), oneLine);

    // Collapsed, the attachment pane keeps its header; expanded, the splitter moves it.
    auto* splitter = Child<QSplitter>(*w, "AttachmentsdfsSplitter");
    auto* pane = Child<QWidget>(*w, "AttachmentsJvRollout");
    Child<QToolButton>(*w, "AttachmentsJvRolloutButton")->click();
    Settle();
    ASSERT_TRUE(w->AttachmentsExpanded);
    const int open = pane->height();
    // An expanded pane must be well taller than its roll-out button, at least 20 pixels more, so
    // it shows more than a header.
    EXPECT_GT(open, Child<QToolButton>(*w, "AttachmentsJvRolloutButton")->height() + 20);
    // Handle 0 of a QSplitter is never shown, so handle 1 is the one between the first two
    // widgets. Dragging it up 60 pixels gives the pane exactly 60 more.
    DragHandle(splitter->handle(1), -60);
    EXPECT_EQ(pane->height(), open + 60);
    Child<QToolButton>(*w, "AttachmentsJvRolloutButton")->click();
    Settle();
    EXPECT_LT(pane->height(), open);
    const int collapsed = pane->height();
    DragHandle(splitter->handle(1), -60);
    // While the pane is collapsed, the same drag leaves its height unchanged.
    EXPECT_EQ(pane->height(), collapsed);
    w->close();
}

TEST(EditorWindow, TabGoesToCcBccSubjectThenTheMessage) {
    EditorFixture f;
    f.AddAccount(QStringLiteral("Work"), true);
    const QString note = QString::number(f.StoreMessage(1, kNote));

    std::unique_ptr<TEditorForm> w = f.Open({QStringLiteral("/nm")});
    w->activateWindow();
    // Focus checks are only meaningful once the window is active, because focusWidget is empty
    // until then.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    // A new message starts in To.
    EXPECT_EQ(Focused(), Child<QWidget>(*w, "ToEdit"));
    for (const char* next : {"CCEdit", "BCCEdit", "SubjectEdit"}) {
        // Each Tab goes to whichever widget has focus. A QPlainTextEdit would otherwise type a tab
        // character, so focus must leave the field instead.
        QTest::keyClick(Focused(), Qt::Key_Tab);
        EXPECT_EQ(Focused(), Child<QWidget>(*w, next)) << next << " <- "
                                                        << (Focused() ? Focused()->objectName().toStdString() : "none");
    }
    QTest::keyClick(Focused(), Qt::Key_Tab);
    // The focused widget may be a child inside the editor, such as the web view, so ancestry is
    // tested rather than equality.
    EXPECT_TRUE(Focused() && w->Editor()->isAncestorOf(Focused()))
        << (Focused() ? Focused()->metaObject()->className() : "none");
    w->close();

    // A reply starts in the message.
    w = f.Open({QStringLiteral("/rp=") + note});
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    // A reply may place focus only after its content loads, so this polls for up to ten seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Focused() && w->Editor()->isAncestorOf(Focused()); }, 10000))
        << (Focused() ? Focused()->objectName().toStdString() : "none");
    w->close();
}

TEST(EditorWindow, EveryToolBarButtonShowsAPictureWithAReadableTip) {
    // With the installed theme, and on a machine with no icon theme at all.
    for (const bool withTheme : {true, false}) {
        SCOPED_TRACE(withTheme ? "theme" : "no theme");
        QTemporaryDir nothing;
        ThemeIcon::named(QStringLiteral("edit-cut"));  // the lookup is prepared once
        if (!withTheme) {
            // An empty temporary folder as the only search path, with the theme and fallback named
            // "none", leaves no icon theme to find.
            QIcon::setThemeSearchPaths({nothing.path()});
            QIcon::setThemeName(QStringLiteral("none"));
            QIcon::setFallbackThemeName(QStringLiteral("none"));
        }
        EditorFixture f;
        f.AddAccount(QStringLiteral("Work"), true);
        std::unique_ptr<TEditorForm> w = f.Open({QStringLiteral("/nm")});
        int buttons = 0;
        for (const char* bar : {"JvToolBar1", "JvToolBar2", "EditorToolBar"}) {
            for (QToolButton* b : Child<QWidget>(*w, bar)->findChildren<QToolButton*>()) {
                const std::string name = b->objectName().toStdString();
                ++buttons;
                // PaintsSomething checks the icon at 16 pixels.
                EXPECT_TRUE(PaintsSomething(b->icon(), 16)) << name;
                EXPECT_FALSE(b->toolTip().isEmpty()) << name;
                EXPECT_NE(b->toolTip(), b->objectName());
                // A '&' would show as a stray mnemonic marker in the tip.
                EXPECT_FALSE(b->toolTip().contains(QLatin1Char('&'))) << name;
                EXPECT_FALSE(b->text().startsWith(QLatin1String("Editor"))) << name;
                if (QLatin1String(bar) == QLatin1String("EditorToolBar"))
                    EXPECT_EQ(b->toolButtonStyle(), Qt::ToolButtonIconOnly) << name;
            }
        }
        // This keeps the loop from passing with nothing checked when no buttons are found.
        EXPECT_GT(buttons, 0);
        w->close();
    }
}
