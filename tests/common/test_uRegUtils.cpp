/*
 * Tests the settings helpers that read and write through TRegistry: program paths, notify
 * directories and files, one-shot flags that run a command sequence, the mail view's sort, columns
 * and height, and ShowDefOption. TempRoot provides the settings and the directories each test
 * uses. The command tests run their commands through /bin/sh.
 */
#include "TempRoot.h"
#include "core/NuvixError.h"
#include "settings/Registry.h"
#include "uNotify.h"
#include "uProcessUtils.h"
#include "uRegUtils.h"
#include "uWorkDirs.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Writes an integer only for an Int variant, so a test can store a number as a string on purpose.
void setValue(const QString& key, const QString& name, const QVariant& v) {
    TRegistry reg;
    reg.OpenKey(key, true);
    if (v.typeId() == QMetaType::Int)
        reg.WriteInteger(name, v.toInt());
    else
        reg.WriteString(name, v.toString());
}
const QString kNuvix = "\\Software\\Morvane\\Nuvix";
}  // namespace

TEST(ProgramPaths, FileCheckExceptForTheTrayProgram) {
    TempRoot env;
    QTemporaryDir dir;
    const QString existing = dir.filePath("prog");
    QFile(existing).open(QIODevice::WriteOnly);
    const QString gone = dir.filePath("deleted");

    // key defaults to the main key. Only the shell extension's path is under Modules.
    struct Case { const char* value; QString (*getter)(); bool checked; QString key = kNuvix; };
    // checked tells whether the getter returns an empty string when the file is gone. The tray
    // program's path is returned as stored.
    const Case cases[] = {
        {"NuvixSrv", GetServerPath, false}, {"Editor", GetEditorPath, true},
        {"FilterApp", GetFilterAppPath, true}, {"ImpCont", GetImpContPath, true},
        {"ImpMail", GetImpMailPath, true}, {"Search", GetSearchAppPath, true},
        {"MapiDLL", GetMapiDllPath, true}, {"ThemeEditor", GetThemeEditorPath, true},
        {"Nuvix", GetShellExtensionPath, true, kNuvix + "\\Modules"},
    };
    for (const Case& c : cases) {
        setValue(c.key, c.value, existing);
        EXPECT_EQ(c.getter(), existing) << c.value;
        setValue(c.key, c.value, gone);
        EXPECT_EQ(c.getter(), c.checked ? QString() : gone) << c.value;
    }
    setValue(kNuvix, "Editor", existing);
    // uMailUtils::GetEditorPath reads the same value.
    EXPECT_EQ(uMailUtils::GetEditorPath(), existing);
}

TEST(NotifyDirs, TrailingSlashOnceAndEmptyForMissing) {
    TempRoot env;
    // With or without a trailing slash, the directory comes back with exactly one.
    for (const QString& v : {env.root() + "/shlbox", env.root() + "/shlbox/"}) {
        setValue(kNuvix, "shlBox", v);
        EXPECT_EQ(GetShellNotifyDir(), env.root() + "/shlbox/");
    }
    setValue(kNuvix, "srvBox", env.root() + "/nowhere");
    // A missing directory gives an empty path, and writing the notify file there fails.
    EXPECT_EQ(GetServerNotifyDir(), QString());
    EXPECT_FALSE(WriteServerNotifyFile("SEND"));
}

TEST(NotifyFiles, WrittenWholeWithoutLineEnd) {
    TempRoot env;
    ASSERT_TRUE(WriteServerNotifyFile("READ"));
    QFile f(env.srvBox() + "nuvix.not");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // nuvix.not holds exactly the text given.
    EXPECT_EQ(f.readAll(), "READ");
    // Only the shell file's existence is checked.
    ASSERT_TRUE(WriteShellNotifyFile());
    EXPECT_TRUE(QFile::exists(env.shlBox() + "nuvix.not"));
}

