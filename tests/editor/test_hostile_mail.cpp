// The editor against received mail that attacks: a message that tries to read the user's files or
// reach the network, opened in every mode that shows a received message; messages beyond the
// bounds of what the editing surface lays out; a page that stops or is not ready in time. What
// the editor loads itself (the message's own pictures, a picture from the file dialog, a theme's
// background, the signature) still shows.
#include "EditorFixture.h"
#include "HostileMail.h"
#include "MailComponent.h"
#include "ModalDialogs.h"
#include "PreviewLimits.h"
#include "store/MailStore.h"
#include "uDataUtilities.h"
#include "uWorkDirs.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <gtest/gtest.h>

#include <csignal>
#include <vector>
#include <sys/stat.h>

namespace {

QByteArray HtmlMessage(const QByteArray& html) {
    return "From: Ann <ann@example.org>\r\nTo: bob@example.org\r\nSubject: Figures\r\nMIME-Version: 1.0\r\n"
           "Content-Type: text/html; charset=utf-8\r\n\r\n" + html + "\r\n";
}

// A picture that comes with the message (cid:picture@test, id "inline").
QByteArray MessageWithPicture() {
    return "From: Ann <ann@example.org>\r\nTo: bob@example.org\r\nSubject: Picture\r\nMIME-Version: 1.0\r\n"
           "Content-Type: multipart/related; boundary=\"rel\"; type=\"text/html\"\r\n\r\n"
           "--rel\r\nContent-Type: text/html; charset=utf-8\r\n\r\n<p>Here is the picture.</p><img id=\"inline\" "
           "src=\"cid:picture@test\">\r\n"
           "--rel\r\nContent-Type: image/png\r\nContent-Transfer-Encoding: base64\r\nContent-ID: <picture@test>\r\n\r\n" +
           HostileMail::kPng.toBase64() + "\r\n--rel--\r\n";
}

QVariant Eval(TEditorForm& w, const QString& script) { return EditorProbe::eval(*w.Editor(), script); }

// Whether the picture at `url` loads in the window's page, by the page's own rules.
bool PictureLoads(TEditorForm& w, const QString& url) {
    Eval(w, QStringLiteral("window.nuvixProbe = new Image(); nuvixProbe.src = %1; true").arg(
                QStringLiteral("'%1'").arg(QString(url).replace(QLatin1Char('\''), QStringLiteral("\\'")))));
    return QTest::qWaitFor([&] { return Eval(w, QStringLiteral("nuvixProbe.naturalWidth")).toInt() > 0; }, 10000);
}

// Whether the element's picture loads.
bool ElementPictureShows(TEditorForm& w, const QString& id) {
    return QTest::qWaitFor(
        [&] { return Eval(w, QStringLiteral("(document.getElementById('%1') || {}).naturalWidth || 0").arg(id)).toInt() > 0; },
        10000);
}

bool InsideWorkDirectory(const TEditorForm& w, const QString& url) {
    const QUrl u(url);
    return u.isLocalFile() && QDir::cleanPath(u.toLocalFile()).startsWith(QDir::cleanPath(w.WorkDirectory) + QLatin1Char('/'));
}

}  // namespace

TEST(HostileMail, NothingLeavesTheEditorInAnyModeThatShowsAReceivedMessage) {
    EditorFixture f;
    f.AddAccount(QStringLiteral("Work"), true);
    QTemporaryDir files;
    HostileMail::Probes probes(files.filePath(QStringLiteral("guarded")), true);
    RecordingServer guarded;
    HostileMail::OpenedFiles opened(probes.Folder());
    const QByteArray message = HostileMail::Message(guarded.Base(), probes.Folder());
    const QString id = QString::number(f.StoreMessage(1, message));
    // The same message saved as a file, opened with the editor.
    QFile saved(files.filePath(QStringLiteral("hostile.eml")));
    ASSERT_TRUE(saved.open(QIODevice::WriteOnly));
    saved.write(message);
    saved.close();

    // Every window shows the message, then they all have the time the same document takes to
    // reach everything in a browser that may fetch.
    const QString starts[] = {"/pr=" + id, "/rp=" + id, "/ra=" + id, "/fw=" + id, saved.fileName()};
    std::vector<std::unique_ptr<TEditorForm>> windows;
    for (const QString& start : starts) {
        SCOPED_TRACE(start.toStdString());
        windows.push_back(f.Open({start}));
        ASSERT_TRUE(windows.back()->Editor()->isReady());
        EXPECT_EQ(Eval(*windows.back(), QStringLiteral("document.getElementById('shown').textContent")).toString(),
                  QStringLiteral("hostile page shown"));
    }
    HostileMail::ExpectTheDocumentTries(files.filePath(QStringLiteral("control")));
    EXPECT_EQ(guarded.Connections, 0) << guarded.Paths.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(opened.Names().join(QLatin1Char(' ')).toStdString(), "");
    for (size_t i = 0; i < windows.size(); ++i) {
        SCOPED_TRACE(starts[i].toStdString());
        EXPECT_EQ(Eval(*windows[i], QStringLiteral("document.title")).toString(), QStringLiteral("hostile page"));
        // The message's own picture shows from the editor's work directory.
        EXPECT_TRUE(ElementPictureShows(*windows[i], QStringLiteral("inline")));
    }
    EXPECT_EQ(f.box.count(), 0) << f.box.lastText().toStdString();
}

