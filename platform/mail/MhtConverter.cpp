/*
 * Turns a web archive into an HTML file with its parts beside it, and an HTML document into an
 * e-mail whose pictures travel as related parts. unpackMht walks the archive's leaf parts and
 * takes the first text/html part as the page. It writes every other part to a de-duplicated file,
 * then points the page's cid: and Content-Location references at those files, with paths relative
 * to the page. htmlToEmail goes the other way: its rewriteReferences callback maps each local
 * picture it may read to a fresh cid:. Only after the whole text is rewritten are the collected
 * files read and placed beside the HTML body in a multipart/related.
 */
#include "MhtConverter.h"

#include "FileNames.h"
#include "GPtr.h"
#include "HeaderText.h"
#include "HtmlText.h"
#include "MimeText.h"
#include "MimeTree.h"
#include "files/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMimeDatabase>
#include <QUrl>
#include <QUuid>
#include <gmime/gmime.h>

namespace {

QString utf8(const char* s) { return s ? QString::fromUtf8(s) : QString(); }

// An absolute path is kept as it is; a relative one is joined onto `base`.
QString absoluteIn(const QString& base, const QString& path) {
    return QFileInfo(path).isAbsolute() ? path : QDir(base).filePath(path);
}

bool isText(GMimeObject* o, const char* subtype) {
    GMimeContentType* ct = g_mime_object_get_content_type(o);
    return GMIME_IS_PART(o) && ct && g_mime_content_type_is_type(ct, "text", subtype);
}

// The name a part is unpacked under: its file name, else the last segment of its location,
// else its Content-ID; with an extension for its type when it has none.
QString partFileName(GMimeObject* part) {
    QString name = MailFileNames::cutAtSeparators(HeaderText::fileName(part));
    if (name.isEmpty()) {
        const QUrl location(utf8(g_mime_part_get_content_location(GMIME_PART(part))));
        name = QFileInfo(location.path()).fileName();
    }
    // Only a name taken from the file name or the location may keep its own extension; a name made
    // from the Content-ID always gets a suffix from the type.
    bool typedName = !name.isEmpty();
    if (name.isEmpty())
        name = utf8(g_mime_object_get_content_id(part));  // "logo@example.org": its "suffix" says nothing
    name = MailFileNames::safeBaseName(name, QStringLiteral("part"));
    // A name without a suffix gets the preferred suffix of the part's type, for example "png" for
    // image/png. An unknown type gives an empty suffix, and the name stays as it is.
    if (!typedName || QFileInfo(name).suffix().isEmpty()) {
        GCharPtr mime(g_mime_content_type_get_mime_type(g_mime_object_get_content_type(part)));
        const QString suffix = QMimeDatabase().mimeTypeForName(utf8(mime.get())).preferredSuffix();
        if (!suffix.isEmpty())
            name += QLatin1Char('.') + suffix;
    }
    return name;
}

}  // namespace

