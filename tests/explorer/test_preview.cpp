// The preview with real QtWebEngine against what mail can throw at it: pages a renderer would lay
// out for minutes, a message large enough to freeze a window that prepares it itself, a renderer
// that stops answering, and documents that try to run script, reach the network or read files.
#include "ViewFixture.h"

#include "HostileMail.h"
#include "PreviewLimits.h"
#include "ui/OutsideLinks.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>

namespace {

QByteArray HtmlMime(const QByteArray& html) {
    return "From: Ann <ann@example.org>\r\nTo: bob@example.org\r\nSubject: S\r\nDate: Tue, 05 Mar 2024 14:30:00 +0000\r\n"
           "MIME-Version: 1.0\r\nContent-Type: text/html; charset=utf-8\r\n\r\n" + html + "\r\n";
}

QByteArray AlternativeMime(const QByteArray& plain, const QByteArray& html) {
    return "From: Ann <ann@example.org>\r\nTo: bob@example.org\r\nSubject: S\r\nDate: Tue, 05 Mar 2024 14:30:00 +0000\r\n"
           "MIME-Version: 1.0\r\nContent-Type: multipart/alternative; boundary=\"alt\"\r\n\r\n"
           "--alt\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n" + plain + "\r\n"
           "--alt\r\nContent-Type: text/html; charset=utf-8\r\n\r\n" + html + "\r\n--alt--\r\n";
}

// About 18 MB of plain paragraphs.
QByteArray HugeHtml() {
    QByteArray html = "<html><body><p>Start of the long report.</p>\n";
    const QByteArray paragraph = "<p>Line of the long report with <b>bold</b> and <i>italic</i> words in it.</p>\n";
    html.reserve(18 * 1024 * 1024 + paragraph.size());
    while (html.size() < 18 * 1024 * 1024)
        html += paragraph;
    return html + "</body></html>";
}

}  // namespace

class MessagePreview : public ViewFixture {
protected:
    TFrameBrowser* Frame() { return view->FrameBrowser(); }
    QWebEnginePage* Page() { return Frame()->HTMLBrowser()->page(); }
};

TEST_F(MessagePreview, MessagesBeyondTheBoundsShowTheirTextAndTheNextMessageStillShows) {
    struct Case {
        const char* what;
        QByteArray mime;
        QString expected;  // text the page shows
        bool cut;          // the rest of a long text is left out
    };
    const Case cases[] = {
        {"5,000 unclosed tables (75 KB)", HtmlMime("<p>Figures follow.</p>" + QByteArray("<table><tr><td>").repeated(5000)),
         "Figures follow.", false},
        {"20,000 nested tables (300 KB)", HtmlMime(QByteArray("<table><tr><td>").repeated(20000) + "deepest cell"), "deepest cell", false},
        {"18 MB of HTML", HtmlMime(HugeHtml()), "Start of the long report.", true},
        {"nested tables with a plain-text part", AlternativeMime("The plain words.", QByteArray("<table><tr><td>").repeated(5000)),
         "The plain words.", false},
    };
    const qint32 normal = Store(InBox);
    QList<qint32> ids;
    for (const Case& c : cases)
        ids << StoreMime(InBox, {}, c.mime);
    Open(InBox, 1);
    for (int i = 0; i < int(std::size(cases)); ++i) {
        SCOPED_TRACE(cases[i].what);
        ASSERT_TRUE(SelectAndWait(ids[i], 120000));  // 18 MB take a while to read in the sanitizer build
        const QString text = PageText();
        EXPECT_TRUE(text.startsWith(PreviewLimits::TooComplexLine())) << text.left(200).toStdString();
        EXPECT_TRUE(text.contains(cases[i].expected)) << text.left(200).toStdString();
        EXPECT_EQ(text.contains("The rest of the text is not shown here."), cases[i].cut);
        EXPECT_LE(text.size(), PreviewLimits::kMaxTextChars + 1000);
        // The next message shows as it was written.
        ASSERT_TRUE(SelectAndWait(normal));
        EXPECT_TRUE(PageText().contains("Hello there"));
        EXPECT_FALSE(PageText().contains(PreviewLimits::TooComplexLine()));
    }
    EXPECT_EQ(box.count(), 0);
}

