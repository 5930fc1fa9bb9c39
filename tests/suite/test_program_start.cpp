// The programs' command lines before any window: "--help" prints the usage and ends with status 0
// without opening a window (no display is offered, so a program that made its windows would
// fail), and a program that runs the web engine, started as root with the engine's sandbox on,
// ends with one plain line that says what to set.
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

struct Outcome {
    int status = -1;
    QString out;
    QString err;
};

Outcome Start(const QString& program, const QStringList& args, const QProcessEnvironment& env) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(qEnvironmentVariable("NUVIX_BIN_DIR") + QLatin1Char('/') + program, args);
    Outcome r;
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

// No display to open a window on: the X11 platform without $DISPLAY ends a program that tries.
QProcessEnvironment WithoutDisplay() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return env;
}

TEST(ProgramStart, HelpPrintsTheUsageAndOpensNoWindow) {
    const QStringList programs{"nuvix",   "siftra", "quillory", "trovik",     "courlen",
                               "inbrel",  "rostra", "tintaro",  "nuvix-setup"};
    for (const QString& program : programs) {
        // Where the switch stands does not matter, nor what else is given.
        for (const QStringList& args : {QStringList{"--help"}, QStringList{"/nm", "--help"}}) {
            const Outcome r = Start(program, args, WithoutDisplay());
            EXPECT_EQ(r.status, 0) << program.toStdString() << ": " << r.err.toStdString();
            EXPECT_TRUE(r.out.startsWith(QStringLiteral("usage: ") + program + QLatin1Char(' ')) ||
                        r.out.startsWith(QStringLiteral("usage: ") + program + QLatin1Char('\n')))
                << program.toStdString() << ": " << r.out.toStdString();
        }
    }
}

TEST(ProgramStart, RootWithTheSandboxOnSaysWhatToSet) {
    if (geteuid() != 0)
        GTEST_SKIP() << "only a process of root meets the web engine's refusal";
    QProcessEnvironment env = WithoutDisplay();
    env.remove(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"));
    env.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"), QStringLiteral("--disable-gpu"));
    const struct {
        const char* program;
        QStringList args;
    } cases[] = {{"nuvix", {}}, {"quillory", {"/nm"}}, {"tintaro", {}}};
    for (const auto& c : cases) {
        const Outcome r = Start(QString::fromLatin1(c.program), c.args, env);
        EXPECT_EQ(r.status, 1) << c.program;
        const QStringList lines = r.err.trimmed().split(QLatin1Char('\n'));
        ASSERT_EQ(lines.size(), 1) << c.program << ": " << r.err.toStdString();
        EXPECT_TRUE(lines[0].startsWith(QString::fromLatin1(c.program) + QStringLiteral(": "))) << lines[0].toStdString();
        EXPECT_TRUE(lines[0].contains(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX=1"))) << lines[0].toStdString();
    }
    // With the sandbox off the program goes on: the editor without a switch ends at once, as it
    // always does.
    env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const Outcome editor = Start(QStringLiteral("quillory"), {}, env);
    EXPECT_EQ(editor.status, 0) << editor.err.toStdString();
    EXPECT_FALSE(editor.err.contains(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX")));
}

}  // namespace
