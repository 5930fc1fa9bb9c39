#pragma once
// Every top-level window and dialog of the suite, reached the way a person reaches it: a scene
// starts a program's main window on the gallery's store and opens its dialogs, menus and message
// boxes through its own buttons and actions. Each window met is handed to a visitor (the gallery
// saves a picture of it, the window tests check the rules every window keeps) and then closed.
#include <QList>
#include <QObject>
#include <QString>
#include <functional>

class GalleryRoot;
class QWidget;

class SceneContext {
public:
    using Visitor = std::function<void(const QString& name, QWidget* window)>;
    // forPictures: after a window's pages have loaded, give their renderer a moment to paint (the
    // gallery needs it; checks of the windows' rules do not, and wait for nothing fixed).
    SceneContext(GalleryRoot& root, Visitor visitor, bool forPictures)
        : m_root(root), m_visit(std::move(visitor)), m_forPictures(forPictures) {}

    GalleryRoot& Root() const { return m_root; }
    // Shows a window at its own default size, waits until it is on screen and its web pages have
    // loaded, and visits it. The window stays open.
    void Show(const QString& name, QWidget* window);
    // Visits a window that is already on screen (again, after something in it changed).
    void Visit(const QString& name, QWidget* window);
    // Runs `trigger` (a click, an action), waits for the window it opens (a dialog, a menu, a
    // message box; modal or not), visits it, runs `inside` on it (which may capture the windows the
    // dialog opens in turn) and closes it the way Cancel or Esc would. False, with a line on
    // standard error, when no new window came.
    bool Capture(const QString& name, const std::function<void()>& trigger,
                 const std::function<void(QWidget*)>& inside = {});
    // Names of windows that were expected and did not come.
    const QStringList& Missing() const { return m_missing; }

private:
    GalleryRoot& m_root;
    Visitor m_visit;
    bool m_forPictures;
    QStringList m_missing;
};

struct Scene {
    QString name;     // a program or a part of one: "folder-browser", "editor", "tray", ...
    QString program;  // whose windows these are: the name message boxes carry as their title
    std::function<void(SceneContext&)> run;
};

// Runs a scene as its program would: under the program's name.
void RunScene(const Scene& scene, SceneContext& context);

// The scenes in the order a person would meet them.
const QList<Scene>& Scenes();

// The child of `parent` with the object name `name`, or null.
template <typename T>
T* Named(const QObject* parent, const char* name) {
    return parent->findChild<T*>(QLatin1String(name));
}
// Clicks the button of that name under `parent`, where there is one.
void Click(const QObject* parent, const char* name);

// Waits, running the event loop, until `done` holds or `ms` have passed; whether it holds.
bool WaitUntil(const std::function<bool()>& done, int ms = 20000);
// Waits until `window` is on screen and every web view inside it has finished loading; with
// forPictures, also a moment for the pages' renderer to paint.
void SettleWindow(QWidget* window, bool forPictures);

// The scenes of each part of the suite (one file each).
QList<Scene> BrowserScenes();
QList<Scene> EditorScenes();
QList<Scene> ProgramScenes();
