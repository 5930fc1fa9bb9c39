// The preview of a large message: a 1 MB HTML message with ten inline pictures, stored in a
// temporary root, shown by the folder view from the moment its decode timer fires (export from the
// store, web archive written, loaded) until QtWebEngine reports the load finished; beside the floor:
// the same web archive, already written, loaded into a bare QWebEngineView of the same size. Both
// replace the same page they showed before. Each side is warmed up first (the first load of a
// process is several times slower) and measured in alternating rounds, each after both renderers
// have gone idle; medians are compared. The lowest times and the CPU used by a showing (this process
// and the page's renderer) are printed too: on a busy machine they vary far less than the medians.
// Usage: bench_preview [rounds]
#include "SetupRoot.h"
#include "ShellTypes.h"
#include "PreviewBrowser.h"
#include "uHTMLBrowser.h"
#include "uMailGrain.h"
#include "uMailListView.h"
#include "uRegUtils.h"

#include "MailComponent.h"
#include "store/MailStore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QEventLoop>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <utility>
#include <vector>

#include <unistd.h>

namespace {

// A message of about 1 MB: an HTML body that refers to ten PNG pictures by cid: links.
QByteArray BigMessage() {
    QRandomGenerator rng(7);
    QByteArray html = "<html><body><h1>Quarterly report</h1>";
    for (int i = 0; i < 10; ++i)
        html += "<p><img src=\"cid:pic" + QByteArray::number(i) + "@bench\" width=\"64\" height=\"64\"></p>";
    while (html.size() < 900 * 1024) {
        html += "<p>Paragraph " + QByteArray::number(rng.bounded(100000)) +
                " with <b>bold</b>, <i>italic</i> and a <a href=\"http://example.org/\">link</a>. "
                "Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor.</p>\n";
    }
    html += "</body></html>";
    // A tiny valid PNG, padded with a text chunk to make each picture about 10 KB.
    const QByteArray png = QByteArray::fromBase64(
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==");
    QByteArray mime = "From: Bench <bench@example.org>\r\nTo: you@example.org\r\nSubject: Big\r\n"
                      "Date: Tue, 05 Mar 2024 14:30:00 +0000\r\nMIME-Version: 1.0\r\n"
                      "Content-Type: multipart/related; boundary=\"rel\"; type=\"text/html\"\r\n\r\n"
                      "--rel\r\nContent-Type: text/html; charset=utf-8\r\nContent-Transfer-Encoding: base64\r\n\r\n";
    mime += html.toBase64(QByteArray::Base64Encoding) + "\r\n";
    for (int i = 0; i < 10; ++i) {
        QByteArray picture = png;
        picture.append(QByteArray(10 * 1024, char('a' + i)));  // bytes after IEND are ignored by viewers
        mime += "--rel\r\nContent-Type: image/png\r\nContent-Transfer-Encoding: base64\r\nContent-ID: <pic" +
                QByteArray::number(i) + "@bench>\r\n\r\n" + picture.toBase64() + "\r\n";
    }
    mime += "--rel--\r\n";
    return mime;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double Lowest(const std::vector<double>& v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }

// Runs the event loop until `done` holds (the signal handlers that set it call Wake()). Each wait
// has a loop and a time limit of its own, so a limit left over from an earlier wait never ends a
// later one early. A showing that takes a minute ends the benchmark: its time would mean nothing.
QEventLoop* g_waiting = nullptr;

void Wake() {
    if (g_waiting)
        g_waiting->quit();
}

// Runs a loop of its own until `done` holds or `limitMs` has passed; whether `done` holds.
bool RunUntil(const bool& done, int limitMs) {
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    limit.start(limitMs);
    QEventLoop* const outer = std::exchange(g_waiting, &loop);
    while (!done && limit.isActive())
        loop.exec();
    g_waiting = outer;
    return done;
}

void WaitUntil(const bool& done) {
    if (!RunUntil(done, 60000)) {
        std::fprintf(stderr, "bench_preview: QtWebEngine did not answer within a minute\n");
        std::_Exit(2);
    }
}

// Lets the event loop run for `ms` milliseconds.
void Pause(int ms) {
    const bool never = false;
    RunUntil(never, ms);
}

// CPU time in milliseconds used so far by this process (the browser side and the compositor) and
// by the renderer process of `page`, which does the parsing, layout and painting.
double CpuMs(QWebEnginePage* page) {
    timespec self{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &self);
    double ms = self.tv_sec * 1e3 + self.tv_nsec / 1e6;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(page->renderProcessPid()));
    if (stat.open(QIODevice::ReadOnly)) {
        // The command name in parentheses may hold spaces: count the fields after its ")".
        const QByteArray text = stat.readAll();
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 13)
            ms += (fields[11].toDouble() + fields[12].toDouble()) * 1e3 / double(sysconf(_SC_CLK_TCK));
    }
    return ms;
}

// One side of the comparison: wall time from the start of a showing to the load finished, and the
// CPU time the showing used up to the moment its renderer is idle again.
struct Side {
    std::vector<double> wallMs, cpuMs;
};

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    QTemporaryDir tmp;
    qputenv("NUVIX_REGISTRY", tmp.filePath("config/nuvix/registry.json").toUtf8());
    qputenv("XDG_CONFIG_HOME", tmp.filePath("config").toUtf8());
    qputenv("XDG_DATA_HOME", tmp.filePath("data").toUtf8());
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    MailComponentInit();

