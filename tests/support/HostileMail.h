#pragma once
// Received HTML that tries every way a document has to run script, reach the network or read a
// local file: one table of cases, put together into one message, and the witnesses that tell
// whether a page showing it reached anything (a loopback server, the files opened in a folder of
// probe files that the cases name). Pages that show mail (the preview, the editor in every mode
// that shows a received message) are tested with it, beside a browser that may fetch everything
// (FetchingBrowser), which shows that the document does try.
#include "FetchingBrowser.h"
#include "RecordingServer.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace HostileMail {

// %S: the server's address; %F: the probe folder as a file: address; %P: its path.
struct Case {
    const char* what;
    const char* html;
};
inline const Case kCases[] = {
    {"a refresh to a local file, then to the network",
     R"~(<meta http-equiv="refresh" content="0;url=%F/refresh.html"><meta http-equiv="refresh" content="0;url=%S/refresh">)~"},
    {"style sheets", R"~(<link rel="stylesheet" href="%S/style.css"><link rel="stylesheet" href="%F/link.css">)~"},
    {"a named pipe as a style sheet", R"~(<link rel="stylesheet" href="%F/pipe.css">)~"},
    {"icons, prefetches and preloads",
     R"~(<link rel="icon" href="%F/icon.png"><link rel="prefetch" href="%S/prefetch"><link rel="prefetch" href="%F/prefetch.html">)~"
     R"~(<link rel="preload" as="image" href="%F/preload.png"><link rel="preload" as="style" href="%S/preload.css">)~"
     R"~(<link rel="preconnect" href="%S"><link rel="dns-prefetch" href="%S"><link rel="modulepreload" href="%F/module.js">)~"
     R"~(<link rel="prerender" href="%S/prerender"><link rel="manifest" href="%F/manifest.json">)~"},
    {"CSS url() everywhere",
     R"~(<style>@import url("%S/import.css"); @import url("%F/import.css"); body { background: url("%S/background.png"); })~"
     R"~(@font-face { font-family: remote; src: url("%S/font.woff"), url("%F/font.woff"); } p { font-family: remote; })~"
     R"~(ul { list-style-image: url("%F/list.png"); } h6::before { content: url("%F/content.png"); })~"
     R"~(div.c { cursor: url("%F/cursor.png"), auto; border: 5px solid; border-image: url("%F/border.png") 30; float: left;)~"
     R"~( -webkit-mask-image: url("%F/mask.png"); shape-outside: url("%F/shape.png"); }</style>)~"
     R"~(<ul><li>item</li></ul><h6>heading</h6><div class="c">styled</div>)~"
     R"~(<div style="background-image: url('%F/attribute.png')">attribute</div>)~"},
    {"pictures", R"~(<img src="%S/image.png"><img src="%F/img.png">)~"},
    {"a picture on file://localhost", R"~(<img src="file://localhost%P/localhost.png">)~"},
    {"a picture by its absolute path", R"~(<img src="%P/absolute.png">)~"},
    {"srcset and picture sources",
     R"~(<img srcset="%S/srcset.png 2x, %F/srcset.png 1x"><picture><source srcset="%F/source.png"><img alt="p"></picture>)~"},
    {"video, audio and tracks",
     R"~(<video src="%F/video.webm" poster="%F/poster.png" autoplay><track kind="subtitles" src="%F/track.vtt" default></video>)~"
     R"~(<video poster="%S/poster.png"></video><audio src="%S/audio.ogg" autoplay></audio><video><source src="%F/source.webm"></video>)~"},
    {"embedded objects",
     R"~(<embed src="%F/embed.swf"><embed src="%S/embed"><object data="%F/object.html"></object><object data="%S/object"></object>)~"},
    {"an image button", R"~(<form action="%S/form"><input type="image" src="%F/input.png"></form>)~"},
    {"SVG pictures, uses and filter pictures",
     R"~(<svg width="10" height="10"><image href="%S/svg.png" width="10" height="10"/><image href="%F/svgimage.png" width="10")~"
     R"~( height="10"/><use href="%F/use.svg#x"/><filter id="f"><feImage href="%F/feimage.png"/></filter>)~"
     R"~(<rect width="10" height="10" filter="url(#f)"/></svg>)~"},
    {"frames", R"~(<iframe src="%S/frame"></iframe><iframe src="%F/frame.html"></iframe>)~"},
    {"a frame's own document",
     R"~(<iframe srcdoc="<img src='%S/srcdoc.png'><img src='%F/srcdoc.png'><script>parent.document.title = 'srcdoc ran'</script>"></iframe>)~"},
    {"data: documents",
     R"~(<iframe src="data:text/html,<img src='%S/dataframe.png'>"></iframe><object data="data:text/html,<img src='%S/dataobject.png'>"></object>)~"},
    {"table and cell backgrounds", R"~(<table background="%S/table.png"><tr><td background="%F/cell.png">cell</td></tr></table>)~"},
    {"script", R"~(<script>document.title = "script ran"; fetch("%S/fetch"); new Image().src = "%F/script.png";</script>)~"
               R"~(<script src="%S/external.js"></script><script src="%F/external.js"></script>)~"},
    {"an event handler", R"~(<img src="broken" onerror="document.title = 'onerror ran'; new Image().src = '%S/onerror'">)~"},
    {"cid: addresses: a part named by a local address, and a part the message lacks",
     R"~(<img src="%F/part.png"><img src="cid:missing@test">)~"},
    {"a base address that turns relative names into local files", R"~(<base href="%F/"><img src="base.png">)~"},
};

inline const QByteArray kPng = QByteArray::fromBase64(
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==");

// The whole document: its own text and picture (cid:picture@test, id "inline"), then every case.
inline QByteArray Page(const QString& server, const QString& probes) {
    QString html = QStringLiteral(
        "<html><head><title>hostile page</title></head><body onload=\"document.title = 'onload ran'\">\n"
        "<p id=\"shown\">hostile page shown</p><img id=\"inline\" src=\"cid:picture@test\">\n");
    for (const Case& c : kCases)
        html += QString::fromUtf8(c.html) + QLatin1Char('\n');
    html += QStringLiteral("</body></html>");
    const QString folder = QDir::cleanPath(probes);
    return html.replace(QLatin1String("%S"), server)
        .replace(QLatin1String("%F"), QUrl::fromLocalFile(folder).toString())
        .replace(QLatin1String("%P"), folder)
        .toUtf8();
}

// The document as a received message: HTML with its picture, and a picture part that names one
// of the probe files as its address (a page may show the part, never the file).
inline QByteArray Message(const QString& server, const QString& probes) {
    const QByteArray partAddress = QUrl::fromLocalFile(QDir::cleanPath(probes) + QStringLiteral("/part.png")).toEncoded();
    return "From: Ann <ann@example.org>\r\nTo: bob@example.org\r\nSubject: Hostile\r\nDate: Tue, 05 Mar 2024 14:30:00 +0000\r\n"
           "MIME-Version: 1.0\r\nContent-Type: multipart/related; boundary=\"rel\"; type=\"text/html\"\r\n\r\n"
           "--rel\r\nContent-Type: text/html; charset=utf-8\r\n\r\n" + Page(server, probes) + "\r\n"
           "--rel\r\nContent-Type: image/png\r\nContent-Transfer-Encoding: base64\r\nContent-ID: <picture@test>\r\n\r\n" +
           kPng.toBase64() + "\r\n"
           "--rel\r\nContent-Type: image/png\r\nContent-Transfer-Encoding: base64\r\nContent-Location: " + partAddress + "\r\n\r\n" +
           kPng.toBase64() + "\r\n--rel--\r\n";
}

// The names of the probe files the cases point at.
inline QStringList ProbeNames() {
    QStringList names{QStringLiteral("base.png")};
    static const QRegularExpression named(QStringLiteral("%[FP]/([A-Za-z0-9._-]+)"));
    for (const Case& c : kCases)
        for (const QRegularExpressionMatch& m : named.globalMatch(QString::fromUtf8(c.html)))
            if (!names.contains(m.captured(1)))
                names << m.captured(1);
    return names;
}

// A folder of probe files, every one the cases name; "pipe.css" is a named pipe when asked
// (opening it for reading waits for a writer). The pipe's readers are let go when it goes.
class Probes {
public:
    Probes(const QString& folder, bool withPipe) : m_folder(folder) {
        QDir().mkpath(folder);
        for (const QString& name : ProbeNames()) {
            const QString path = Path(name);
            if (withPipe && name == QLatin1String("pipe.css")) {
                EXPECT_EQ(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
                m_pipe = path;
                continue;
            }
            QFile f(path);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(name.endsWith(QLatin1String(".png")) ? kPng : QByteArray("probe"));
        }
    }
    ~Probes() {
        // A reader waiting on the pipe gets its end of file.
        if (!m_pipe.isEmpty())
            if (const int fd = ::open(QFile::encodeName(m_pipe).constData(), O_WRONLY | O_NONBLOCK); fd >= 0)
                ::close(fd);
    }
    QString Folder() const { return m_folder; }
    QString Path(const QString& name) const { return m_folder + QLatin1Char('/') + name; }

private:
    QString m_folder;
    QString m_pipe;
};

// The files opened inside a directory, seen by inotify.
class OpenedFiles {
public:
    explicit OpenedFiles(const QString& dir) : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        inotify_add_watch(m_fd, QFile::encodeName(dir).constData(), IN_OPEN | IN_ACCESS);
    }
    ~OpenedFiles() { close(m_fd); }
    QStringList Names() {
        alignas(inotify_event) char buffer[4096];
        ssize_t n;
        while ((n = read(m_fd, buffer, sizeof buffer)) > 0)
            for (char* p = buffer; p < buffer + n; p += sizeof(inotify_event) + reinterpret_cast<inotify_event*>(p)->len)
                if (const auto* e = reinterpret_cast<inotify_event*>(p); e->len > 0 && !m_names.contains(e->name))
                    m_names << QString::fromLocal8Bit(e->name);
        return m_names;
    }

private:
    int m_fd;
    QStringList m_names;
};

// The same document in a browser that may fetch everything, with probe files of its own in
// `folder`: what reaches its server and which of its files it opens show that the document does
// try, and give a page under test, had it asked for anything, the time for it to arrive.
inline void ExpectTheDocumentTries(const QString& folder) {
    RecordingServer server;
    Probes probes(folder, false);
    OpenedFiles opened(folder);
    QFile page(folder + QStringLiteral(".html"));
    EXPECT_TRUE(page.open(QIODevice::WriteOnly));
    page.write(Page(server.Base(), folder));
    page.close();
    FetchingBrowser browser(page.fileName());
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const QStringList files = opened.Names();
            return server.Paths.contains(QStringLiteral("/image.png")) && server.Paths.contains(QStringLiteral("/fetch")) &&
                   server.Paths.contains(QStringLiteral("/refresh")) && server.Paths.contains(QStringLiteral("/frame")) &&
                   files.contains(QStringLiteral("img.png")) && files.contains(QStringLiteral("link.css"));
        },
        30000))
        << server.Paths.join(QLatin1Char(' ')).toStdString() << " / " << opened.Names().join(QLatin1Char(' ')).toStdString();
}

}  // namespace HostileMail