TEST_F(MessagePreview, LargeMessagesArePreparedOffTheWindowAndOnlyTheNewestSelectionIsShown) {
    const qint32 large = StoreMime(InBox, {}, HtmlMime(HugeHtml()));
    TestMessage m;
    m.html = "<p>The newer selection</p>";
    const qint32 newer = Store(InBox, m);
    Open(InBox, 1);
    QSignalSpy loads(Frame(), &TFrameBrowser::NavigateComplete);

    // Asking returns at once: the message is exported and written on the worker's thread.
    view->ShowMail(large);
    EXPECT_NE(Frame()->MailId(), large);
    EXPECT_TRUE(view->PreviewPreparing());
    // A newer selection made meanwhile is the one shown; the late result is dropped with its files.
    view->ShowMail(newer);
    ASSERT_TRUE(WaitFor([&] { return !view->PreviewPreparing() && loads.count() > 0; }, 60000));
    EXPECT_EQ(Frame()->MailId(), newer);
    EXPECT_TRUE(PageText().contains("The newer selection"));
    EXPECT_EQ(loads.count(), 1);
    QDir workRoot(view->MailWorkDir());
    ASSERT_TRUE(workRoot.cdUp());
    EXPECT_EQ(workRoot.entryList(QDir::Dirs | QDir::NoDotAndDotDot).join(' '), QDir(view->MailWorkDir()).dirName());
    EXPECT_EQ(box.count(), 0);
}

TEST_F(MessagePreview, APageThatDoesNotFinishLoadingIsReplacedWhenAnotherMessageIsSelected) {
    // A renderer that stops answering stands for one busy with a page for minutes.
    for (const bool waitUntilStuck : {true, false}) {
        SCOPED_TRACE(waitUntilStuck ? "selected once the load counts as stuck" : "selected while the load has just begun");
        TestMessage first, stuck, next;
        first.html = "<p>first message</p>";
        stuck.html = "<p>never shown</p>";
        next.html = "<p>the next message</p>";
        const qint32 a = Store(InBox, first), b = Store(InBox, stuck), c = Store(InBox, next);
        Open(InBox, 1);
        ASSERT_TRUE(SelectAndWait(a));
        const qint64 renderer = Page()->renderProcessPid();
        ASSERT_GT(renderer, 0);
        ::kill(pid_t(renderer), SIGSTOP);
        struct Reaper {  // however the case ends, no stopped renderer is left behind
            pid_t pid;
            ~Reaper() { ::kill(pid, SIGKILL); }
        } reaper{pid_t(renderer)};
        // How long a load may run before it counts as stuck: short where the case waits for
        // that; long where the next message comes while the load has just begun, shortened once
        // the next document waits behind it.
        TPreviewBrowser* browser = Frame()->HTMLBrowser();
        browser->StuckWatch()->setInterval(waitUntilStuck ? kShortDelay : 600000);
        Select(b);
        ASSERT_TRUE(WaitFor([&] { return Frame()->MailId() == b; }));
        if (waitUntilStuck)
            ASSERT_TRUE(WaitFor([&] { return browser->LoadStuck(); }));
        QSignalSpy loaded(Frame(), &TFrameBrowser::NavigateComplete);
        Select(c);
        if (!waitUntilStuck) {
            ASSERT_TRUE(WaitFor([&] { return browser->StuckWatch()->isActive(); }));
            EXPECT_FALSE(browser->LoadStuck());
            browser->StuckWatch()->setInterval(kShortDelay);  // restarts the running watch
        }
        ASSERT_TRUE(WaitFor([&] { return Frame()->MailId() == c && loaded.count() > 0; }));
        EXPECT_TRUE(PageText().contains("the next message"));
        EXPECT_NE(Page()->renderProcessPid(), renderer);
        EXPECT_FALSE(IsRead(b));  // never on screen
        view.reset();
    }
}

