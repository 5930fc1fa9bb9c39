// The layouts GMime's parser reads wrongly, found in a message's own bytes and mended in the copy
// the parser reads. Header blocks are looked for where the parser looks for them: the message's
// own, each part's (after a delimiter line of a multipart declared above it) and each attached
// message's, so that no line that merely looks like a delimiter or a header field elsewhere in
// a body changes the copy.
#include "HeaderGuard.h"

#include "GPtr.h"
#include "PartSpans.h"

#include <algorithm>
#include <gmime/gmime.h>
#include <optional>

namespace HeaderGuard {
namespace {

// How deep attached messages are followed into one another.
constexpr int MaxMessageDepth = 8;

// What a header block's Content-Type says about the body below it.
struct BodyKind {
    bool typed = false;    // the block has a Content-Type
    QByteArray boundary;   // a multipart's
    bool digest = false;   // multipart/digest: a part that names no type is a message
    bool message = false;  // message/rfc822: the body starts with a header block of its own
};

BodyKind kindOf(bool typed, QByteArray value) {
    BodyKind kind;
    kind.typed = typed;
    if (!typed)
        return kind;
    value.replace('\r', ' ').replace('\n', ' ');
    GObjPtr<GMimeContentType> type(g_mime_content_type_parse(nullptr, value.trimmed().constData()));
    if (!type)
        return kind;
    if (g_mime_content_type_is_type(type.get(), "multipart", "*")) {
        const char* boundary = g_mime_content_type_get_parameter(type.get(), "boundary");
        kind.boundary = boundary ? QByteArray(boundary) : QByteArray();
        kind.digest = g_mime_content_type_is_type(type.get(), "multipart", "digest");
    } else {
        kind.message = g_mime_content_type_is_type(type.get(), "message", "rfc822") ||
                       g_mime_content_type_is_type(type.get(), "message", "global");
    }
    return kind;
}

struct Boundary {
    QByteArray text;
    bool digest = false;
};

class Mender {
public:
    explicit Mender(const QByteArray& message) : m_message(message), m_data(message.constData()), m_size(message.size()) {}

    // Where a blank line is missing before a body, in the order of the message.
    QList<qsizetype> run() {
        BodyKind kind;
        const qsizetype body = headerBlock(0, false, kind);
        qsizetype pos = follow(body, kind);
        while (!m_boundaries.isEmpty() && pos < m_size) {
            const std::optional<bool> inDigest = openingDelimiter(pos);
            if (!inDigest) {
                pos = lineEnd(pos);
                continue;
            }
            BodyKind part;
            const qsizetype body = headerBlock(lineEnd(pos), true, part);
            part.message = part.message || (!part.typed && *inDigest);
            pos = follow(body, part);
        }
        return m_missing;
    }

private:
    qsizetype lineEnd(qsizetype from) const {
        const qsizetype nl = m_message.indexOf('\n', from);
        return nl < 0 ? m_size : nl + 1;
    }
    bool isEmptyLine(qsizetype pos) const {
        return pos >= m_size || m_data[pos] == '\n' ||
               (m_data[pos] == '\r' && pos + 1 < m_size && m_data[pos + 1] == '\n');
    }
    bool isDelimiter(qsizetype pos) const {
        if (pos + 1 >= m_size || m_data[pos] != '-' || m_data[pos + 1] != '-')
            return false;
        return std::any_of(m_boundaries.begin(), m_boundaries.end(),
                           [&](const Boundary& b) { return PartSpans::isDelimiter(m_message, pos, b.text); });
    }
    // Whether a part starts below the line at `pos`, and then whether it is a digest's part;
    // none for a closing delimiter or any other line.
    std::optional<bool> openingDelimiter(qsizetype pos) const {
        if (pos + 1 >= m_size || m_data[pos] != '-' || m_data[pos + 1] != '-')
            return std::nullopt;
        for (const Boundary& b : m_boundaries) {
            const qsizetype after = pos + 2 + b.text.size();
            if (PartSpans::isDelimiter(m_message, pos, b.text) && m_message.mid(after, 2) != "--")
                return b.digest;
        }
        return std::nullopt;
    }