TEST(OneShotFlags, FirstRunRunsEachCommandOnceInTurnWhileTheEventLoopGoesOn) {
    TempRoot env;
    const QString log = env.dir() + "/log";
    const QString go = env.dir() + "/go";
    // The first command waits (at most 10 s) for the test to let it go; the event loop must run
    // meanwhile, and the second command must wait for the first.
    setValue(kNuvix + "\\OfficeParams", "b",
             QString("/bin/sh -c \"for i in $(seq 200); do [ -e '%1' ] && break; sleep 0.05; done; echo first >> '%2'\"")
                 .arg(go, log));
    setValue(kNuvix + "\\OfficeParams", "a", QString("/bin/sh -c \"echo second >> '%1'\"").arg(log));
    // With FirstRun at 1, RunFirstRunSequence starts the commands and sets FirstRun to 0, so a
    // second call starts nothing.
    setValue(kNuvix, "FirstRun", 1);
    // The QPointer becomes null once the sequence deletes itself.
    QPointer<TCommandSequence> sequence = RunFirstRunSequence();
    ASSERT_TRUE(sequence);
    EXPECT_EQ(RunFirstRunSequence(), nullptr);  // the next start runs none
    QSignalSpy finished(sequence.data(), &TCommandSequence::Finished);
    bool timerRan = false;
    // A 50 ms timer that fires while the first command is still waiting shows that the event loop
    // is not blocked.
    QTimer::singleShot(50, [&] { timerRan = true; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return timerRan; }, 5000));
    // No log means the first command has not written yet and the second has not started.
    EXPECT_FALSE(QFile::exists(log));  // nothing ran past the waiting command
    // Creating the file releases the waiting command.
    QFile(go).open(QIODevice::WriteOnly);
    ASSERT_TRUE(finished.wait(20000));
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "first\nsecond\n");  // registry order, each after the previous ended
    EXPECT_TRUE(QTest::qWaitFor([&] { return sequence.isNull(); }, 5000));  // it cleans up after itself
    TRegistry reg;
    reg.OpenKey(kNuvix, false);
    EXPECT_EQ(reg.ReadInteger("FirstRun"), 0);

    setValue(kNuvix, "FirstRun", 2);
    // A value of 2 is not taken and is left as it was.
    EXPECT_FALSE(TakeFirstRun());
    EXPECT_EQ(reg.ReadInteger("FirstRun"), 2);
    EXPECT_FALSE(TakeStartOnlineHelp());  // absent counts as 0
}

TEST(OneShotFlags, CommandSequenceReportsEachExitCode) {
    // Five commands: a nonzero exit, a program that does not exist, one killed by a signal, an
    // empty command and a clean exit.
    QPointer<TCommandSequence> s = TCommandSequence::Start(
        {"/bin/sh -c \"exit 3\"", "/nonexistent/program", "/bin/sh -c \"kill -9 $$\"", "", "/bin/true"});
    QSignalSpy each(s.data(), &TCommandSequence::CommandFinished);
    QSignalSpy finished(s.data(), &TCommandSequence::Finished);
    ASSERT_TRUE(finished.wait(20000));
    QList<int> codes;
    for (const auto& args : each)
        codes << args.at(1).toInt();
    EXPECT_EQ(codes, QList<int>({3, -1, -1, -1, 0}));
}

TEST(ViewSettings, SortColumnsHeightAndWrongTypes) {
    TempRoot env;
    // Preset values show what LoadSortSettings overwrites and what it leaves alone.
    int column = 5;
    quint8 direction = 7;
    LoadSortSettings(12, column, direction);
    // direction keeps its preset value when there is no key.
    EXPECT_EQ(column, -1);  // no key for the folder
    EXPECT_EQ(direction, 7);

    SaveSortSettings(12, 3, 1);
    LoadSortSettings(12, column, direction);
    EXPECT_EQ(column, 3);
    EXPECT_EQ(direction, 1);

    // 258 is 256 + 2, so the single byte read back is 2.
    setValue(kNuvix + "\\MV\\MV12", "SortOrder", 258);  // read back as one byte
    LoadSortSettings(12, column, direction);
    EXPECT_EQ(direction, 2);
    setValue(kNuvix + "\\MV\\MV12", "SortOrder", QString("1"));  // wrong type
    LoadSortSettings(12, column, direction);
    // A string where a number belongs sets the column to -1.
    EXPECT_EQ(column, -1);

    // The defaults before anything is saved: an empty columns order, a height of -1 and
    // ShowDefOption 1.
    EXPECT_EQ(LoadColumnsOrder(), QString());
    SaveColumnsOrder("0,2,1");
    EXPECT_EQ(LoadColumnsOrder(), "0,2,1");
    EXPECT_EQ(LoadMailViewHeight(), -1);
    SaveMailViewHeight(240);
    EXPECT_EQ(LoadMailViewHeight(), 240);
    EXPECT_EQ(GetShowDefOption(), 1);
    SetShowDefOption(0);
    EXPECT_EQ(GetShowDefOption(), 0);
}

TEST(ShowDefOption, MadeByTheSetupKeptOverAnAnswerAndRequiredWhenRead) {
    TempRoot env;
    EXPECT_EQ(GetShowDefOption(), 1);  // the set-up made it
    SetShowDefOption(0);
    SetupRoot(env.root(), env.binDir());  // set-up run again: the answer stays
    EXPECT_EQ(GetShowDefOption(), 0);

    TRegistry reg;
    reg.OpenKey(kNuvix, false);
    reg.WriteString("ShowDefOption", "1");  // another type
    // A string value and a missing value both make the getter throw RegistryError.
    EXPECT_THROW(GetShowDefOption(), RegistryError);
    reg.DeleteValue("ShowDefOption");
    EXPECT_THROW(GetShowDefOption(), RegistryError);
    SetShowDefOption(1);  // the key is there: the value is written
    EXPECT_EQ(GetShowDefOption(), 1);

    TempRoot bare(false);  // no settings at all: neither read nor write makes anything
    EXPECT_THROW(GetShowDefOption(), RegistryError);
    EXPECT_THROW(SetShowDefOption(0), RegistryError);
    // Neither the failed read nor the failed write created the main key.
    EXPECT_FALSE(TRegistry().KeyExists(kNuvix));
}
