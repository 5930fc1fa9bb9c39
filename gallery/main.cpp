// nuvix-gallery: renders every top-level window and dialog of the suite, filled with the gallery's
// store of sample mail, to one PNG file per window in the folder given, with an index of what was
// rendered. The screen is the one the platform offers (scripts/gallery sets its size).
// Usage: nuvix-gallery <folder> [scene...]
#include "GalleryRoot.h"
#include "WindowScenes.h"

#include "MailComponent.h"
#include "MailNet.h"
#include "ui/NuvixApplication.h"

#include <QDir>
#include <QFile>
#include <QScreen>
#include <QTextStream>
#include <QWidget>
#include <cstdio>
#include <unistd.h>

namespace {

// The variable is set only when it is unset or empty, so a value given by the caller wins.
void setDefault(const char* name, const char* value) {
    if (qEnvironmentVariableIsEmpty(name))
        qputenv(name, value);
}

}  // namespace

int main(int argc, char** argv) {
    setDefault("QT_QPA_PLATFORM", "offscreen");
    setDefault("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    // When running as root, the web engine's sandbox is turned off by default.
    if (geteuid() == 0)
        setDefault("QTWEBENGINE_DISABLE_SANDBOX", "1");
    MailNetInit();
    MailComponentInit();
    // Qt WebEngine needs this attribute set before the application object is built.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    NuvixApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    // With no arguments the usage is printed and the exit status is 2. A first argument starting
    // with '-' prints the same list of scene names and exits 0.
    if (args.isEmpty() || args.first().startsWith(QLatin1Char('-'))) {
        std::fprintf(stderr, "usage: nuvix-gallery <folder> [scene...]\nscenes:");
        for (const Scene& s : Scenes())
            std::fprintf(stderr, " %s", qPrintable(s.name));
        std::fprintf(stderr, "\n");
        return args.isEmpty() ? 2 : 0;
    }
    const QString out = args.first();
    const QStringList only = args.mid(1);
    if (!QDir().mkpath(out)) {
        std::fprintf(stderr, "nuvix-gallery: cannot make %s\n", qPrintable(out));
        return 1;
    }
    // The available screen size goes into the index and is the limit for the "LARGER THAN THE
    // SCREEN" mark.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QFile indexFile(QDir(out).filePath(QStringLiteral("index.txt")));
    // Without an index file the program stops with status 1 and prints nothing.
    if (!indexFile.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return 1;
    QTextStream index(&indexFile);
    index << "screen " << screen.width() << "x" << screen.height() << "\n";
    int failures = 0;
    GalleryRoot root(QCoreApplication::applicationDirPath());
    // Scene names after the folder select scenes; a name that matches no scene selects nothing.
    for (const Scene& scene : Scenes()) {
        if (!only.isEmpty() && !only.contains(scene.name))
            continue;
        // Each visited window is saved as <name>.png; a second visit under the same name
        // overwrites it. The index gets a line such as `search.png  1000x700  "title"`. It is
        // flushed at once, so the lines written so far remain if a later scene hangs.
        SceneContext context(root, [&](const QString& name, QWidget* window) {
            const QString file = QDir(out).filePath(name + QStringLiteral(".png"));
            const QSize size = window->frameGeometry().size();
            const bool fits = size.width() <= screen.width() && size.height() <= screen.height();
            if (!window->grab().save(file)) {
                ++failures;
                std::fprintf(stderr, "nuvix-gallery: cannot write %s\n", qPrintable(file));
            }
            index << name << ".png  " << size.width() << "x" << size.height() << (fits ? "" : "  LARGER THAN THE SCREEN")
                  << "  \"" << window->windowTitle() << "\"\n";
            index.flush();
            std::printf("%s\n", qPrintable(file));
            std::fflush(stdout);
        }, true);
        RunScene(scene, context);
        for (const QString& name : context.Missing())
            index << name << ".png  did not open\n";
        // The status counts both pictures that could not be written and windows that did not open;
        // any of these makes the exit status 1.
        failures += int(context.Missing().size());
    }
    return failures == 0 ? 0 : 1;
}
