#pragma once
// Signatures of the message texts, so that a body search reads only the messages that can hold
// its words. A signature is a fixed set of bits, one per hashed trigram (three code points in a
// row) of the upper-cased text: a text that holds a piece of text has every bit of that piece's
// trigrams. The search still tests its own condition on every message the signatures let through,
// so they only narrow the rows and never change what matches.
#include <QByteArray>
#include <QString>
#include <optional>

struct sqlite3;

namespace TextSignature {

inline constexpr int Bytes = 1024;

// The signature of upper(text), with the store's own one-code-point upper().
QByteArray ofText(const QString& text);
// The signature of UTF-8 text that the store's upper() made already.
QByteArray ofUpperUtf8(const char* text, qsizetype bytes);
// The bits every text matching a like pattern (upper-cased already; "%" and "_" are wildcards)
// must have: those of each run of three or more other characters. None when the pattern has no
// such run (the signatures cannot narrow it).
std::optional<QByteArray> ofLikePattern(const QString& pattern);
// Whether the signature has every bit of the pattern's.
bool covers(const QByteArray& signature, const QByteArray& pattern);

// Registers text_signature(text), upper_text_signature(text) (of a text upper-cased by the store's
// upper() already), text_signature_covers(signature, pattern) and text_slice_or(bits, bits) (the
// bits of both) on a connection.
bool registerFunctions(sqlite3* handle);

}  // namespace TextSignature
