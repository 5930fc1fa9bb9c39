#include "PartSpans.h"

#include <QList>
#include <algorithm>
#include <gmime/gmime.h>
#include <unordered_map>

namespace PartSpans {
namespace {

bool isLwsp(char c) { return c == ' ' || c == '\t' || c == '\r'; }

}  // namespace

bool isDelimiter(const QByteArray& s, qsizetype pos, const QByteArray& boundary) {
    const qsizetype n = s.size();
    if (pos + 2 + boundary.size() > n || s.at(pos) != '-' || s.at(pos + 1) != '-' ||
        qstrncmp(s.constData() + pos + 2, boundary.constData(), size_t(boundary.size())) != 0)
        return false;
    qsizetype i = pos + 2 + boundary.size();
    if (i + 1 < n && s.at(i) == '-' && s.at(i + 1) == '-')
        i += 2;
    for (; i < n && s.at(i) != '\n'; ++i)
        if (!isLwsp(s.at(i)))
            return false;
    return true;
}

namespace {

QByteArray boundaryOf(GMimeObject* multipart) {
    const char* b = g_mime_object_get_content_type_parameter(multipart, "boundary");
    return b ? QByteArray(b) : QByteArray();
}

// The start of the first delimiter line of any of the boundaries at or after `from`; the end of
// the text when there is none. Line by line: a line break is found far faster than a string.
qsizetype nextDelimiter(const QByteArray& s, qsizetype from, const QList<QByteArray>& boundaries) {
    for (qsizetype nl = s.indexOf('\n', from > 0 ? from - 1 : 0); nl >= 0; nl = s.indexOf('\n', nl + 1)) {
        if (nl + 2 >= s.size() || s.at(nl + 1) != '-' || s.at(nl + 2) != '-')
            continue;
        for (const QByteArray& b : boundaries)
            if (isDelimiter(s, nl + 1, b))
                return nl + 1;
    }
    return s.size();
}

// Where the parser found a leaf's content to end (no delimiter can stand before it), so the
// search for the next one need not read the content; `anchor` where it is not known.
qsizetype contentEnd(GMimeObject* leaf, qsizetype anchor, qsizetype size) {
    GMimeDataWrapper* content = GMIME_IS_PART(leaf) ? g_mime_part_get_content(GMIME_PART(leaf)) : nullptr;
    GMimeStream* stream = content ? g_mime_data_wrapper_get_stream(content) : nullptr;
    if (!stream || stream->bound_end < anchor || stream->bound_end > size)
        return anchor;
    return qsizetype(stream->bound_end);
}

bool isBodyField(const QByteArray& line) {
    static const char* const fields[] = {"content-type", "content-transfer-encoding", "content-disposition",
                                         "content-id", "content-description", "content-location", "content-md5"};
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0)
        return false;
    const QByteArray name = line.left(colon).trimmed();
    return std::any_of(std::begin(fields), std::end(fields),
                       [&](const char* f) { return qstricmp(name.constData(), f) == 0; });
}

}  // namespace

std::optional<Span> inMultipart(const QByteArray& parsed, GMimeObject* root, const MimeLeaf& leaf) {
    if (!leaf.parent)
        return std::nullopt;
    GMimeHeaderList* headers = g_mime_object_get_header_list(leaf.object);
    if (!headers || g_mime_header_list_get_count(headers) == 0)
        return std::nullopt;
    const gint64 anchor = g_mime_header_get_offset(g_mime_header_list_get_header_at(headers, 0));
    if (anchor <= 0 || anchor > parsed.size())
        return std::nullopt;
    // The boundaries that can end the part: its multipart's, then those of the ones around it.
    std::unordered_map<GMimeObject*, GMimeObject*> parents;
    for (const MimeLeaf& n : MimeTree::nodes(root))
        parents[n.object] = n.parent;
    QList<QByteArray> boundaries;
    for (GMimeObject* m = leaf.parent; m; m = parents.count(m) ? parents[m] : nullptr) {
        const QByteArray b = boundaryOf(m);
        if (b.isEmpty())
            return std::nullopt;
        boundaries << b;
    }
    // The delimiter line right before the part's first header field.
    qsizetype start = -1;
    for (qsizetype pos = parsed.lastIndexOf("\n--", qsizetype(anchor) - 1); pos >= 0;
         pos = pos > 0 ? parsed.lastIndexOf("\n--", pos - 1) : -1) {
        if (isDelimiter(parsed, pos + 1, boundaries.first())) {
            start = pos + 1;
            break;
        }
    }
    if (start < 0)
        return std::nullopt;
    // Nothing but the delimiter line may stand between it and the part's header.
    const qsizetype lineEnd = parsed.indexOf('\n', start);
    if (lineEnd < 0 || lineEnd + 1 != anchor)
        return std::nullopt;
    return Span{start, nextDelimiter(parsed, contentEnd(leaf.object, anchor, parsed.size()), boundaries)};
}

QByteArray cut(const QByteArray& message, std::vector<Span> spans) {
    std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.start < b.start; });
    QByteArray out;
    out.reserve(message.size());
    qsizetype copied = 0;
    for (const Span& s : spans) {
        out.append(message.constData() + copied, s.start - copied);
        copied = s.end;
    }
    out.append(message.constData() + copied, message.size() - copied);
    return out;
}

qsizetype bodyStart(const QByteArray& parsed) {
    for (qsizetype pos = 0; pos < parsed.size();) {
        const qsizetype nl = parsed.indexOf('\n', pos);
        if (nl < 0)
            break;
        if (nl == pos || (nl == pos + 1 && parsed.at(pos) == '\r'))
            return nl + 1;
        pos = nl + 1;
    }
    return parsed.size();
}

QByteArray withoutBody(const QByteArray& message, qsizetype bodyStart) {
    QByteArray out;
    bool dropping = false;
    for (qsizetype pos = 0; pos < bodyStart;) {
        const qsizetype nl = message.indexOf('\n', pos);
        const qsizetype end = nl < 0 || nl + 1 > bodyStart ? bodyStart : nl + 1;
        const QByteArray line = message.mid(pos, end - pos);
        const bool folded = !line.isEmpty() && (line.at(0) == ' ' || line.at(0) == '\t');
        if (!folded)
            dropping = isBodyField(line);
        if (!dropping)
            out += line;
        pos = end;
    }
    if (!out.endsWith('\n'))
        out += "\r\n";
    if (!out.endsWith("\n\r\n") && !out.endsWith("\n\n"))
        out += out.endsWith("\r\n") ? "\r\n" : "\n";
    return out;
}

}  // namespace PartSpans
