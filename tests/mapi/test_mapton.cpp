// libmapton.so as a Simple MAPI client sees it: loaded by a C program with dlopen, its exports
// called, and what a stand-in editor receives on its command line.
#include "EmailObject.h"
#include "MailComponent.h"
#include "TempRoot.h"
#include "settings/Registry.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Built binaries are found in the directory named by an environment variable.
QString bin(const char* name) { return qEnvironmentVariable("NUVIX_BIN_DIR") + u'/' + QLatin1String(name); }

class Mapton : public ::testing::Test {
protected:
    TempRoot env;
    // Initialized from env, which is declared first, so env.dir() is already valid here.
    QString out = env.dir() + QStringLiteral("/editor-out");

    void SetUp() override {
        MailComponentInit();
        QDir().mkpath(out);
        // The stand-in editor keeps its argument and a copy of the file it was handed.
        const QString editor = env.dir() + QStringLiteral("/fake-editor");
        QFile f(editor);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The script strips the '/MapiSend=' prefix to find the file, copies it, then renames its
        // temporaries into place. args is renamed last, so once it exists, received.eml is
        // complete.
        f.write(QStringLiteral("#!/bin/sh\nfile=\"${1#/MapiSend=}\"\ncp \"$file\" '%1/received.tmp'\n"
                               "printf '%s' \"$1\" > '%1/args.tmp'\nmv '%1/received.tmp' '%1/received.eml'\n"
                               "mv '%1/args.tmp' '%1/args'\n")
                    .arg(out)
                    .toUtf8());
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        registerEditor(editor);
    }
    void registerEditor(const QString& path) {
        TRegistry reg;
        reg.OpenKey(QStringLiteral("\\Software\\Morvane\\Nuvix"), true);
        reg.WriteString(QStringLiteral("Editor"), path);
    }
    // Runs the C client; its exit code (0: every result as expected).
    int client(const QStringList& args, QString* output = nullptr) {
        QProcess p;
        // The library path goes first, where mapi_client reads argv[1], followed by the mode and
        // its arguments.
        p.start(bin("mapi_client"), QStringList{bin("libmapton.so")} + args);
        EXPECT_TRUE(p.waitForFinished(60000));
        if (output)
            *output = QString::fromUtf8(p.readAllStandardOutput());
        const QByteArray err = p.readAllStandardError();
        // Anything on the client's stderr, such as a mismatch or a missing export, fails the test
        // even when the exit code is 0.
        if (!err.isEmpty())
            ADD_FAILURE() << err.toStdString();
        // A crashed client gives -1, which no test expects.
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }
    // What the editor was handed, once it has run.
    std::unique_ptr<EmailObject> received(QString* argument) {
        (void)QTest::qWaitFor([&] { return QFile::exists(out + QStringLiteral("/args")); }, 30000);
        // The wait above allows up to 30 seconds for args, the file the editor writes last. Its
        // result is ignored, so an editor that never ran shows up as this failed open.
        QFile a(out + QStringLiteral("/args"));
        EXPECT_TRUE(a.open(QIODevice::ReadOnly)) << "the editor was not started";
        *argument = QString::fromUtf8(a.readAll());
        return EmailObject::fromFile(out + QStringLiteral("/received.eml"));
    }
    // The directories under the work directory. A SendMail call that leaves nothing behind keeps
    // this list empty.
    QStringList workSubdirectories() const { return QDir(env.workDir()).entryList(QDir::Dirs | QDir::NoDotAndDotDot); }
};

}  // namespace

