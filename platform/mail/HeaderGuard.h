#pragma once
// What GMime's parser is never handed: address groups nested deeper than any mailer writes (its
// address parser recurses once per level and overflows the stack on thousands), and header
// fields longer than any mailer writes (decoding a long subject takes it seconds per megabyte).
// In the copy the parser reads, such an address field is renamed and any other such field cut;
// the message's own bytes are left alone for whoever keeps them.
#include <QByteArray>

namespace HeaderGuard {
constexpr int MaxGroupDepth = 8;
// Address lists of tens of thousands of recipients parse in linear time, so they may be long.
constexpr qsizetype MaxAddressFieldBytes = qsizetype(4) << 20;
constexpr qsizetype MaxFieldBytes = 64 * 1024;
// The prefix a renamed field's name gets in the parser's copy.
inline constexpr char UnparsedPrefix[] = "X-Unparsed-";

// The bytes to parse: `message` itself when nothing needed defusing (`changed` false).
QByteArray defuse(const QByteArray& message, bool* changed);
}  // namespace HeaderGuard
