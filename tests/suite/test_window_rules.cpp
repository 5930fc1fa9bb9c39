// Every top-level window and dialog of the suite, reached as a person reaches it (the gallery's
// scenes on its store of sample mail) on a 1280x800 screen: each fits the screen at its default
// size, reads no name from the code as caption, title or tool tip, and gives its message list at
// least half of its height, and no control covers another. One case per program or part of one.
#include "GalleryRoot.h"
#include "QtPrinters.h"
#include "TestRun.h"
#include "WindowRules.h"
#include "WindowScenes.h"

#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <gtest/gtest.h>

namespace {

QStringList SceneNames() {
    QStringList names;
    for (const Scene& s : Scenes())
        names << s.name;
    return names;
}

class WindowRules : public ::testing::TestWithParam<QString> {};

TEST_P(WindowRules, EveryWindowFitsTheScreenAndReadsNoCodeNames) {
    const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
    ASSERT_EQ(screen, QSize(1280, 800)) << "the test's screen is a laptop's";
    GalleryRoot root(qEnvironmentVariable("NUVIX_BIN_DIR"));
    QStringList faults;
    QStringList seen;
    SceneContext scene(
        root,
        [&](const QString& name, QWidget* window) {
            seen << name;
            faults << WindowRuleFaults(name, window, screen);
        },
        false);
    for (const Scene& s : Scenes())
        if (s.name == GetParam())
            RunScene(s, scene);
    EXPECT_FALSE(seen.isEmpty());
    EXPECT_TRUE(scene.Missing().isEmpty()) << "did not open: " << scene.Missing().join(", ").toStdString();
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Suite, WindowRules, ::testing::ValuesIn(SceneNames()),
                         [](const ::testing::TestParamInfo<QString>& info) {
                             return QString(info.param).replace('-', '_').toStdString();
                         });

// The rule itself, on texts a person reads and on names from the code.
TEST(WindowRuleTexts, CodeNamesAreTold) {
    const QStringList names{"SpeedButtonReply", "TMailListView", "ButtonAdd", "Button1", "N3", "Title"};
    const struct {
        const char* text;
        bool codeName;
    } cases[] = {
        {"Reply", false},         {"Reply all", false},      {"Search...", false},  {"&Close", false},
        {"InBox", false},         {"OutBox", false},         {"New Mail", false},   {"From:", false},
        {"SpeedButtonReply", true}, {"ButtonAdd", true},     {"FTrovik", true},     {"ThemesForm", true},
        {"ThemeEditForm", true},  {"EditorItalic", true},    {"SvrForm", true},     {"TMailListView", true},
        {"Button1", true},        {"N3", true},              {"Title", false},      {"Phone 1", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LooksLikeCodeName(QString::fromUtf8(c.text), names), c.codeName) << c.text;
}

// A window that breaks each rule is told so; one that keeps them is not.
TEST(WindowRuleTexts, AWindowBreakingTheRulesIsTold) {
    QWidget wide;
    wide.setObjectName("MainPanel");
    wide.setWindowTitle("ThemesForm");
    wide.resize(1400, 500);
    auto* label = new QLabel("Label1", &wide);
    label->setObjectName("Label1");
    wide.show();
    const QStringList faults = WindowRuleFaults("wide", &wide, QSize(1280, 800));
    EXPECT_EQ(faults.size(), 3) << faults.join('\n').toStdString();

    QWidget fine;
    fine.setWindowTitle("Themes");
    fine.resize(800, 600);
    (new QLabel("Name", &fine))->setObjectName("LabelName");
    fine.show();
    EXPECT_TRUE(WindowRuleFaults("fine", &fine, QSize(1280, 800)).isEmpty());
}

// Controls of one parent that cover each other are told; side by side they are not.
TEST(WindowRuleTexts, ControlsThatCoverEachOtherAreTold) {
    QWidget window;
    window.setWindowTitle("Rules");
    window.resize(400, 300);
    auto* list = new QListWidget(&window);
    list->setObjectName("RuleList");
    list->setGeometry(10, 10, 240, 100);
    auto* button = new QPushButton("Add", &window);
    button->setObjectName("ButtonAdd");
    button->setGeometry(220, 10, 80, 24);
    window.show();
    const QStringList faults = WindowRuleFaults("rules", &window, QSize(1280, 800));
    ASSERT_EQ(faults.size(), 1) << faults.join('\n').toStdString();
    EXPECT_TRUE(faults[0].contains("RuleList and ButtonAdd")) << faults[0].toStdString();

    button->move(260, 10);
    EXPECT_TRUE(WindowRuleFaults("rules", &window, QSize(1280, 800)).isEmpty());
}

}  // namespace

// The windows are looked at on a laptop's screen, 1280x800, where the offscreen platform's own is
// smaller; then the shared test run.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" LAPTOP_SCREEN);
    return RunTests(argc, argv, true);
}