TEST_F(Mapton, OnlyTheTwelveFunctionsAreExported) {
    QProcess nm;
    // Only lines with three fields and type T count: functions defined in the text section. Data
    // symbols and other kinds are left out.
    nm.start(QStringLiteral("nm"), {QStringLiteral("-D"), QStringLiteral("--defined-only"), bin("libmapton.so")});
    ASSERT_TRUE(nm.waitForFinished(60000));
    QStringList names;
    for (const QString& line : QString::fromUtf8(nm.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList parts = line.split(u' ', Qt::SkipEmptyParts);
        if (parts.size() == 3 && parts[1] == QLatin1String("T"))
            names << parts[2];
    }
    names.sort();
    EXPECT_EQ(names, (QStringList{"MAPIAddress", "MAPIDeleteMail", "MAPIDetails", "MAPIFindNext", "MAPIFreeBuffer",
                                  "MAPILogoff", "MAPILogon", "MAPIReadMail", "MAPIResolveName", "MAPISaveMail",
                                  "MAPISendDocuments", "MAPISendMail"}));
}

TEST_F(Mapton, EveryOtherExportAnswersNotSupportedAndANullMessageFails) {
    EXPECT_EQ(client({QStringLiteral("stubs")}), 0);
    // None of the stubs or the NULL send created a directory under the work directory.
    EXPECT_TRUE(workSubdirectories().isEmpty());
}

TEST_F(Mapton, SendMailHandsTheEditorAFileInADirectoryOfItsOwn) {
    const QString first = env.dir() + QStringLiteral("/first file.txt");
    const QString second = env.dir() + QStringLiteral("/second.bin");
    {
        QFile f(first);
        f.open(QIODevice::WriteOnly);
        f.write("one");
        QFile g(second);
        g.open(QIODevice::WriteOnly);
        g.write(QByteArray("\x00\x01\x02", 3));
    }
    QString output;
    // A missing path sits between two real files. The call still succeeds and prints only its one
    // result line.
    EXPECT_EQ(client({QStringLiteral("send"), first, env.dir() + QStringLiteral("/missing.txt"), second}, &output), 0);
    EXPECT_EQ(output.trimmed(), "MAPISendMail 0");

    QString argument;
    std::unique_ptr<EmailObject> m = received(&argument);
    // One argument "/MapiSend=<file>", the file in a new GUID directory under WorkDir, which
    // now belongs to the editor.
    static const QRegularExpression shape(QStringLiteral("^/MapiSend=(.*/\\{[0-9A-F-]{36}\\}/)\\{[0-9A-F-]{36}\\}\\.eml$"));
    const QRegularExpressionMatch match = shape.match(argument);
    ASSERT_TRUE(match.hasMatch()) << argument.toStdString();
    EXPECT_EQ(QDir(match.captured(1)).absolutePath(), QDir(env.workDir()).absoluteFilePath(workSubdirectories().value(0)));
    EXPECT_EQ(m->subject(), "Report attached");
    EXPECT_TRUE(m->plainTextBody().startsWith("Please see the files."));
    EXPECT_EQ(m->fromName(), "The Sender");
    EXPECT_EQ(m->fromAddress(), "sender@example.org");
    ASSERT_EQ(m->numTo(), 1);
    EXPECT_EQ(m->toAddr(0), "ann@example.org");
    EXPECT_EQ(m->toName(0), "Ann");
    // A name-only recipient appears in the To header text but not among the parsed addresses,
    // which hold just one.
    EXPECT_TRUE(m->header(QStringLiteral("To")).contains("Only A Name"));
    ASSERT_EQ(m->numCc(), 1);
    EXPECT_EQ(m->ccAddr(0), "carl@example.org");
    ASSERT_EQ(m->numBcc(), 1);
    EXPECT_EQ(m->bccAddr(0), "hidden@example.org");
    // The MAPI_ORIG recipient's address appears nowhere in the MIME text.
    EXPECT_FALSE(m->toMime().contains("ignored@example.org"));
    ASSERT_EQ(m->numAttachments(), 2);  // the missing file is simply not attached
    EXPECT_EQ(m->attachmentFileName(0), "first file.txt");
    EXPECT_EQ(m->attachmentData(0), "one");
    EXPECT_EQ(m->attachmentFileName(1), "second.bin");
    EXPECT_EQ(m->attachmentData(1), QByteArray("\x00\x01\x02", 3));
}

TEST_F(Mapton, TextsAreWindows1252UnlessUtf8) {
    for (const char* mode : {"latin1", "utf8"}) {
        // The output directory is emptied before each mode, so received() cannot pick up the
        // previous run's files.
        QDir(out).removeRecursively();
        QDir().mkpath(out);
        EXPECT_EQ(client({QString::fromLatin1(mode)}), 0) << mode;
        QString argument;
        std::unique_ptr<EmailObject> m = received(&argument);
        EXPECT_EQ(m->subject(), QStringLiteral(u"Grüße")) << mode;
        // Counts without pointers yield no recipients and no attachments.
        EXPECT_EQ(m->numTo() + m->numCc() + m->numBcc() + m->numAttachments(), 0) << mode;
        // Without lpOriginator the message has an empty sender address.
        EXPECT_EQ(m->fromAddress(), "") << mode;
    }
}

TEST_F(Mapton, WithoutAnEditorOrAWorkDirectoryTheCallFailsAndLeavesNothing) {
    // With the editor path pointing at nothing, the call must fail and leave no work directory
    // behind.
    registerEditor(env.dir() + QStringLiteral("/no-such-editor"));
    EXPECT_EQ(client({QStringLiteral("fail")}), 0);
    EXPECT_TRUE(workSubdirectories().isEmpty());

    registerEditor(env.dir() + QStringLiteral("/fake-editor"));
    TRegistry reg;
    reg.OpenKey(QStringLiteral("\\Software\\Morvane\\Nuvix"), true);
    // An empty WorkDir is the second failure case. The registered editor works, yet it must not be
    // started, as the absent args file shows.
    reg.WriteString(QStringLiteral("WorkDir"), QString());
    EXPECT_EQ(client({QStringLiteral("fail")}), 0);
    EXPECT_FALSE(QFile::exists(out + QStringLiteral("/args")));
}