void MhtConverter::unpackMht(const QString& mhtPath, const QString& unpackDir, const QString& htmlPath,
                             const QString& partsDir) const {
    const std::unique_ptr<EmailObject> archive = EmailObject::fromFile(mhtPath);
    const QString htmlFile = absoluteIn(unpackDir, htmlPath);
    const QString partsPath = absoluteIn(unpackDir, partsDir);
    // References are written relative to the HTML file's own directory, so the page finds its
    // parts wherever unpackDir lies.
    const QDir htmlDir = QFileInfo(htmlFile).absoluteDir();

    GMimeObject* page = nullptr;
    std::vector<GMimeObject*> parts;
    for (const MimeLeaf& n : MimeTree::nodes(g_mime_message_get_mime_part(archive->gmimeMessage()))) {
        // Every node that is not a GMimePart is skipped, so containers are never written out.
        if (!GMIME_IS_PART(n.object))
            continue;
        // Only the first HTML part becomes the page; any later HTML part is written to a file like
        // any other part.
        if (!page && isText(n.object, "html"))
            page = n.object;
        else
            parts.push_back(n.object);
    }
    QString html;
    // With neither an HTML nor a plain body, html stays empty and the file ends up holding only
    // the <meta charset="utf-8"> tag that setMetaCharset adds.
    if (page)
        html = MimeText::partText(page);
    else if (archive->hasPlainTextBody())
        html = HtmlText::plainToHtml(archive->plainTextBody());

    QHash<QString, QString> byContentId, byLocation;
    QStringList taken;
    // When the parts go into the page's own directory, the page's file name is reserved first so
    // that no part overwrites it.
    if (QFileInfo(htmlFile).absolutePath() == QFileInfo(partsPath).absoluteFilePath())
        taken << QFileInfo(htmlFile).fileName();  // no part may take the document's own name
    for (GMimeObject* part : parts) {
        const QString cid = utf8(g_mime_object_get_content_id(part));
        const QString location = utf8(g_mime_part_get_content_location(GMIME_PART(part)));
        // The directory is created inside the loop, so an archive without other parts creates
        // none; mkpath also succeeds when the directory already exists.
        if (!QDir().mkpath(partsPath))
            throw MailError(QStringLiteral("Cannot create the directory %1").arg(partsPath));
        // `taken` is shared across the loop, so uniqueName sees every name handed out earlier in
        // this run.
        const QString name = MailFileNames::uniqueName(partsPath, partFileName(part), &taken);
        const QString file = QDir(partsPath).filePath(name);
        AtomicFile::write(file, MimeText::partBytes(part));
        const QString relative = htmlDir.relativeFilePath(file);
        // A part can be found by either header; a later part with the same Content-ID or location
        // replaces the earlier entry.
        if (!cid.isEmpty())
            byContentId.insert(cid, relative);
        if (!location.isEmpty())
            byLocation.insert(location, relative);
    }
    // The attribute name is ignored, so href, src and background are all mapped. The Content-ID
    // lookup comes first, then the exact Content-Location text; other values stay unchanged.
    html = HtmlText::rewriteReferences(html, [&](const QString&, const QString& value) -> std::optional<QString> {
        const QString cid = HtmlText::contentIdOf(value);
        if (!cid.isNull() && byContentId.contains(cid))
            return byContentId.value(cid);
        if (byLocation.contains(value))
            return byLocation.value(value);
        return std::nullopt;
    });
    // The page was decoded to Unicode and is written as UTF-8, so every declaration is made to say
    // utf-8; otherwise a browser would read the bytes in the archive's old charset.
    html = HtmlText::setMetaCharset(html, QStringLiteral("utf-8"));
    AtomicFile::write(htmlFile, html.toUtf8());
}

std::unique_ptr<EmailObject> MhtConverter::htmlFileToEmail(const QString& htmlPath, const QStringList& allowedFiles) const {
    QFile file(htmlPath);
    if (!file.open(QIODevice::ReadOnly))
        throw MailError(QStringLiteral("Error reading file %1: %2").arg(htmlPath, file.errorString()));
    // With no declared charset, decoding tries the document's <meta> charset, then UTF-8, then
    // windows-1252. Relative pictures resolve from the file's own absolute directory.
    return htmlToEmail(MimeText::decode(file.readAll(), QByteArray(), true), QFileInfo(htmlPath).absolutePath(), allowedFiles);
}

