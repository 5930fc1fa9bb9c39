#pragma once
// Where the parts of a received message lie in the bytes it came as, so that an attachment can
// be cut out of them with nothing else changed: no line moved, re-encoded or folded anew.
#include "MimeTree.h"

#include <QByteArray>
#include <optional>
#include <vector>

namespace PartSpans {
struct Span {
    qsizetype start = 0, end = 0;
};

// The bytes of `leaf` in `parsed` (the bytes GMime's parser read): from the start of the
// delimiter line before it to the start of the next delimiter line of its multipart or of one
// around it (the line break before that line goes with it), or to the end. None for the
// message's root or where the lines cannot be told exactly.
std::optional<Span> inMultipart(const QByteArray& parsed, GMimeObject* root, const MimeLeaf& leaf);
// Whether the line at `pos` is "--boundary" or "--boundary--", white space after it allowed:
// the lines GMime's parser takes for delimiters.
bool isDelimiter(const QByteArray& s, qsizetype pos, const QByteArray& boundary);
// `message` without the given spans (which do not overlap).
QByteArray cut(const QByteArray& message, std::vector<Span> spans);
// Where the body starts: after the first empty line, or at the end.
qsizetype bodyStart(const QByteArray& parsed);
// `message` without its body, and without the header fields that described it: what is left of a
// message whose root part was taken out.
QByteArray withoutBody(const QByteArray& message, qsizetype bodyStart);
}  // namespace PartSpans