    // Whether the line at `pos`, the first of a header block that is no field, starts the body:
    // when it is a boundary, or when no field follows it before the next blank line or delimiter.
    // Otherwise it is a broken field among the others.
    bool startsBody(qsizetype pos) const {
        if (m_message.mid(pos, 2) == "--")
            return true;
        for (qsizetype next = lineEnd(pos); next < m_size && !isEmptyLine(next) && !isDelimiter(next); next = lineEnd(next))
            if (fieldName(m_data + next, lineEnd(next) - next) > 0)
                return false;
        return true;
    }

    // Reads the header block at `pos` (a part's may hold no field at all) and tells what its
    // Content-Type says; where its body starts. A block that runs into its body gets a blank
    // line there. A message's lines that are no header block at all (an mbox "From " line, plain
    // text) are left to the parser's own reading.
    qsizetype headerBlock(qsizetype pos, bool inPart, BodyKind& kind) {
        bool sawField = false, decided = false, inType = false, typed = false;
        QByteArray type;
        while (pos < m_size && !isEmptyLine(pos)) {
            const qsizetype end = lineEnd(pos);
            const qsizetype name = fieldName(m_data + pos, end - pos);
            if (name > 0) {
                inType = name == 12 && qstrnicmp(m_data + pos, "Content-Type", 12) == 0;
                if (inType) {
                    const qsizetype colon = m_message.indexOf(':', pos + name);
                    type = m_message.mid(colon + 1, end - colon - 1);
                    typed = true;
                }
                sawField = true;
            } else if (sawField && isFoldBlank(m_data[pos])) {
                if (inType)
                    type += m_message.mid(pos, end - pos);
            } else if (!decided) {
                if (!sawField && (!inPart || isDelimiter(pos)))
                    return pos;
                if (startsBody(pos)) {
                    m_missing.append(pos);
                    kind = kindOf(typed, type);
                    return pos;
                }
                decided = true;  // a broken field: the parser reads on to the blank line
                inType = false;
            }
            pos = end;
        }
        kind = kindOf(typed, type);
        return pos < m_size ? lineEnd(pos) : m_size;
    }

    // Takes note of the multipart a block declares and reads the header blocks of the messages
    // attached below it; where the scan for delimiter lines goes on.
    qsizetype follow(qsizetype body, BodyKind kind) {
        for (int depth = 0;; ++depth) {
            if (!kind.boundary.isEmpty())
                m_boundaries.append({kind.boundary, kind.digest});
            if (!kind.message || depth >= MaxMessageDepth || body >= m_size)
                return body;
            BodyKind inner;
            body = headerBlock(body, false, inner);
            kind = inner;
        }
    }

    const QByteArray& m_message;
    const char* m_data;
    qsizetype m_size;
    QList<Boundary> m_boundaries;
    QList<qsizetype> m_missing;
};

}  // namespace

qsizetype Layout::toMessage(qsizetype offset) const {
    qsizetype shift = 0;
    for (const Insertion& i : insertions) {
        const qsizetype at = i.at + shift;  // where the inserted line stands in the copy
        if (offset <= at)
            break;
        if (offset < at + i.length)
            return i.at;
        shift += i.length;
    }
    return std::clamp<qsizetype>(offset - shift, 0, messageSize);
}

Layout mendLayout(const QByteArray& message) {
    Layout layout{message, {}, message.size()};
    const char* data = message.constData();
    const qsizetype size = message.size();
    const QList<qsizetype> missing = Mender(message).run();
    if (!missing.isEmpty()) {
        QByteArray bytes;
        bytes.reserve(size + 2 * missing.size());
        qsizetype copied = 0;
        for (qsizetype at : missing) {
            const QByteArray newline = at >= 2 && data[at - 2] == '\r' ? QByteArray("\r\n") : QByteArray("\n");
            bytes.append(data + copied, at - copied);
            bytes += newline;
            layout.insertions.append({at, newline.size()});
            copied = at;
        }
        bytes.append(data + copied, size - copied);
        layout.bytes = bytes;
    }
    const qsizetype lastLine = message.lastIndexOf('\n') + 1;
    if (lastLine < size && message.mid(lastLine, 2) == "--")
        layout.bytes += lastLine >= 2 && data[lastLine - 2] == '\r' ? "\r\n" : "\n";
    return layout;
}

}  // namespace HeaderGuard