TEST_F(MessagePreview, NothingLeavesThePreviewWhateverItShows) {
    QTemporaryDir files;
    HostileMail::Probes probes(files.filePath("guarded"), true);
    RecordingServer guarded;
    HostileMail::OpenedFiles guardedFiles(probes.Folder());
    const QByteArray hostile = HostileMail::Page(guarded.Base(), probes.Folder());
    const qint32 id = StoreMime(InBox, {}, HostileMail::Message(guarded.Base(), probes.Folder()));
    Open(InBox, 1);

    struct Case {
        const char* what;
        std::function<void()> show;
    };
    const Case cases[] = {
        {"the web archive of a stored message", [&] { ASSERT_TRUE(SelectAndWait(id)); }},
        {"the same document as a plain HTML file in the preview's folder",
         [&] {
             const QString path = Frame()->WorkFolder() + "hostile.html";
             QFile f(path);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write(hostile);
             f.close();
             QSignalSpy loaded(Frame()->HTMLBrowser(), &TPreviewBrowser::DocumentLoaded);
             Frame()->HTMLBrowser()->ShowDocument(path, Frame()->WorkFolder());
             ASSERT_TRUE(WaitFor([&] { return loaded.count() > 0; }));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.show();
        EXPECT_EQ(Evaluate("document.getElementById('shown').textContent").toString(), "hostile page shown");
        HostileMail::ExpectTheDocumentTries(files.filePath("control"));
        EXPECT_EQ(guarded.Connections, 0) << guarded.Paths.join(' ').toStdString();
        EXPECT_EQ(guardedFiles.Names().join(QLatin1Char(' ')).toStdString(), "");
        EXPECT_EQ(Page()->title().toStdString(), "hostile page");
        EXPECT_EQ(Evaluate("document.getElementById('shown').textContent").toString(), "hostile page shown");  // never navigated away
    }
    // What the message carries with it still shows.
    QSignalSpy loaded(Frame(), &TFrameBrowser::NavigateComplete);
    view->ShowMail(id);
    ASSERT_TRUE(WaitFor([&] { return loaded.count() > 0; }));
    EXPECT_EQ(Evaluate("document.getElementById('inline').naturalWidth").toInt(), 1);
}

// A clicked link never takes the preview anywhere: web and mail addresses go to the desktop by
// the one rule of every page that shows mail, other links go nowhere.
TEST_F(MessagePreview, ClickedLinksLeaveOnlyForWebAndMailAddresses) {
    QList<QUrl> opened;
    OutsideLinks::setOpener([&](const QUrl& url) { opened << url; });
    struct Restore {
        ~Restore() { OutsideLinks::setOpener(nullptr); }
    } restore;
    const qint32 id = StoreMime(InBox, {}, HtmlMime("<html><head><title>links</title></head><body>"
                                                    "<p><a id=ftp href='ftp://example.org/file'>ftp</a></p>"
                                                    "<p><a id=file href='file:///etc/passwd'>file</a></p>"
                                                    "<p><a id=mail href='mailto:ann@example.org'>mail</a></p>"
                                                    "<p><a id=web href='https://example.org/page'>web</a></p></body></html>"));
    Open(InBox, 1);
    ASSERT_TRUE(SelectAndWait(id));
    QWidget* surface = Frame()->HTMLBrowser()->focusProxy();
    ASSERT_TRUE(surface);
    // Clicked in this order. The mail address, last, shows that the ones before were handled: an
    // address the engine does not load itself reaches the page's decision later than a web link,
    // at times after a web link clicked after it.
    for (const char* link : {"ftp", "file", "web", "mail"}) {
        const QVariantList xy = Evaluate(QStringLiteral("(function(){const r=document.getElementById('%1')"
                                                        ".getBoundingClientRect();return [r.x+3,r.y+3];})()")
                                             .arg(link))
                                    .toList();
        ASSERT_EQ(xy.size(), 2) << link;
        QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(xy[0].toInt(), xy[1].toInt()));
    }
    ASSERT_TRUE(WaitFor([&] { return opened.contains(QUrl("mailto:ann@example.org")); }));
    EXPECT_EQ(opened, QList<QUrl>({QUrl("https://example.org/page"), QUrl("mailto:ann@example.org")}));
    EXPECT_EQ(Page()->title().toStdString(), "links");
    EXPECT_EQ(Frame()->MailId(), id);
}
