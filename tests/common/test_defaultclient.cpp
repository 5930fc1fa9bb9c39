// The default mail client and autostart registration on the desktop's own files.
#include "TempRoot.h"
#include "uDefaultClient.h"
#include "uDesktopEntry.h"

#include "settings/Registry.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// Parent directories are created first, so lists can be written under config paths that do not
// exist yet. ASSERT_TRUE in a void helper returns only from the helper, not from the test.
void writeText(const QString& path, const QString& text) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.toUtf8());
}

// A file that cannot be opened reads as an empty string, the same as an empty file.
QString readText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// A temporary root whose system lists are private too, and no desktop selected.
class DesktopFiles : public ::testing::Test {
protected:
    // With no current desktop and the system config and data lists pointed into the temporary
    // root, system lists are looked up only there.
    void SetUp() override {
        env.unset("XDG_CURRENT_DESKTOP");
        env.set("XDG_CONFIG_DIRS", root.dir() + QStringLiteral("/etc"));
        env.set("XDG_DATA_DIRS", root.dir() + QStringLiteral("/usr"));
    }
    // The user's mimeapps lists and autostart directory are expected under root/config.
    QString config(const QString& rel) const { return root.dir() + QStringLiteral("/config/") + rel; }
    QString mimeapps() const { return config(QStringLiteral("mimeapps.list")); }
    // The program path contains a space, so the quoting of the Exec line is exercised.
    void install() { InstallDesktopFiles(QStringLiteral("/opt/my mail/quillory")); }

    TempRoot root;
    EnvGuard env;
};

TEST_F(DesktopFiles, WithoutOwnDesktopFileNothingIsDefaultAndNothingChanges) {
    // With the desktop file removed, every query comes back empty and MakeDefaultMailClient writes
    // no list at all.
    QFile::remove(root.dir() + QStringLiteral("/data/applications/nuvix-mail.desktop"));  // as before set-up
    EXPECT_EQ(GetOwnClientName(), QString());
    EXPECT_EQ(GetOwnMailtoCommand(), QString());
    EXPECT_EQ(GetDefaultMailClientName(), QString());
    EXPECT_FALSE(IsDefaultMailClient());
    MakeDefaultMailClient();
    EXPECT_FALSE(QFile::exists(mimeapps()));
}

TEST_F(DesktopFiles, InstalledDesktopFileStartsTheEditorWithTheAddress) {
    install();
    EXPECT_EQ(GetOwnClientName(), QStringLiteral("nuvix-mail.desktop"));
    // The mailto command is the quoted program path followed by the %u field code for the address.
    EXPECT_EQ(GetOwnMailtoCommand(), QStringLiteral("\"/opt/my mail/quillory\" %u"));
    const QString text = readText(root.dir() + QStringLiteral("/data/applications/nuvix-mail.desktop"));
    EXPECT_TRUE(text.startsWith(QStringLiteral("[Desktop Entry]\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\nMimeType=x-scheme-handler/mailto;\n")));
    install();  // again: same file, no key twice
    EXPECT_EQ(readText(root.dir() + QStringLiteral("/data/applications/nuvix-mail.desktop")), text);
}

// A list counts only through the mailto key of its Default Applications group, and the name is the
// value's first semicolon-separated item. The user's list beats the system one. Once a desktop is
// named, that desktop's own list beats both.
TEST_F(DesktopFiles, DefaultClientIsTheFirstItemOfTheFirstListThatNamesOne) {
    install();
    const QString sys = root.dir() + QStringLiteral("/etc/mimeapps.list");
    writeText(sys, QStringLiteral("[Default Applications]\nx-scheme-handler/mailto=sys.desktop\n"));
    EXPECT_EQ(GetDefaultMailClientName(), QStringLiteral("sys.desktop"));

    // The user's list wins; another group's entry and other keys do not count.
    writeText(mimeapps(), QStringLiteral("[Added Associations]\nx-scheme-handler/mailto=added.desktop;\n"
                                         "[Default Applications]\ntext/html=web.desktop\n"
                                         "x-scheme-handler/mailto = NUVIX-MAIL.desktop;other.desktop;\n"));
    // Spaces around '=' are accepted, and the name keeps its written case.
    EXPECT_EQ(GetDefaultMailClientName(), QStringLiteral("NUVIX-MAIL.desktop"));
    EXPECT_TRUE(IsDefaultMailClient());  // case does not matter

    // The desktop's own list wins over the general one once the desktop is named.
    writeText(config(QStringLiteral("kde-mimeapps.list")),
              QStringLiteral("[Default Applications]\nx-scheme-handler/mailto=kmail.desktop;\n"));
    // While no desktop is named, the desktop-prefixed list is ignored.
    EXPECT_TRUE(IsDefaultMailClient());
    env.set("XDG_CURRENT_DESKTOP", QStringLiteral("KDE"));
    EXPECT_EQ(GetDefaultMailClientName(), QStringLiteral("kmail.desktop"));
    EXPECT_FALSE(IsDefaultMailClient());
}

