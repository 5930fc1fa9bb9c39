#pragma once
// What GMime's parser is never handed: address groups nested deeper than any mailer writes (its
// address parser recurses once per level and overflows the stack on thousands), and header
// fields longer than any mailer writes (decoding a long subject takes it seconds per megabyte).
// In the copy the parser reads, such an address field is renamed and any other such field cut;
// the message's own bytes are left alone for whoever keeps them.
#include <QByteArray>
#include <QList>

namespace HeaderGuard {
constexpr int MaxGroupDepth = 8;
// Address lists of tens of thousands of recipients parse in linear time, so they may be long.
constexpr qsizetype MaxAddressFieldBytes = qsizetype(4) << 20;
constexpr qsizetype MaxFieldBytes = 64 * 1024;
// The prefix a renamed field's name gets in the parser's copy.
inline constexpr char UnparsedPrefix[] = "X-Unparsed-";

// The bytes to parse: `message` itself when nothing needed defusing (`changed` false).
QByteArray defuse(const QByteArray& message, bool* changed);

// The length of the field name when the line at `p` (of `n` bytes) starts a header field
// ("Name:", blanks allowed before the colon), else 0.
qsizetype fieldName(const char* p, qsizetype n);
inline bool isFoldBlank(char c) { return c == ' ' || c == '\t'; }

// Two layouts GMime's parser reads wrongly, mended in the copy it reads: a header block (the
// message's, a part's, an attached message's) that runs into its body without the blank line
// between them (the parser would take the body's lines for broken header fields and drop them),
// and a last line that is a boundary without a line break (the parser would leave the CR
// before it in the last part). Offsets into the copy map back to the message's own bytes.
struct Insertion {
    qsizetype at = 0;      // where a blank line went in, as an offset into the message
    qsizetype length = 0;  // its length
};
struct Layout {
    QByteArray bytes;              // what the parser reads
    QList<Insertion> insertions;   // in the order of the message
    qsizetype messageSize = 0;
    qsizetype toMessage(qsizetype offset) const;
};
Layout mendLayout(const QByteArray& message);
}  // namespace HeaderGuard
