#pragma once
// Which parts of a message are its bodies, which are attachments and which are inline resources.
// Bodies: the first text/html and the first text/plain leaf that are not attachments (a text
// part with a file name or "Content-Disposition: attachment" never is a body); without a
// text/plain one, the first text leaf of another subtype is the plain body (RFC 2046 4.1.4). Attachments: every
// other leaf with a file name, and every message/rfc822 part as a whole; pictures inside
// multipart/related that the HTML body refers to (cid: or Content-Location) stay inline.
// Nameless leaves marked as attachments, or that are no text outside multipart/related, count as
// attachments too (named "attachment" plus their type's suffix), so their content is not lost.
#include <QString>
#include <vector>

typedef struct _GMimeObject GMimeObject;
typedef struct _GMimeMessage GMimeMessage;

struct MimeLeaf {
    GMimeObject* object = nullptr;
    GMimeObject* parent = nullptr;  // the multipart holding it; null for the message's root
};

struct MimeLayout {
    GMimeObject* plain = nullptr;
    GMimeObject* html = nullptr;
    std::vector<MimeLeaf> attachments;  // in document order
    std::vector<MimeLeaf> inlineParts;  // non-body leaves with a Content-ID or Content-Location
};

namespace MimeTree {
MimeLayout analyse(GMimeMessage* message);
// The name an attachment is shown under (cut at the last separator).
QString attachmentName(GMimeObject* part);
// Every node below `root` (itself included), parents before children, never entering
// message/rfc822 parts.
std::vector<MimeLeaf> nodes(GMimeObject* root);
// RFC 2045 5.2: a part whose Content-Type is "text" without a subtype (GMime reads it as
// application/octet-stream and drops its parameters) is text/plain with the parameters it has.
// Meant for a tree just parsed; its headers' places stay.
void readBareTextAsPlain(GMimeObject* root);
}  // namespace MimeTree
