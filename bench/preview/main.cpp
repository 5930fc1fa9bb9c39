// The preview of a large message: a 1 MB HTML message with ten inline pictures, stored in a
// temporary root, shown by the folder view from the moment its decode timer fires (export from the
// store, web archive written, loaded) until QtWebEngine reports the load finished; beside the floor:
// the same web archive, already written, loaded into a bare QWebEngineView of the same size. Both
// replace the same page they showed before. Each side is warmed up first (the first load of a
// process is several times slower) and measured in alternating rounds; medians are compared.
// Usage: bench_preview [rounds]
#include "SetupRoot.h"
#include "ShellTypes.h"
#include "uHTMLBrowser.h"
#include "uMailGrain.h"
#include "uMailListView.h"
#include "uRegUtils.h"

#include "MailComponent.h"
#include "store/MailStore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <algorithm>
#include <cstdio>
#include <vector>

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

// Runs the event loop until `done` is set by a signal handler; gives up after a minute.
void WaitUntil(const bool& done, QEventLoop& loop) {
    if (done)
        return;
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
}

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
    QEventLoop loop;
    bool viewDone = false;
    QObject::connect(view.FrameBrowser(), &TFrameBrowser::NavigateComplete, [&](bool) {
        viewDone = true;
        loop.quit();
    });

    QWebEngineView floor;
    floor.setPage(new QWebEnginePage(TFrameBrowser::PreviewProfile(), &floor));
    floor.settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    QCoreApplication::processEvents();
    floor.resize(view.FrameBrowser()->HTMLBrowser()->size());  // the same page area as the preview's
    floor.show();
    bool floorDone = false;
    QObject::connect(&floor, &QWebEngineView::loadFinished, [&](bool) {
        floorDone = true;
        loop.quit();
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

    auto showInView = [&] {
        viewDone = false;
        QElapsedTimer t;
        t.start();
        view.ShowMail(mailId);  // what the decode timer runs
        WaitUntil(viewDone, loop);
        return double(t.nsecsElapsed()) / 1e6;
    };
    auto showInFloor = [&] {
        floorDone = false;
        QElapsedTimer t;
        t.start();
        floor.load(QUrl::fromLocalFile(archives[nextArchive++ % 2]));
        WaitUntil(floorDone, loop);
        return double(t.nsecsElapsed()) / 1e6;
    };
    for (int i = 0; i < 3; ++i) {
        showInView();
        showInFloor();
    }
    std::vector<double> viewMs, floorMs;
    for (int i = 0; i < rounds; ++i) {
        viewMs.push_back(showInView());
        floorMs.push_back(showInFloor());
    }
    const double v = Median(viewMs), f = Median(floorMs);
    std::printf("rounds:                          %d\n", rounds);
    std::printf("floor (bare view, archive ready): %8.1f ms median\n", f);
    std::printf("preview (decode timer to loaded): %8.1f ms median  (%.2f x floor)\n", v, v / f);
    return 0;
}
