// The siftra program as a real process on a real store: the command line decides whether rules
// run without a window (no display needed) or the window opens.
#include "RulesFixture.h"
#include "settings/Registry.h"
#include "uDataUtilities.h"

#include <QProcess>

namespace {

struct SiftraRun {
    int exitCode = -1;
    QString err;
};

struct SiftraProcess : RulesFixture {
    int work = 0;
    int sorted = 0, staged = 0, other = 0;
    int toWork = 0, colour = 0, inactiveDelete = 0;

    void SetUp() override {
        work = AddFolder("Work");
        toWork = AddRule({.order = 0, .subject = "*report*", .folder = work});
        colour = AddRule({.order = 1, .subject = "*report*", .action = 3, .color = 0x0000FF});
        inactiveDelete = AddRule({.active = 0, .order = 2, .subject = "*", .action = 2});
        sorted = AddMail("report 1", InboxId);
        staged = AddMail("report 2", StagingFolderId);
        other = AddMail("hello", InboxId);
    }

    // Without any display: the run mode must not need one.
    QProcess* Start(const QStringList& args) const {
        auto* p = new QProcess;
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
            e.remove(name);
        p->setProcessEnvironment(e);
        p->start(env.binDir() + "/siftra", args);
        return p;
    }
    SiftraRun Siftra(const QStringList& args) const {
        std::unique_ptr<QProcess> p(Start(args));
        EXPECT_TRUE(p->waitForFinished(60000)) << args.join(' ').toStdString();
        return {p->exitStatus() == QProcess::NormalExit ? p->exitCode() : -1, QString::fromLocal8Bit(p->readAllStandardError())};
    }
    QString Snapshot() const {
        QSqlQuery q = MailStore::run(env.db(), "select ID, ID_Folder, Color from Mail order by ID");
        QString s;
        while (q.next())
            s += QStringLiteral("%1/%2/%3 ").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
        return s;
    }
};

TEST_F(SiftraProcess, RunsRulesWithoutAWindow) {
    const QString f = QString::number(InboxId);
    // -f alone: every active rule in order on the folder (the colour rule finds the inbox emptied).
    EXPECT_EQ(Siftra({"-f", f}).exitCode, 0);
    EXPECT_EQ(MailColumn(sorted, "ID_Folder").toInt(), work);
    EXPECT_TRUE(MailColumn(sorted, "Color").isNull());
    EXPECT_EQ(MailColumn(staged, "ID_Folder").toInt(), StagingFolderId);

    // -r with a rule ID, then -f: that rule on that folder.
    EXPECT_EQ(Siftra({"-r", QString::number(colour), "-F", QString::number(work)}).exitCode, 0);
    EXPECT_EQ(MailColumn(sorted, "Color").toInt(), 0xFF);

    // -r with a word: every active rule on the staging folder.
    EXPECT_EQ(Siftra({"-r", "all", "-b"}).exitCode, 0);
    EXPECT_EQ(MailColumn(staged, "ID_Folder").toInt(), work);

    // -r with an ID alone: that rule on the staging folder, whether it is active or not.
    const int stagedAgain = AddMail("x", StagingFolderId);
    EXPECT_EQ(Siftra({"-r", QString::number(inactiveDelete)}).exitCode, 0);
    EXPECT_FALSE(MailColumn(stagedAgain, "ID").isValid());
    EXPECT_TRUE(MailColumn(other, "ID").isValid());
}

TEST_F(SiftraProcess, FailuresEndWithExitCodeOneAndChangeNothing) {
    const QString before = Snapshot();
    const SiftraRun unknown = Siftra({"-f", QString::number(InboxId), "-r", "999"});
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_TRUE(unknown.err.contains("999")) << unknown.err.toStdString();

    const SiftraRun notANumber = Siftra({"-f", "abc"});
    EXPECT_EQ(notANumber.exitCode, 1);
    EXPECT_TRUE(notANumber.err.contains("'abc' is not a valid integer value")) << notANumber.err.toStdString();

    env.exec("create trigger refuse_move before update of ID_Folder on Mail begin select raise(abort, 'move refused'); end");
    const SiftraRun engine = Siftra({"-f", QString::number(InboxId)});
    EXPECT_EQ(engine.exitCode, 1);
    EXPECT_TRUE(engine.err.contains("move refused")) << engine.err.toStdString();
    EXPECT_EQ(Snapshot(), before);

    TRegIniFile(QStringLiteral("\\Software\\Morvane\\Nuvix")).WriteString("DB", "path", env.dir() + "/nowhere");
    const SiftraRun noStore = Siftra({"-r", "all"});
    EXPECT_EQ(noStore.exitCode, 1);
    EXPECT_TRUE(noStore.err.contains("is missing!")) << noStore.err.toStdString();
}

TEST_F(SiftraProcess, WithoutRunSwitchesTheWindowOpensAndNothingRuns) {
    const QString before = Snapshot();
    std::vector<std::unique_ptr<QProcess>> windows;
    auto start = [&](const QStringList& args) {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert("QT_QPA_PLATFORM", "offscreen");
        windows.emplace_back(new QProcess);
        windows.back()->setProcessEnvironment(e);
        windows.back()->start(env.binDir() + "/siftra", args);
    };
    for (const QStringList& args : {QStringList{}, QStringList{"-r"}, QStringList{"-f", "-1"}, QStringList{"-x", "1"}})
        start(args);
    // Started last, a run on a folder without mail ends once it has loaded and run the rules: by
    // then a window that ran them would have changed the store or ended.
    start({"-f", QString::number(work)});
    std::unique_ptr<QProcess> witness = std::move(windows.back());
    windows.pop_back();
    ASSERT_TRUE(witness->waitForFinished(60000));
    EXPECT_EQ(witness->exitCode(), 0);
    for (auto& w : windows)
        EXPECT_FALSE(w->waitForFinished(1)) << "ended: " << w->arguments().join(' ').toStdString();
    EXPECT_EQ(Snapshot(), before);
    for (auto& w : windows) {
        w->kill();
        w->waitForFinished();
    }
}

}  // namespace
