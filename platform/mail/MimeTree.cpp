/*
 * Sorts the nodes of a parsed GMime message into its plain and HTML bodies, attachments and inline
 * resources. nodes() flattens the tree into MimeLeaf records that pair each node with its
 * multipart parent, in document order with parents before children. analyse() walks that list
 * twice: first to pick the bodies and mark which nodes lie under multipart/related, then, after
 * collecting the HTML body's references, to place every other leaf. readBareTextAsPlain() rewrites
 * content types in place, so running it before analyse() changes which leaves count as text.
 */
#include "MimeTree.h"

#include "FileNames.h"
#include "GPtr.h"
#include "HeaderText.h"
#include "HtmlText.h"
#include "MimeText.h"

#include <QMimeDatabase>
#include <QRegularExpression>
#include <QSet>
#include <gmime/gmime.h>
#include <unordered_map>

namespace MimeTree {
namespace {

// Absent values become a null QString, so callers can test them with isEmpty().
QString utf8(const char* s) { return s ? QString::fromUtf8(s) : QString(); }

// A message/rfc822 part counts as a leaf because nodes() never enters it, so it is always placed
// as one unit.
bool isLeaf(GMimeObject* o) { return GMIME_IS_PART(o) || GMIME_IS_MESSAGE_PART(o); }

QString rawFileName(GMimeObject* o) { return HeaderText::fileName(o); }

// A file name alone is enough, even with an inline disposition; the disposition is compared
// without regard to case.
bool isAttachmentLike(GMimeObject* o) {
    const char* disposition = g_mime_object_get_disposition(o);
    return !rawFileName(o).isEmpty() || (disposition && g_ascii_strcasecmp(disposition, "attachment") == 0);
}

// Only GMimePart objects qualify; GMime's "*" subtype matches any text subtype.
bool isText(GMimeObject* o, const char* subtype) {
    GMimeContentType* ct = g_mime_object_get_content_type(o);
    return GMIME_IS_PART(o) && ct && g_mime_content_type_is_type(ct, "text", subtype);
}

// RFC 2046 4.1.4: a text subtype a reader does not know is read as text/plain.
bool isOtherText(GMimeObject* o) { return isText(o, "*") && !isText(o, "plain") && !isText(o, "html"); }

bool isRelated(GMimeObject* o) {
    GMimeContentType* ct = g_mime_object_get_content_type(o);
    return GMIME_IS_MULTIPART(o) && ct && g_mime_content_type_is_type(ct, "multipart", "related");
}

}  // namespace

void readBareTextAsPlain(GMimeObject* root) {
    // Matches "text", "text/" or "text /" followed by ";" or the end; group 1 starts at that ";".
    // For example, "Text; charset=utf-8" becomes "text/plain; charset=utf-8", and a bare "text"
    // becomes "text/plain".
    static const QRegularExpression bare(QStringLiteral("^\\s*text\\s*/?\\s*(;|$)"),
                                         QRegularExpression::CaseInsensitiveOption);
    for (const MimeLeaf& n : nodes(root)) {
        // That is what GMime makes of a type it cannot read.
        GMimeContentType* read = GMIME_IS_PART(n.object) ? g_mime_object_get_content_type(n.object) : nullptr;
        if (!read || !g_mime_content_type_is_type(read, "application", "octet-stream"))
            continue;
        QByteArray raw = HeaderText::raw(n.object, "Content-Type");
        // Folded lines are joined into one so that ^ and $ see the whole value.
        raw.replace('\r', ' ').replace('\n', ' ');
        const QRegularExpressionMatch m = bare.match(QString::fromLatin1(raw));
        if (!m.hasMatch())
            continue;
        const QByteArray type = "text/plain" + raw.mid(m.capturedStart(1));
        GObjPtr<GMimeContentType> plain(g_mime_content_type_parse(nullptr, type.constData()));
        // When the new type cannot be parsed, the part keeps GMime's application/octet-stream.
        if (plain)
            g_mime_object_set_content_type(n.object, plain.get());
    }
}

std::vector<MimeLeaf> nodes(GMimeObject* root) {
    std::vector<MimeLeaf> out;
    if (!root)
        return out;
    // Children are pushed last to first, so the first child is popped next. With children A and B,
    // A and all of A's descendants come out before B.
    std::vector<MimeLeaf> stack{{root, nullptr}};
    while (!stack.empty()) {
        MimeLeaf n = stack.back();
        stack.pop_back();
        out.push_back(n);
        if (GMIME_IS_MULTIPART(n.object)) {
            GMimeMultipart* mp = GMIME_MULTIPART(n.object);
            for (int i = g_mime_multipart_get_count(mp) - 1; i >= 0; --i)
                stack.push_back({g_mime_multipart_get_part(mp, i), n.object});
        }
    }
    return out;
}

QString attachmentName(GMimeObject* part) {
    QString name = MailFileNames::cutAtSeparators(rawFileName(part));
    if (name.isEmpty() && GMIME_IS_MESSAGE_PART(part)) {
        GMimeMessage* inner = g_mime_message_part_get_message(GMIME_MESSAGE_PART(part));
        QString subject = inner ? HeaderText::subject(inner).trimmed() : QString();
        // Separators are replaced so that a subject cannot form a path; an empty subject gives
        // "message.eml".
        subject.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
        subject = MailFileNames::withoutDirectionTurns(subject);
        name = (subject.isEmpty() ? QStringLiteral("message") : subject) + QStringLiteral(".eml");
    } else if (name.isEmpty()) {
        GCharPtr mime(g_mime_content_type_get_mime_type(g_mime_object_get_content_type(part)));
        name = MailFileNames::namelessAttachmentName(utf8(mime.get()));
    }
    return name;
}

MimeLayout analyse(GMimeMessage* message) {
    MimeLayout layout;
    const std::vector<MimeLeaf> all = nodes(g_mime_message_get_mime_part(message));
    // Bodies first: whether a related picture stays inline depends on the HTML body.
    std::vector<bool> inRelated(all.size(), false);
    std::unordered_map<GMimeObject*, size_t> indexOf;
    GMimeObject* otherText = nullptr;  // the plain body where no text/plain part is one
    for (size_t i = 0; i < all.size(); ++i) {
        const MimeLeaf& n = all[i];
        indexOf[n.object] = i;
        if (n.parent)  // parents come before children
            inRelated[i] = inRelated[indexOf[n.parent]] || isRelated(n.parent);
        // Once the HTML body is set, a later text/html leaf matches no branch, so it becomes no
        // body.
        if (isLeaf(n.object) && !isAttachmentLike(n.object)) {
            if (!layout.html && isText(n.object, "html"))
                layout.html = n.object;
            else if (!layout.plain && isText(n.object, "plain"))
                layout.plain = n.object;
            else if (!otherText && isOtherText(n.object))
                otherText = n.object;
        }
    }
    if (!layout.plain)
        layout.plain = otherText;
    // Every cid: and plain reference of the HTML body, gathered in one pass.
    QSet<QString> referencedIds, referencedUrls;
    if (layout.html) {
        // Nothing is rewritten, because the callback always returns nullopt. cid: values are
        // matched against Content-IDs; all other values are matched against Content-Location.
        HtmlText::rewriteReferences(MimeText::partText(layout.html), [&](const QString&, const QString& value) -> std::optional<QString> {
            const QString cid = HtmlText::contentIdOf(value);
            if (cid.isNull())
                referencedUrls.insert(value);
            else
                referencedIds.insert(cid);
            return std::nullopt;
        });
    }
    for (size_t i = 0; i < all.size(); ++i) {
        const MimeLeaf& n = all[i];
        if (!isLeaf(n.object) || n.object == layout.html || n.object == layout.plain)
            continue;
        const QString cid = utf8(g_mime_object_get_content_id(n.object));
        const QString location = GMIME_IS_PART(n.object) ? utf8(g_mime_part_get_content_location(GMIME_PART(n.object))) : QString();
        const bool referenced = (!cid.isEmpty() && referencedIds.contains(cid)) ||
                                (!location.isEmpty() && referencedUrls.contains(location));
        // Beyond named leaves, nameless ones sent as attachments or that are no text and no
        // related resource count too: otherwise their content could not be had at all.
        GMimeContentType* ct = g_mime_object_get_content_type(n.object);
        const bool text = ct && g_ascii_strcasecmp(g_mime_content_type_get_media_type(ct), "text") == 0;
        // A nameless image under multipart/mixed is an attachment. If it sits under
        // multipart/related and is referenced, it stays inline. If it sits under multipart/related
        // unreferenced, it goes inline only when it has a Content-ID or Content-Location;
        // otherwise it lands in neither list.
        const bool attachmentLike = isAttachmentLike(n.object) || (!inRelated[i] && !text);
        // Message parts are always attachments, even when the HTML body refers to them.
        if (GMIME_IS_MESSAGE_PART(n.object) || (attachmentLike && !(inRelated[i] && referenced)))
            layout.attachments.push_back(n);
        else if (!cid.isEmpty() || !location.isEmpty())
            layout.inlineParts.push_back(n);
    }
    return layout;
}

}  // namespace MimeTree
