// The language file reader and the caption loaders.
#include "IniFile.h"
#include "TempRoot.h"
#include "cMailListView.h"
#include "settings/Registry.h"
#include "uLanguage.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// Writes the language directory and file name where GetLanguageFilePath and ApplyLanguageFile read
// them.
void SetLanguage(const QString& path, const QString& code) {
    TRegistry reg;
    reg.OpenKey(QStringLiteral("\\Software\\Morvane\\Nuvix\\Lang"), true);
    reg.WriteString(QStringLiteral("path"), path);
    reg.WriteString(QStringLiteral("langcode"), code);
}

// On failure, ASSERT_TRUE returns only from this helper, not from the calling test.
void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

}  // namespace

// Section and key names match regardless of case, and a line starting with ';' is skipped. Values
// are trimmed but keep inner semicolons and commas, the first of two equal keys and of two equal
// sections wins, and quotes of either kind are removed without trimming inside.
TEST(IniFile, FollowsTheProfileRules) {
    const TIniFile ini = TIniFile::FromBytes(
        "\xEF\xBB\xBF[Form]\r\n"
        "; Button1=comment\r\n"
        "Button1 = Send; now, please \r\n"
        "BUTTON1=second wins not\r\n"
        "no equals sign here\r\n"
        "Quoted=\"  padded  \"\n"
        "Single='x'\n"
        "Empty=\n"
        "[form]\n"
        "Other=from the repeated section\n"
        "[Next]\n"
        "Key=next value\n");
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"Form", "Button1", "Send; now, please"},
        {"FORM", "button1", "Send; now, please"},
        {"Form", "Quoted", "  padded  "},
        {"Form", "Single", "x"},
        {"Form", "Empty", ""},
        {"Form", "no equals sign here", "<default>"},
        {"Form", "Other", "<default>"},
        {"next", "KEY", "next value"},
        {"Missing", "Key", "<default>"},
    };
    // Every lookup passes <default> as fallback, so Empty returning an empty string shows a key
    // that is present. The line without '=' and the key in the repeated section are not found.
    for (const Case& c : cases)
        EXPECT_EQ(ini.ReadString(QString::fromUtf8(c.section), QString::fromUtf8(c.key), QStringLiteral("<default>")),
                  QString::fromUtf8(c.expected))
            << c.section << "/" << c.key;
}

// Bytes that are not valid UTF-8 are read as Windows-1252, while the second value, valid UTF-8,
// reads as UTF-8 to the same letters.
TEST(IniFile, FallsBackToWindows1252) {
    EXPECT_EQ(TIniFile::FromBytes("[S]\nK=Preis \x80 5, gr\xF6\xDF" "e\n").ReadString("S", "K", {}),
              QStringLiteral("Preis \u20ac 5, gr\u00f6\u00dfe"));
    EXPECT_EQ(TIniFile::FromBytes("[S]\nK=gr\xC3\xB6\xC3\x9F" "e\n").ReadString("S", "K", {}),
              QStringLiteral("gr\u00f6\u00dfe"));
}

// GetLanguageFilePath is empty when the code is empty or the directory does not exist. Otherwise
// it joins directory and code with one slash, even when the directory already ends in one.
TEST(LanguageFile, PathNeedsDirectoryAndCode) {
    TempRoot env;
    const QString dir = env.dir() + QStringLiteral("/lang");
    QDir().mkpath(dir);
    SetLanguage(dir, QString());
    EXPECT_EQ(GetLanguageFilePath(), QString());
    SetLanguage(dir + QStringLiteral("/missing"), QStringLiteral("de.ini"));
    EXPECT_EQ(GetLanguageFilePath(), QString());
    SetLanguage(dir, QStringLiteral("de.ini"));
    EXPECT_EQ(GetLanguageFilePath(), dir + QStringLiteral("/de.ini"));
    SetLanguage(dir + u'/', QStringLiteral("de.ini"));
    EXPECT_EQ(GetLanguageFilePath(), dir + QStringLiteral("/de.ini"));
}

namespace {

// A small form with one control of every kind the loaders serve.
struct Form {
    // Declared first because members are initialised in declaration order: each control after it
    // takes window as parent and is deleted with it.
    QWidget window;
    QToolButton* speed = new QToolButton(&window);
    QPushButton* button = new QPushButton(QStringLiteral("built-in"), &window);
    QCheckBox* check = new QCheckBox(&window);
    QRadioButton* radio = new QRadioButton(&window);
    QLabel* label = new QLabel(&window);
    QLabel* editLabel = new QLabel(&window);
    QLineEdit* edit = new QLineEdit(&window);
    QGroupBox* group = new QGroupBox(&window);
    QTabWidget* tabs = new QTabWidget(&window);
    // Created without a parent; addTab below reparents it into the tab widget.
    QWidget* page = new QWidget;
    QAction* action = new QAction(&window);
    TMailListView* list = new TMailListView(&window);