// The mailto entry is rewritten in place inside Default Applications, or added at the end of that
// group if absent. Without that group, a new group is added at the end of the file after a blank
// line. Other lines, comments and groups stay, and a missing final newline is supplied.
TEST_F(DesktopFiles, MakeDefaultChangesOnlyTheMailtoLine) {
    install();
    struct Case {
        const char* before;
        const char* after;
    } cases[] = {
        {"", "[Default Applications]\nx-scheme-handler/mailto=nuvix-mail.desktop;\n"},
        {"# mine\n[Default Applications]\ntext/html=web.desktop\nx-scheme-handler/mailto=tb.desktop;\n\n[Added Associations]\nimage/png=view.desktop;\n",
         "# mine\n[Default Applications]\ntext/html=web.desktop\nx-scheme-handler/mailto=nuvix-mail.desktop;\n\n[Added Associations]\nimage/png=view.desktop;\n"},
        {"[Default Applications]\ntext/html=web.desktop\n\n[Added Associations]\nx-scheme-handler/mailto=tb.desktop;",
         "[Default Applications]\ntext/html=web.desktop\nx-scheme-handler/mailto=nuvix-mail.desktop;\n\n[Added Associations]\nx-scheme-handler/mailto=tb.desktop;\n"},
        {"[Added Associations]\ntext/plain=ed.desktop;\n",
         "[Added Associations]\ntext/plain=ed.desktop;\n\n[Default Applications]\nx-scheme-handler/mailto=nuvix-mail.desktop;\n"},
    };
    for (const Case& c : cases) {
        QFile::remove(mimeapps());
        // An empty 'before' means no file at all, rather than an empty file.
        if (*c.before)
            writeText(mimeapps(), QString::fromUtf8(c.before));
        MakeDefaultMailClient();
        EXPECT_EQ(readText(mimeapps()).toStdString(), std::string(c.after)) << "before: " << c.before;
        EXPECT_TRUE(IsDefaultMailClient());
    }
}

// Autostart is on when a file for the tray program exists under config/autostart. Its Exec value
// is the path stored in the registry, quoted and escaped.
TEST_F(DesktopFiles, AutostartFileStartsTheTrayProgram) {
    const QString dir = config(QStringLiteral("autostart"));
    EXPECT_FALSE(QDir(dir).exists());
    EXPECT_FALSE(IsServerAutostart());
    SetServerAutostart(false);  // absent: nothing happens

    TRegistry reg;
    reg.OpenKey(QStringLiteral("\\Software\\Morvane\\Nuvix"), true);
    reg.WriteString(QStringLiteral("NuvixSrv"), QStringLiteral("/opt/a \"b\" $c/courlen"));
    SetServerAutostart(true);  // the missing directory is made
    EXPECT_TRUE(IsServerAutostart());
    const QString text = readText(dir + QStringLiteral("/NuvixSrv.desktop"));
    EXPECT_EQ(DesktopEntry::ReadValue(text, QStringLiteral("Desktop Entry"), QStringLiteral("Exec")),
              QStringLiteral("\"/opt/a \\\"b\\\" \\$c/courlen\""));

    // Switching off deletes the file rather than marking it hidden.
    SetServerAutostart(false);
    EXPECT_FALSE(IsServerAutostart());
    EXPECT_FALSE(QFile::exists(dir + QStringLiteral("/NuvixSrv.desktop")));

    reg.WriteString(QStringLiteral("NuvixSrv"), QString());
    SetServerAutostart(true);  // no tray program path: nothing written
    EXPECT_TRUE(QDir(dir).isEmpty());
}

// File names match without regard to case. An existing file, even an empty one, counts as on
// unless Hidden is true or the GNOME enabled key is false.
TEST_F(DesktopFiles, AutostartFileNamedInOtherCaseCountsUnlessSwitchedOff) {
    const QString file = config(QStringLiteral("autostart/nuvixsrv.DESKTOP"));
    const struct {
        const char* text;
        bool on;
    } cases[] = {
        {"[Desktop Entry]\nExec=anything\n", true},
        {"", true},
        {"[Desktop Entry]\nHidden=true\n", false},
        {"[Desktop Entry]\nX-GNOME-Autostart-enabled=false\n", false},
        {"[Desktop Entry]\nX-GNOME-Autostart-enabled=true\nHidden=false\n", true},
    };
    for (const auto& c : cases) {
        writeText(file, QString::fromUtf8(c.text));
        EXPECT_EQ(IsServerAutostart(), c.on) << c.text;
    }
    // Switching on again revives the same file rather than adding a second one.
    writeText(file, QStringLiteral("[Desktop Entry]\nHidden=true\nComment=kept\n"));
    SetServerAutostart(true);
    EXPECT_TRUE(IsServerAutostart());
    // Only the differently cased file exists afterwards, and its other keys survive.
    EXPECT_EQ(QDir(config(QStringLiteral("autostart"))).entryList(QDir::Files), QStringList{"nuvixsrv.DESKTOP"});
    EXPECT_TRUE(readText(file).contains(QStringLiteral("Comment=kept")));
    SetServerAutostart(false);
    EXPECT_FALSE(QFile::exists(file));
}

TEST(DesktopEntryText, ExecArgumentsAreQuotedAsDesktopEntriesRequire) {
    const struct {
        const char* arg;
        const char* quoted;
    } cases[] = {
        {"/usr/bin/quillory", "\"/usr/bin/quillory\""},
        {"/a b/c", "\"/a b/c\""},
        {"/a\"b`c$d\\e", "\"/a\\\"b\\`c\\$d\\\\e\""},
        {"/100%/x", "\"/100%%/x\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DesktopEntry::QuoteExecArgument(QString::fromUtf8(c.arg)).toStdString(), std::string(c.quoted));
    // The string escape doubles the backslashes once more on disk and ReadValue undoes it.
    const QString text = DesktopEntry::SetValue({}, QStringLiteral("G"), QStringLiteral("Exec"), QStringLiteral("a\\b"));
    EXPECT_EQ(text, QStringLiteral("[G]\nExec=a\\\\b\n"));
    EXPECT_EQ(DesktopEntry::ReadValue(text, QStringLiteral("G"), QStringLiteral("Exec")), QStringLiteral("a\\b"));
}

}  // namespace