TEST(HostileMail, WhatTheEditorLoadsItselfStillShows) {
    EditorFixture f;
    f.AddAccount(QStringLiteral("Work"), true,
                 QStringLiteral("<p>Regards</p><img id=\"signature\" src=\"data:image/png;base64,%1\">")
                     .arg(QString::fromLatin1(HostileMail::kPng.toBase64())));
    f.root.exec(QStringLiteral("insert into Themes (Mood, Name, Info, CSS, Image) values (?,?,?,?,?)"),
                {QStringLiteral("Calm"), QStringLiteral("Sky"), QStringLiteral("[Image]\r\nName=sky.png\r\n"),
                 QStringLiteral("body { color: #123456; }"), HostileMail::kPng});
    const qint64 id = f.StoreMessage(1, MessageWithPicture());

    // A viewed message shows the picture it carries.
    std::unique_ptr<TEditorForm> view = f.Open({QStringLiteral("/pr=%1").arg(id)});
    ASSERT_TRUE(view->Editor()->isReady());
    EXPECT_TRUE(ElementPictureShows(*view, QStringLiteral("inline")));

    std::unique_ptr<TEditorForm> w = f.Open({QStringLiteral("/rp=%1").arg(id)});
    ASSERT_TRUE(w->Editor()->isReady());
    EXPECT_TRUE(ElementPictureShows(*w, QStringLiteral("inline")));
    EXPECT_TRUE(ElementPictureShows(*w, QStringLiteral("signature")));

    // A picture from the file dialog, from a folder of the user's: a copy in the work directory shows.
    QTemporaryDir mine;
    const QString picture = mine.filePath(QStringLiteral("dot.png"));
    QFile file(picture);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(HostileMail::kPng);
    file.close();
    EditorProbe::caretIn(*w->Editor(), QStringLiteral("Here is"), 0);
    w->Editor()->refreshState();
    ChooseFileInNextDialog(picture);
    QTest::mouseClick(Child<QToolButton>(*w, "ToolButtonInsertPicture"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Eval(*w, QStringLiteral("document.images.length")).toInt() == 3; }, 10000));
    const QString inserted =
        Eval(*w, QStringLiteral("Array.from(document.images).map(i => i.src).find(s => s.endsWith('dot.png')) || ''")).toString();
    EXPECT_TRUE(InsideWorkDirectory(*w, inserted)) << inserted.toStdString();
    EXPECT_TRUE(PictureLoads(*w, inserted));

    // A background picture chosen the same way.
    ChooseFileInNextDialog(picture);
    Child<QAction>(*w, "MenuItemChoose")->trigger();
    const QString background = w->Editor()->bodyAttribute(QStringLiteral("background"));
    EXPECT_TRUE(InsideWorkDirectory(*w, background)) << background.toStdString();
    EXPECT_TRUE(PictureLoads(*w, background));

    // A theme's background picture.
    QMenu* themes = Child<QMenu>(*w, "ThemesPopupMenu");
    ASSERT_FALSE(themes->actions().isEmpty());
    themes->triggered(themes->actions().first()->menu()->actions().first());
    const QString sky = w->Editor()->bodyAttribute(QStringLiteral("background"));
    EXPECT_TRUE(sky.endsWith(QStringLiteral("/sky.png"))) << sky.toStdString();
    EXPECT_TRUE(PictureLoads(*w, sky));
    EXPECT_EQ(f.box.count(), 0) << f.box.lastText().toStdString();
}

// A received message beyond the bounds comes into the editor as its text, under the line that
// says why, as in the preview; the window is ready at once and says nothing more.
TEST(HostileMail, MessagesBeyondTheBoundsComeInAsTheirText) {
    QString made = QStringLiteral("<p>");
    for (int i = 0; i < 190; ++i)
        made += QStringLiteral("<b class=f%1>").arg(i);
    made += QStringLiteral("x") + QStringLiteral("<p>x</p>").repeated(200000);
    const QByteArray tables = QByteArray("<table><tr><td>").repeated(5000);
    struct Case {
        const char* what;
        QByteArray html;
    };
    const Case cases[] = {
        {"5,000 nested tables", "<p>Figures follow.</p>" + tables},
        {"tables in a style element inside svg", "<p>Figures follow.</p><svg><style>" + tables + "</style></svg>"},
        {"formatting elements made again in 200,000 paragraphs", "<p>Figures follow.</p>" + made.toUtf8()},
    };
    EditorFixture f;
    f.AddAccount(QStringLiteral("Work"), true);
    for (const Case& c : cases) {
        const qint64 id = f.StoreMessage(1, HtmlMessage(c.html));
        for (const char* mode : {"/pr=", "/rp="}) {
            SCOPED_TRACE(std::string(c.what) + " " + mode);
            std::unique_ptr<TEditorForm> w = f.Open({QString::fromLatin1(mode) + QString::number(id)});
            ASSERT_TRUE(w->Editor()->isReady());
            const QString text = w->Editor()->bodyText();
            EXPECT_TRUE(text.contains(PreviewLimits::TooComplexLine())) << text.left(300).toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("Figures follow."))) << text.left(300).toStdString();
            EXPECT_EQ(f.box.count(), 0) << f.box.lastText().toStdString();
        }
    }
}