    // The object names are the keys looked up in the file, as Button1=Senden sets the button's
    // text.
    Form() {
        speed->setObjectName("SpeedButton1");
        button->setObjectName("Button1");
        check->setObjectName("CheckBox1");
        radio->setObjectName("RadioButton1");
        label->setObjectName("Label1");
        edit->setObjectName("LabeledEdit1");
        // The test reads the labeled edit's caption from this buddy label.
        editLabel->setBuddy(edit);
        group->setObjectName("GroupBox1");
        page->setObjectName("TabSheet1");
        tabs->addTab(page, QStringLiteral("page"));
        action->setObjectName("Action1");
        list->setObjectName("MailListView");
    }

    // The last argument of each loader is the default caption for an absent key; with a null ini
    // nothing changes.
    void Load(const TIniFile* ini) {
        const QString s = QStringLiteral("MailListForm");
        LoadSpeedButtonCaption(s, ini, speed, "Speed");
        LoadButtonCaption(s, ini, button, "Button");
        LoadCheckBoxCaption(s, ini, check, "Check");
        LoadRadioButtonCaption(s, ini, radio, "Radio");
        LoadLabelCaption(s, ini, label, "Label");
        LoadLabeledEditCaption(s, ini, edit, "Edit");
        LoadGroupBoxCaption(s, ini, group, "Group");
        LoadTabSheetCaption(s, ini, page, "Tab");
        LoadActionCaption(s, ini, action, "Action");
        // Column captions come from the MailListView section, keyed by the name plus the column
        // index, so column 2 reads MailListView2.
        LoadColumnCaption("MailListView", ini, list, "From", 2);
        // The date column gets a semicolon list of captions; which one shows follows the folder
        // type set on the list.
        LoadColumnCaption("MailListView", ini, list, "Received;Created;Sent;Deleted;Date", 4);
        // An index equal to ColumnCount() lies past the last column, and the final check shows it
        // changes nothing.
        LoadColumnCaption("MailListView", ini, list, "Folder", list->ColumnCount());
    }
};

}  // namespace

TEST(CaptionLoaders, SetCaptionsFromTheFileWithDefaults) {
    const TIniFile ini = TIniFile::FromBytes(
        "[MailListForm]\nButton1=Senden\nCheckBox1=\nLabeledEdit1=Name\nTabSheet1=Seite\nAction1=Aktion\n"
        "GroupBox1=Gruppe\nSpeedButton1=Schnell\nRadioButton1=Radio!\n"
        "[MailListView]\nMailListView2=Von\nMailListView4=Empfangen;Erstellt;Gesendet;Geloescht;Datum\n"
        "MailListView6=Ordner\n");
    Form f;
    f.Load(&ini);
    EXPECT_EQ(f.button->text(), "Senden");
    EXPECT_EQ(f.check->text(), "");  // present but empty: the caption is emptied
    EXPECT_EQ(f.label->text(), "Label");  // absent: the default
    EXPECT_EQ(f.editLabel->text(), "Name");
    EXPECT_EQ(f.tabs->tabText(0), "Seite");
    EXPECT_EQ(f.action->text(), "Aktion");
    EXPECT_EQ(f.group->title(), "Gruppe");
    EXPECT_EQ(f.speed->text(), "Schnell");
    EXPECT_EQ(f.radio->text(), "Radio!");
    EXPECT_EQ(f.list->Model()->Column(2).Text, "Von");
    // DateCaptions is indexed by folder type, not by position in the list: type 5 gets the third
    // caption.
    EXPECT_EQ(f.list->DateCaptions()[5], "Gesendet");
    f.list->SetFolderType(4);
    EXPECT_EQ(f.list->Model()->Column(4).Text, "Geloescht");
    // Column 6 does not exist in a list of six columns: nothing happens.
    EXPECT_EQ(f.list->ColumnCount(), 6);
}

// Without a file the built-in texts stay. ApplyLanguageFile returns false and skips the callback
// when the named file is missing, and returns true after running it once the file exists.
TEST(CaptionLoaders, WithoutFileNothingChanges) {
    Form f;
    f.Load(nullptr);
    EXPECT_EQ(f.button->text(), "built-in");
    EXPECT_EQ(f.tabs->tabText(0), "page");

    TempRoot env;
    SetLanguage(env.dir(), QStringLiteral("none.ini"));
    EXPECT_FALSE(ApplyLanguageFile([&](const TIniFile& ini) { f.Load(&ini); }));
    EXPECT_EQ(f.button->text(), "built-in");

    WriteFile(env.dir() + QStringLiteral("/none.ini"), "[MailListForm]\nButton1=From the file\n");
    EXPECT_TRUE(ApplyLanguageFile([&](const TIniFile& ini) { f.Load(&ini); }));
    EXPECT_EQ(f.button->text(), "From the file");
    EXPECT_EQ(f.label->text(), "Label");
}
