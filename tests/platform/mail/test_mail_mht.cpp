// Web archives: what the e-mail object writes, what the unpacker makes of one, the HTML builder's
// limits, and that QtWebEngine renders our archives.
#include "MailTestSupport.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// Creates missing parent directories first; a failed open records a failure and returns from this
// helper only, so the test goes on.
void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A small PNG image used as part data; unpacked files are compared with it byte for byte.
const QByteArray kPng = QByteArray::fromBase64(
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR4nGNg+M/A8B8ABQACAeLkprQAAAAASUVORK5CYII=");

TEST(MailMht, ArchiveIsRelatedWithTheHtmlFirstAndInlinePictures) {
    auto e = LoadEmailFile(mailFixture("layout.eml"));
    auto archive = EmailObject::fromBytes(e->toMht());
    // The raw bytes are searched for part headers, the parsed archive for the HTML.
    const QByteArray bytes = e->toMht();
    EXPECT_TRUE(bytes.contains("Content-Type: multipart/related"));
    EXPECT_EQ(archive->hasHtmlBody(), 1);
    EXPECT_TRUE(archive->htmlBody().contains("cid:logo@example.org"));
    EXPECT_TRUE(archive->htmlBody().contains("charset=\"utf-8\""));
    // The picture is inline in the archive, under its Content-ID; attachments are not copied.
    EXPECT_TRUE(bytes.contains("Content-Id: <logo@example.org>") || bytes.contains("Content-ID: <logo@example.org>"));
    EXPECT_FALSE(bytes.contains("report.pdf"));
    // indexOf gives -1 for a missing type, so html > 0 needs the HTML part present and image >
    // html needs the picture after it.
    const qsizetype html = bytes.indexOf("text/html"), image = bytes.indexOf("image/png");
    EXPECT_TRUE(html > 0 && image > html);
}

TEST(MailMht, ArchiveHtmlIsUtf8WhateverTheMessageUsed) {
    // This fixture names windows-1251 in an HTML meta tag; the archive must recode and relabel the
    // HTML as UTF-8 and drop the old name.
    auto e = LoadEmailFile(mailFixture("meta1251.eml"));
    auto archive = EmailObject::fromBytes(e->toMht());
    EXPECT_EQ(archive->bodyCharset(), "utf-8");
    const QString html = archive->htmlBody();
    EXPECT_TRUE(html.contains(QString::fromUtf8("Привет")));
    EXPECT_TRUE(html.contains("charset=utf-8"));
    EXPECT_FALSE(html.contains("windows-1251"));
}

TEST(MailMht, PlainTextIsEscapedIntoPre) {
    auto e = NewEmail();
    e->setPlainTextBody(QString::fromUtf8("<script>alert(1)</script> & ü"));
    auto archive = EmailObject::fromBytes(e->toMht());
    const QString html = archive->htmlBody();
    // Markup in plain text must come out escaped inside pre, with non-ASCII kept as itself.
    EXPECT_TRUE(html.contains(QString::fromUtf8("<pre>&lt;script&gt;alert(1)&lt;/script&gt; &amp; ü</pre>"))) << html.toStdString();
}

TEST(MailMht, UnpackWritesUtf8HtmlAndSafeUniqueParts) {
    QTemporaryDir dir;
    // One HTML part and two pictures: one reached by cid and named "../x.png", one by its http
    // Content-Location; a third img names a cid with no part.
    const QByteArray mht =
        "MIME-Version: 1.0\r\nContent-Type: multipart/related; boundary=\"b\"; type=\"text/html\"\r\n\r\n"
        "--b\r\nContent-Type: text/html; charset=windows-1252\r\nContent-Transfer-Encoding: 8bit\r\n\r\n"
        "<html><head><meta charset=\"windows-1252\"></head><body>caf\xe9 <img src=\"cid:one@x\">"
        "<img src='http://example.org/pics/x.png'><img src=\"cid:missing@x\"></body></html>\r\n"
        "--b\r\nContent-Type: image/png\r\nContent-ID: <one@x>\r\nContent-Disposition: inline; filename=\"../x.png\"\r\n"
        "Content-Transfer-Encoding: base64\r\n\r\n" + kPng.toBase64() + "\r\n"
        "--b\r\nContent-Type: image/png\r\nContent-Location: http://example.org/pics/x.png\r\n"
        "Content-Transfer-Encoding: base64\r\n\r\n" + kPng.toBase64() + "\r\n--b--\r\n";
    writeFile(dir.filePath("in.mht"), mht);
    // Arguments: archive, output directory, then HTML name and parts directory, both relative to
    // the output directory here.
    NewMhtConverter()->unpackMht(dir.filePath("in.mht"), dir.path(), "out.html", "data");

    const QString html = QString::fromUtf8(readAll(dir.filePath("out.html")));
    EXPECT_TRUE(html.contains(QString::fromUtf8("café")));
    EXPECT_TRUE(html.contains("<meta charset=\"utf-8\">"));
    // Both pictures would be named x.png, one from its filename stripped of ../ and one from its
    // URL, so one of them is numbered x_2.
    EXPECT_TRUE(html.contains("src=\"data/x.png\"")) << html.toStdString();
    EXPECT_TRUE(html.contains("src=\"data/x_2.png\"")) << html.toStdString();
    // A reference without a matching part stays as it was.
    EXPECT_TRUE(html.contains("cid:missing@x"));
    EXPECT_EQ(readAll(dir.filePath("data/x.png")), kPng);
    EXPECT_EQ(readAll(dir.filePath("data/x_2.png")), kPng);
    // The ../ in the part's name must not put a file beside the parts directory.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("x.png")));
    EXPECT_THROW(NewMhtConverter()->unpackMht(dir.filePath("none.mht"), dir.path(), "o.html", "d"), MailError);
}

TEST(MailMht, PartsBesideTheDocumentNeverTakeItsNameOrOverwriteFiles) {
    QTemporaryDir dir;
    writeFile(dir.filePath("keep.png"), "mine");
    const QByteArray mht =
        "Content-Type: multipart/related; boundary=\"b\"\r\n\r\n"
        "--b\r\nContent-Type: text/html\r\n\r\n<img src=\"cid:a@x\"><img src=\"cid:b@x\">\r\n"
        "--b\r\nContent-Type: image/png\r\nContent-ID: <a@x>\r\nContent-Disposition: inline; filename=\"page.html\"\r\n\r\nA\r\n"
        "--b\r\nContent-Type: image/png\r\nContent-ID: <b@x>\r\nContent-Disposition: inline; filename=\"keep.png\"\r\n\r\nB\r\n--b--\r\n";
    writeFile(dir.filePath("in.mht"), mht);
    // Parts go beside the document: a part named page.html must not replace it, nor one named
    // keep.png the existing file; both get a _2 suffix.
    NewMhtConverter()->unpackMht(dir.filePath("in.mht"), dir.path(), "page.html", ".");
    const QString html = QString::fromUtf8(readAll(dir.filePath("page.html")));
    EXPECT_TRUE(html.contains("src=\"page_2.html\"")) << html.toStdString();
    EXPECT_TRUE(html.contains("src=\"keep_2.png\"")) << html.toStdString();
    EXPECT_EQ(readAll(dir.filePath("keep.png")), "mine");
    // trimmed drops the line break that closes the part in the archive.
    EXPECT_EQ(readAll(dir.filePath("keep_2.png")).trimmed(), "B");
}

TEST(MailMht, MessageToArchiveToHtmlKeepsPicturesBeside) {
    QTemporaryDir dir;
    auto e = LoadEmailFile(mailFixture("layout.eml"));
    e->saveMht(dir.filePath("m.mht"));
    // Both paths are absolute here, yet the img source must be relative to the HTML file.
    NewMhtConverter()->unpackMht(dir.filePath("m.mht"), dir.path(), dir.filePath("m.html"), dir.filePath("parts"));
    const QString html = QString::fromUtf8(readAll(dir.filePath("m.html")));
    EXPECT_TRUE(html.contains("src=\"parts/logo.png\"")) << html.toStdString();
    // The logo must be written as binary PNG data, not as base64 text.
    EXPECT_EQ(readAll(dir.filePath("parts/logo.png")).left(4), QByteArray("\x89PNG"));
}

TEST(MailMht, HtmlBuilderEmbedsOnlyPicturesUnderItsOwnDirectory) {
    QTemporaryDir dir;
    const QString doc = dir.filePath("doc");
    writeFile(doc + "/a.png", kPng);
    writeFile(doc + "/img/b.png", kPng);
    writeFile(dir.filePath("secret.png"), "SECRET");
    QFile::link(dir.filePath("secret.png"), doc + "/link.png");
    const QString outside = QUrl::fromLocalFile(dir.filePath("secret.png")).toString();
    // References: a.png twice, img/b.png as src and background, the secret file by file URL and by
    // ../, a symlink to it inside doc, and an href to a.png.
    writeFile(doc + "/page.htm",
              ("<html><head><meta charset=\"iso-8859-1\"></head><body background=\"img/b.png\">caf\xe9"
               "<img src=\"a.png\"><img src=\"a.png\"><img src='img/b.png'><img src=\"" + outside.toUtf8() +
               "\"><img src=\"../secret.png\"><img src=\"link.png\"><a href=\"a.png\">link</a></body></html>"));
    auto e = NewMhtConverter()->htmlFileToEmail(doc + "/page.htm");
    const QByteArray mime = e->toMime();
    // The secret bytes must appear neither raw nor as base64, whichever of the three references
    // reaches them.
    EXPECT_FALSE(mime.contains("SECRET"));
    EXPECT_FALSE(mime.contains(QByteArray("SECRET").toBase64()));
    const QString html = e->htmlBody();
    EXPECT_TRUE(html.contains(QString::fromUtf8("café")));
    // References left out of embedding stay in the HTML unchanged, and the href to a.png is not
    // turned into a cid.
    EXPECT_TRUE(html.contains(outside)) << html.toStdString();
    EXPECT_TRUE(html.contains("../secret.png"));
    EXPECT_TRUE(html.contains("href=\"a.png\""));
    EXPECT_EQ(html.count("cid:"), 4);  // a.png twice, b.png as src and background
    EXPECT_FALSE(e->uid().isEmpty());
    auto r = EmailObject::fromBytes(mime);
    EXPECT_EQ(r->numAttachments(), 0);  // the pictures are related parts, not attachments
    // Two parts serve four references, so each file is stored once under one Content-ID.
    EXPECT_EQ(mime.count("Content-Id:") + mime.count("Content-ID:"), 2);
    // A file the caller names may come along from anywhere.
    auto allowed = NewMhtConverter()->htmlFileToEmail(doc + "/page.htm", {dir.filePath("secret.png")});
    EXPECT_TRUE(allowed->toMime().contains(QByteArray("SECRET").toBase64()));
    EXPECT_THROW(NewMhtConverter()->htmlFileToEmail(dir.filePath("none.htm")), MailError);
    // A document held as text brings along what its directory holds; without a directory that
    // exists, nothing but the files named.
    const QString page = QString::fromUtf8(readAll(doc + "/page.htm"));
    // Given the document's directory, the page passed as text embeds the same four references as
    // the file did.
    EXPECT_EQ(NewMhtConverter()->htmlToEmail(page, doc)->htmlBody().count("cid:"), 4);
    // A null directory and a missing one behave alike: of the two file URLs only the listed secret
    // file is embedded, and a.png keeps its URL.
    for (const QString& none : {QString(), dir.filePath("gone")}) {
        auto bare = NewMhtConverter()->htmlToEmail(QString("<img src=\"%1\"><img src=\"%2\">")
                                                      .arg(QUrl::fromLocalFile(doc + "/a.png").toString(), outside),
                                                  none, {dir.filePath("secret.png")});
        EXPECT_EQ(bare->htmlBody().count("cid:"), 1) << none.toStdString();
        EXPECT_TRUE(bare->htmlBody().contains(QUrl::fromLocalFile(doc + "/a.png").toString())) << none.toStdString();
    }
}

// Renders the archive in a real QWebEngineView (scripts off, as the preview shows mail) in a
// helper process, which answers "page text|width of the first picture".
QString renderAndProbe(const QString& mhtPath) {
    QProcess probe;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // WebEngine's own allocator pairing trips this check; it is not our code.
    env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + ":new_delete_type_mismatch=0:detect_leaks=0");
    probe.setProcessEnvironment(env);
    probe.start(qEnvironmentVariable("NUVIX_BIN_DIR") + "/mht_render_probe", {mhtPath});
    // After 90 seconds the helper is killed; one that never started or was killed leaves short or
    // empty output, which does not match the expected answer.
    if (!probe.waitForFinished(90000))
        probe.kill();
    return QString::fromUtf8(probe.readAllStandardOutput()).trimmed();
}

TEST(MailMht, QtWebEngineRendersTheArchiveWithItsPicture) {
    QTemporaryDir dir;
    auto e = LoadEmailFile(mailFixture("layout.eml"));
    e->saveMht(dir.filePath("m.mht"));
    // The answer must match exactly: the text of layout.eml's HTML body and the width the helper
    // reports for its picture.
    EXPECT_EQ(renderAndProbe(dir.filePath("m.mht")), "HTML body|1");
}

}  // namespace
