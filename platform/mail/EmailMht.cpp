// The web archive of an e-mail object: multipart/related with the HTML first (a plain-text body
// escaped into <pre>), then every inline part under its Content-ID and Content-Location, which is
// the layout QtWebEngine renders. The HTML is always UTF-8 and says so.
#include "EmailObject.h"

#include "FileNames.h"
#include "GPtr.h"
#include "HeaderText.h"
#include "HtmlText.h"
#include "MimeText.h"
#include "MimeTree.h"
#include "files/AtomicFile.h"

#include <gmime/gmime.h>

namespace {

// A base64 copy of an inline leaf, keeping what references resolve against.
GMimePart* copyInline(GMimeObject* source) {
    GMimeContentType* ct = g_mime_object_get_content_type(source);
    GMimePart* part = g_mime_part_new_with_type(ct ? g_mime_content_type_get_media_type(ct) : "application",
                                                ct ? g_mime_content_type_get_media_subtype(ct) : "octet-stream");
    if (const char* cid = g_mime_object_get_content_id(source))
        g_mime_object_set_content_id(GMIME_OBJECT(part), cid);
    if (const QString name = HeaderText::fileName(source); !name.isEmpty())
        g_mime_part_set_filename(part, MailFileNames::cutAtSeparators(name).toUtf8().constData());
    if (const char* location = g_mime_part_get_content_location(GMIME_PART(source)))
        g_mime_part_set_content_location(part, location);
    MimeText::setPartContent(part, MimeText::partBytes(source), true);
    return part;
}

}  // namespace

QByteArray EmailObject::toMht() const {
    const MimeLayout l = layout();
    QString html;
    if (l.html)
        html = HtmlText::setMetaCharset(MimeText::partText(l.html), QStringLiteral("utf-8"));
    else if (l.plain)
        html = HtmlText::plainToHtml(MimeText::partText(l.plain));
    else
        html = HtmlText::plainToHtml(QString());

    GObjPtr<GMimeMessage> archive(g_mime_message_new(TRUE));
    g_mime_message_set_subject(archive.get(), subject().toUtf8().constData(), "utf-8");
    if (GDateTime* d = g_mime_message_get_date(m_message))
        g_mime_message_set_date(archive.get(), d);
    GObjPtr<GMimeMultipart> related(g_mime_multipart_new_with_subtype("related"));
    g_mime_object_set_content_type_parameter(GMIME_OBJECT(related.get()), "type", "text/html");
    GObjPtr<GMimeTextPart> page(MimeText::newTextPart("html", html, "utf-8"));
    g_mime_part_set_content_encoding(GMIME_PART(page.get()), GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE);
    g_mime_part_set_content_location(GMIME_PART(page.get()), "file:///message.html");
    g_mime_multipart_add(related.get(), GMIME_OBJECT(page.get()));

    std::vector<GMimeObject*> inlineParts;
    for (const MimeLeaf& leaf : l.inlineParts)
        inlineParts.push_back(leaf.object);
    // Pictures sent as attachments but shown by the HTML through cid: links.
    for (const MimeLeaf& leaf : l.attachments)
        if (GMIME_IS_PART(leaf.object) && g_mime_object_get_content_id(leaf.object))
            inlineParts.push_back(leaf.object);
    for (GMimeObject* source : inlineParts) {
        if (!GMIME_IS_PART(source))
            continue;
        GObjPtr<GMimePart> copy(copyInline(source));
        g_mime_multipart_add(related.get(), GMIME_OBJECT(copy.get()));
    }
    g_mime_message_set_mime_part(archive.get(), GMIME_OBJECT(related.get()));
    return MimeText::writeMessage(archive.get());
}

void EmailObject::saveMht(const QString& path) const { AtomicFile::write(path, toMht()); }