std::unique_ptr<EmailObject> MhtConverter::htmlToEmail(const QString& html, const QString& documentDir,
                                                       const QStringList& allowedFiles) const {
    // Without a directory that exists, only the files named in `allowedFiles` come along.
    const QString baseDir = documentDir.isEmpty() ? QString() : QDir(documentDir).canonicalPath();
    // Canonical paths resolve symbolic links and "..", so allowed entries compare equal to
    // canonical reference paths. Files that do not exist give an empty path and are dropped.
    QStringList allowed;
    for (const QString& f : allowedFiles) {
        const QString c = QFileInfo(f).canonicalFilePath();
        if (!c.isEmpty())
            allowed.append(c);
    }

    struct Picture {
        QString path;
        QString contentId;
    };
    std::vector<Picture> pictures;
    QHash<QString, QString> cidOfFile;
    const QString rewritten = HtmlText::rewriteReferences(html, [&](const QString& attribute, const QString& value) -> std::optional<QString> {
        // Links (href), empty values and fragment references like "#top" are never embedded; only
        // src and background pictures are.
        if (attribute == QLatin1String("href") || value.isEmpty() || value.startsWith(QLatin1Char('#')))
            return std::nullopt;
        const QUrl url(value);
        QString local;
        // file: URLs give their local path, and scheme-less relative values resolve from baseDir.
        // "//host/x" has no scheme but names another host, so it is left alone, as are http:, cid:
        // and the like.
        if (url.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) == 0)
            local = url.toLocalFile();
        else if (url.scheme().isEmpty() && !value.startsWith(QLatin1String("//")) && !baseDir.isEmpty())
            local = QDir(baseDir).filePath(url.path());
        if (local.isEmpty())
            return std::nullopt;
        const QFileInfo fi(local);
        const QString canonical = fi.canonicalFilePath();
        if (canonical.isEmpty() || !fi.isFile())
            return std::nullopt;
        // The trailing '/' keeps a sibling "/docs-old/a.png" from counting as inside "/docs".
        // Because the path is canonical, "../secret.png" is judged by where it really lies.
        const bool inBaseDir = !baseDir.isEmpty() && canonical.startsWith(baseDir + QLatin1Char('/'));
        if (!inBaseDir && !allowed.contains(canonical))
            return std::nullopt;  // outside what the document may bring along: never read it
        // A file referenced twice keeps one Content-ID and is attached only once.
        QString cid = cidOfFile.value(canonical);
        if (cid.isEmpty()) {
            cid = QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral("@nuvix");
            cidOfFile.insert(canonical, cid);
            pictures.push_back({canonical, cid});
        }
        return QStringLiteral("cid:") + cid;
    });

    auto email = std::make_unique<EmailObject>();
    // The body is set first; a document without local pictures comes back with only that body.
    email->setHtmlBody(rewritten);
    if (pictures.empty())
        return email;
    GMimeMessage* message = email->gmimeMessage();
    GObjPtr<GMimeMultipart> related(g_mime_multipart_new_with_subtype("related"));
    g_mime_object_set_content_type_parameter(GMIME_OBJECT(related.get()), "type", "text/html");
    // The existing body part becomes the first child, the root of the multipart/related, and the
    // pictures follow it; the "type" parameter above names the root's type.
    g_mime_multipart_add(related.get(), g_mime_message_get_mime_part(message));
    for (const Picture& p : pictures) {
        QFile pic(p.path);
        // Files are read only now, after the rewrite. One that cannot be opened raises MailError,
        // and no e-mail is returned.
        if (!pic.open(QIODevice::ReadOnly))
            throw MailError(QStringLiteral("Error reading file %1: %2").arg(p.path, pic.errorString()));
        const QByteArray bytes = pic.readAll();
        // The type comes from both the name and the content; "image/svg+xml" is split at '/' into
        // "image" and "svg+xml".
        const QString mime = QMimeDatabase().mimeTypeForFileNameAndData(p.path, bytes).name();
        GObjPtr<GMimePart> part(g_mime_part_new_with_type(mime.section(QLatin1Char('/'), 0, 0).toUtf8().constData(),
                                                          mime.section(QLatin1Char('/'), 1).toUtf8().constData()));
        g_mime_object_set_disposition(GMIME_OBJECT(part.get()), "inline");
        g_mime_part_set_filename(part.get(), QFileInfo(p.path).fileName().toUtf8().constData());
        g_mime_object_set_content_id(GMIME_OBJECT(part.get()), p.contentId.toUtf8().constData());
        // Pictures are binary, so their content is marked base64.
        MimeText::setPartContent(part.get(), bytes, true);
        g_mime_multipart_add(related.get(), GMIME_OBJECT(part.get()));
    }
    g_mime_message_set_mime_part(message, GMIME_OBJECT(related.get()));
    email->treeChanged();
    return email;
}