// The page under the text goes (its process ends, or the document is not ready in time): the
// window says so, starts over with an empty text, keeps the addresses and the subject, and asks
// whether to keep the message as a draft when it closes.
TEST(HostileMail, APageThatStopsOrIsNotReadyInTimeIsToldAndTheFieldsAreKept) {
    struct Case {
        const char* what;
        std::function<std::unique_ptr<TEditorForm>(EditorFixture&)> open;
        const char* told;  // the start of what the person is told
    };
    const Case cases[] = {
        {"the page process ends while the person writes",
         [](EditorFixture& f) {
             std::unique_ptr<TEditorForm> w = f.Open({QStringLiteral("/nm")});
             Child<QPlainTextEdit>(*w, "ToEdit")->setPlainText(QStringLiteral("ann@example.org"));
             Child<QLineEdit>(*w, "SubjectEdit")->setText(QStringLiteral("Kept"));
             const qint64 renderer = w->Editor()->view()->page()->renderProcessPid();
             EXPECT_GT(renderer, 0);
             ::kill(pid_t(renderer), SIGKILL);
             return w;
         },
         "The editor's page stopped working"},
        {"a handed-over message whose style sheet never comes",
         [](EditorFixture& f) {
             // A named pipe inside the editor's own folder: read, it waits for a writer forever.
             const QString handOver = CreateWorkSubdirectory();
             EXPECT_EQ(mkfifo(QFile::encodeName(handOver + QStringLiteral("pipe.css")).constData(), 0600), 0);
             auto mail = NewEmail();
             mail->setSubject(QStringLiteral("Kept"));
             mail->addTo(QStringLiteral("Ann"), QStringLiteral("ann@example.org"));
             mail->setHtmlBody(QStringLiteral("<html><head><link rel=\"stylesheet\" href=\"pipe.css\"></head>"
                                              "<body><p>never shown</p></body></html>"));
             mail->saveEml(handOver + QStringLiteral("hand-over.eml"));
             auto w = std::make_unique<TEditorForm>(&f.dataModule);
             w->Editor()->readyWatch()->setInterval(1000);
             w->FormCreate({QStringLiteral("/mapisend=") + handOver + QStringLiteral("hand-over.eml")});
             w->show();
             return w;
         },
         "This message takes too long to show"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EditorFixture f;
        f.AddAccount(QStringLiteral("Work"), true);
        std::unique_ptr<TEditorForm> w = c.open(f);
        ASSERT_TRUE(QTest::qWaitFor([&] { return f.box.count() > 0; }, 60000));
        EXPECT_TRUE(f.box.lastText().startsWith(QLatin1String(c.told))) << f.box.lastText().toStdString();
        w->Editor()->readyWatch()->setInterval(HtmlEditor::kReadyWithinMs);  // the empty text has the usual time
        // The person goes on writing in an empty text.
        ASSERT_TRUE(QTest::qWaitFor([&] { return w->Editor()->isReady(); }, 30000));
        EXPECT_EQ(w->Editor()->bodyText().trimmed(), QString());
        EXPECT_TRUE(Child<QPlainTextEdit>(*w, "ToEdit")->toPlainText().startsWith(QStringLiteral("ann@example.org")));
        EXPECT_EQ(Child<QLineEdit>(*w, "SubjectEdit")->text(), QStringLiteral("Kept"));
        // Closing asks whether to keep the message; Yes keeps it as a draft.
        f.box.answer(MsgResult::Yes);
        ASSERT_TRUE(w->close());
        EXPECT_EQ(f.box.count(), 2);
        EXPECT_EQ(f.box.lastText(), QStringLiteral("Do you want to save the mail to \"Draft\"?"));
        QSqlQuery q = MailStore::run(f.root.db(), QStringLiteral("select Subject, Mail from Mail where ID_Folder=?"),
                                     {f.FolderOfType(folDraft)});
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString(), QStringLiteral("Kept"));
        EXPECT_EQ(EmailObject::fromBytes(q.value(1).toByteArray())->toAddr(0), QStringLiteral("ann@example.org"));
    }
}
