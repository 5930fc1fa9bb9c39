#include "WindowScenes.h"

#include <QApplication>
#include <QGuiApplication>
#include <QDialog>
#include <QImage>
#include <QMenu>
#include <QAbstractButton>
#include <QMessageBox>
#include <QPointer>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWidget>
#include <cstdio>

namespace {

QList<QPointer<QWidget>> VisibleWindows() {
    QList<QPointer<QWidget>> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->isWindow() && w->windowType() != Qt::ToolTip)
            windows.append(w);
    return windows;
}

// Whether a picture shows more than one colour (sampled on a grid): a page that has painted.
bool Painted(const QImage& image) {
    if (image.isNull())
        return false;
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7)
            if (image.pixel(x, y) != first)
                return true;
    return false;
}

// Closes a window the way Cancel, Esc or a click elsewhere would.
void Dismiss(QWidget* window) {
    if (auto* box = qobject_cast<QMessageBox*>(window)) {
        // The harmless answer: the escape button, else No, Cancel or the only OK.
        QAbstractButton* button = box->escapeButton();
        for (QAbstractButton* b : box->buttons()) {
            const QMessageBox::ButtonRole role = box->buttonRole(b);
            if (!button && (role == QMessageBox::RejectRole || role == QMessageBox::NoRole))
                button = b;
        }
        if (!button && box->buttons().size() == 1)
            button = box->buttons().constFirst();
        if (button)
            button->click();
        else
            box->done(0);
    } else if (auto* dialog = qobject_cast<QDialog*>(window)) {
        dialog->reject();
    } else if (auto* menu = qobject_cast<QMenu*>(window)) {
        menu->hide();
    } else {
        window->close();
    }
}

}  // namespace

void Click(const QObject* parent, const char* name) {
    if (auto* button = Named<QAbstractButton>(parent, name))
        button->click();
}

bool WaitUntil(const std::function<bool()>& done, int ms) {
    return QTest::qWaitFor(done, ms);
}

void SettleWindow(QWidget* window, bool forPictures) {
    (void)QTest::qWaitForWindowExposed(window, 10000);
    QCoreApplication::processEvents();
    const auto loading = [window] {
        for (QWebEngineView* view : window->findChildren<QWebEngineView*>())
            if (view->isVisible() && view->page() && view->page()->isLoading())
                return true;
        return false;
    };
    WaitUntil([&] { return !loading(); }, 20000);
    // The page's renderer paints a while after the load: for a picture, wait until each page that
    // shows something has painted more than its background (a blank page gives up after a while).
    if (!forPictures)
        return;
    QTest::qWait(50);
    for (QWebEngineView* view : window->findChildren<QWebEngineView*>())
        if (view->isVisible() && !view->url().isEmpty())
            WaitUntil([view] { return Painted(view->grab().toImage()); }, 3000);
}

void SceneContext::Show(const QString& name, QWidget* window) {
    window->show();
    window->raise();
    window->activateWindow();
    Visit(name, window);
}

void SceneContext::Visit(const QString& name, QWidget* window) {
    SettleWindow(window, m_forPictures);
    m_visit(name, window);
}

bool SceneContext::Capture(const QString& name, const std::function<void()>& trigger,
                           const std::function<void(QWidget*)>& inside) {
    const QList<QPointer<QWidget>> before = VisibleWindows();
    QSet<QWidget*> known;
    for (const QPointer<QWidget>& w : before)
        known.insert(w.data());
    bool seen = false;
    // The trigger may run a modal loop of its own (a dialog's exec, a message box, a menu's exec):
    // the window is found and dismissed from inside that loop by this timer. A window the trigger
    // opens after the one pictured (a question once the dialog is gone) is dismissed too, or its
    // modal loop would hold the scene for good.
    QTimer poll;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (const QPointer<QWidget>& w : VisibleWindows()) {
            if (!w || known.contains(w.data()))
                continue;
            known.insert(w.data());
            poll.stop();
            if (!seen) {
                seen = true;
                Visit(name, w);
                if (w && inside)
                    inside(w);
            }
            if (w)
                Dismiss(w);
            poll.start();
            return;
        }
    });
    poll.start();
    trigger();
    WaitUntil([&] { return seen; }, 10000);
    poll.stop();
    if (!seen) {
        std::fprintf(stderr, "gallery: %s did not open\n", qPrintable(name));
        m_missing.append(name);
    }
    QCoreApplication::processEvents();
    return seen;
}

void RunScene(const Scene& scene, SceneContext& context) {
    QGuiApplication::setApplicationDisplayName(scene.program);
    scene.run(context);
}

const QList<Scene>& Scenes() {
    static const QList<Scene> scenes = BrowserScenes() + EditorScenes() + ProgramScenes();
    return scenes;
}
