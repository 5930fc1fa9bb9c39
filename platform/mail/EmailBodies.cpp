// The plain-text and HTML bodies of an e-mail object and where new ones go in the MIME tree:
// both bodies live in one multipart/alternative (plain first), which sits first in a
// multipart/mixed when the message has attachments.
#include "EmailObject.h"

#include "GPtr.h"
#include "HtmlText.h"
#include "MimeText.h"
#include "MimeTree.h"

#include <gmime/gmime.h>

namespace {

bool isMultipart(GMimeObject* o, const char* subtype) {
    GMimeContentType* ct = o ? g_mime_object_get_content_type(o) : nullptr;
    return o && GMIME_IS_MULTIPART(o) && ct && g_mime_content_type_is_type(ct, "multipart", subtype);
}

}  // namespace

const MimeLayout& EmailObject::layout() const {
    if (!m_layout)
        m_layout = std::make_shared<const MimeLayout>(MimeTree::analyse(m_message));
    return *m_layout;
}

void EmailObject::treeChanged() {
    m_layout.reset();
    edited();
}

int EmailObject::hasPlainTextBody() const { return layout().plain ? 1 : 0; }
int EmailObject::hasHtmlBody() const { return layout().html ? 1 : 0; }

QString EmailObject::plainTextBody() const {
    GMimeObject* part = layout().plain;
    return part ? MimeText::partText(part) : QString();
}

QString EmailObject::htmlBody() const {
    GMimeObject* part = layout().html;
    return part ? MimeText::partText(part) : QString();
}

void EmailObject::setPlainTextBody(const QString& text) { setBody("plain", text); }
void EmailObject::setHtmlBody(const QString& html) { setBody("html", html); }

void EmailObject::setBody(const char* subtype, const QString& text) {
    m_built = true;
    const bool html = qstrcmp(subtype, "html") == 0;
    const MimeLayout l = layout();  // a copy: the tree changes below
    treeChanged();
    const QByteArray cs = charsetFor(text, m_bodyCharset);
    // The document must not claim another charset than the part's.
    const QString content = html && !HtmlText::metaCharset(text.toUtf8()).isEmpty()
                                ? HtmlText::setMetaCharset(text, QString::fromLatin1(cs))
                                : text;
    if (GMimeObject* existing = html ? l.html : l.plain) {
        MimeText::setPartText(GMIME_TEXT_PART(existing), content, cs);
        return;
    }
    GObjPtr<GMimeObject> part(GMIME_OBJECT(MimeText::newTextPart(subtype, content, cs)));
    GMimeObject* root = g_mime_message_get_mime_part(m_message);
    if (!root) {
        g_mime_message_set_mime_part(m_message, part.get());
        return;
    }
    // Where the existing body content sits: the root, or the first child of a mixed root.
    GMimeMultipart* holder = nullptr;
    GMimeObject* current = root;
    if (isMultipart(root, "mixed")) {
        holder = GMIME_MULTIPART(root);
        GMimeObject* first = g_mime_multipart_get_count(holder) > 0 ? g_mime_multipart_get_part(holder, 0) : nullptr;
        const bool isBody = first && (first == l.plain || first == l.html || isMultipart(first, "alternative") ||
                                      isMultipart(first, "related"));
        current = isBody ? first : nullptr;
    } else if (root != l.plain && root != l.html && !isMultipart(root, "alternative") && !isMultipart(root, "related")) {
        current = nullptr;  // the root is an attachment or something else: keep it beside the body
    }
    if (!current) {
        if (holder) {
            g_mime_multipart_insert(holder, 0, part.get());
        } else {
            GObjPtr<GMimeMultipart> mixed(g_mime_multipart_new_with_subtype("mixed"));
            g_mime_multipart_add(mixed.get(), part.get());
            g_mime_multipart_add(mixed.get(), root);
            g_mime_message_set_mime_part(m_message, GMIME_OBJECT(mixed.get()));
        }
        return;
    }
    if (isMultipart(current, "alternative")) {
        if (html)
            g_mime_multipart_add(GMIME_MULTIPART(current), part.get());
        else
            g_mime_multipart_insert(GMIME_MULTIPART(current), 0, part.get());
        return;
    }
    GObjPtr<GMimeMultipart> alt(g_mime_multipart_new_with_subtype("alternative"));
    g_mime_multipart_add(alt.get(), html ? current : part.get());
    g_mime_multipart_add(alt.get(), html ? part.get() : current);
    if (holder)
        g_object_unref(g_mime_multipart_replace(holder, 0, GMIME_OBJECT(alt.get())));
    else
        g_mime_message_set_mime_part(m_message, GMIME_OBJECT(alt.get()));
}

QString EmailObject::bodyCharset() const {
    const MimeLayout l = layout();
    GMimeObject* part = l.plain ? l.plain : l.html;
    const char* cs = part ? g_mime_object_get_content_type_parameter(part, "charset") : nullptr;
    return cs ? QString::fromUtf8(cs).toLower() : m_bodyCharset;
}

void EmailObject::setBodyCharset(const QString& charset) {
    m_bodyCharset = charset.trimmed().toLower();
    const MimeLayout l = layout();  // a copy: setBody changes the tree
    if (l.plain)
        setBody("plain", MimeText::partText(l.plain));
    if (l.html)
        setBody("html", MimeText::partText(l.html));
}