    const SetupResult setup = SetupRoot(tmp.filePath("data/nuvix"), QCoreApplication::applicationDirPath());
    const QByteArray message = BigMessage();
    const QSqlDatabase db = MailStore::connection(setup.storeDir);
    const qint32 mailId = qint32(
        MailStore::run(db, "insert into Mail (UID, ID_Folder, \"From\", Subject, Mail, HasHTML) values (?, 2, 'Bench', 'Big', ?, 1)",
                       {QUuid::createUuid().toString(), message})
            .lastInsertId()
            .toLongLong());
    std::printf("message: %.2f MB with ten inline pictures\n", message.size() / (1024.0 * 1024.0));

    TMailListSxShellViewForm view;
    view.resize(1000, 800);
    view.SxShellViewFormProcessItems(Shell::Item{Shell::ItemIdList{QUuid(), {TMailGrain{2, 1}.ToBytes()}}, QString()});
    view.show();
    bool viewDone = false;
    QObject::connect(view.FrameBrowser(), &TFrameBrowser::NavigateComplete, [&](bool) {
        viewDone = true;
        Wake();
    });

    // The floor: a bare view on a page of the same profile and settings, in a window of the same
    // page area, loading the archive that is already written.
    QWebEngineView floor;
    floor.setPage(new QWebEnginePage(TFrameBrowser::PreviewProfile(), &floor));
    floor.settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    QCoreApplication::processEvents();
    floor.resize(view.FrameBrowser()->HTMLBrowser()->size());
    floor.show();
    bool floorDone = false;
    QObject::connect(&floor, &QWebEngineView::loadFinished, [&](bool) {
        floorDone = true;
        Wake();
    });
    // Two copies, loaded in turn: like the preview, each load replaces the page shown before and
    // has an address of its own.
    const QStringList archives{tmp.filePath("floor-a.mht"), tmp.filePath("floor-b.mht")};
    {
        const std::unique_ptr<EmailObject> email = EmailObject::fromBytes(message);
        for (const QString& archive : archives)
            email->saveMht(archive);
    }
    int nextArchive = 0;

    // Each side has a renderer process of its own, and a renderer still lays out and paints the
    // page for a while after the load is reported finished. Unless that work is over before the
    // other side starts, each side is timed with the other's leftovers competing for the CPU.
    // So after every showing: the history is dropped (the preview does it; a bare view would
    // otherwise keep earlier pages cached), the renderer must answer a script call (its queue is
    // empty) and the machine gets a short pause.
    auto measure = [&](QWebEngineView* web, bool& done, const std::function<void()>& show, Side& side) {
        done = false;
        const double cpuBefore = CpuMs(web->page());
        QElapsedTimer t;
        t.start();
        show();
        WaitUntil(done);
        const double wall = double(t.nsecsElapsed()) / 1e6;
        web->history()->clear();
        bool answered = false;
        web->page()->runJavaScript(QStringLiteral("document.body ? document.body.childElementCount : 0"),
                                   QWebEngineScript::ApplicationWorld, [&](const QVariant&) {
                                       answered = true;
                                       Wake();
                                   });
        WaitUntil(answered);
        side.wallMs.push_back(wall);
        side.cpuMs.push_back(CpuMs(web->page()) - cpuBefore);
        Pause(300);
    };
    Side viewSide, floorSide;
    auto showInView = [&] {
        measure(view.FrameBrowser()->HTMLBrowser(), viewDone, [&] { view.ShowMail(mailId); }, viewSide);  // what the decode timer runs
    };
    auto showInFloor = [&] {
        measure(&floor, floorDone, [&] { floor.load(QUrl::fromLocalFile(archives[nextArchive++ % 2])); }, floorSide);
    };
    for (int i = 0; i < 3; ++i) {
        showInView();
        showInFloor();
    }
    viewSide = floorSide = Side{};
    for (int i = 0; i < rounds; ++i) {
        showInView();
        showInFloor();
    }
    const double v = Median(viewSide.wallMs), f = Median(floorSide.wallMs);
    const double vLow = Lowest(viewSide.wallMs), fLow = Lowest(floorSide.wallMs);
    const double vCpu = Median(viewSide.cpuMs), fCpu = Median(floorSide.cpuMs);
    std::printf("rounds:                           %d\n", rounds);
    std::printf("floor (bare view, archive ready):  %8.1f ms median, %8.1f ms lowest, %8.1f ms CPU\n", f, fLow, fCpu);
    std::printf("preview (decode timer to loaded):  %8.1f ms median, %8.1f ms lowest, %8.1f ms CPU\n", v, vLow, vCpu);
    std::printf("preview / floor:                   %8.2f x median,  %7.2f x lowest,  %7.2f x CPU\n", v / f, vLow / fLow,
                vCpu / fCpu);
    return 0;
}
