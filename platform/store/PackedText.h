#pragma once
// The search's upper-cased copy of a message text is kept packed (LZ4): the text is stored twice,
// as it is in the Mail row and upper-cased for the rules and the search, and the copy is what
// makes a message's transaction write more than its source does. LZ4 unpacks at some 2 GB/s, so
// a search that tests every copy pays little for it.
//
// A packed copy is a blob: the text's length in bytes (four bytes, least significant first), then
// one LZ4 block. Copies written before the store packed them are text and are read as they are.
#include <QByteArray>

struct sqlite3;

namespace PackedText {

// The packed form of a text. The store keeps no value of 1 GB or more; LZ4 takes up to 2 GB, and
// anything longer packs as empty.
QByteArray Pack(const char* text, qsizetype bytes);
// The text a stored copy holds; false (and `out` empty) for a blob that is no packed text.
bool Unpack(const char* data, qsizetype bytes, QByteArray& out);

// The copies a thread packed last are kept with their texts, so that reading them back in the same
// transaction (the signature, then each rule with a body condition) unpacks nothing: as many as a
// group of received mail stored in one transaction holds at most. Kept oldest first, so a group
// larger than this would find none of its copies (the rules read the group in the order it was
// written).
constexpr int KeptCopies = 128;
constexpr qsizetype KeptBytes = qsizetype(12) << 20;  // of text; a single text beyond a quarter is not kept
// How many copies this thread has unpacked, for the tests and the benchmarks.
qint64 UnpackedOnThisThread();

// pack_text(x): the packed form of text x (NULL stays NULL).
// copy_text(x): the text of a stored copy: a packed one unpacked, text as it is; NULL for NULL and
// for a damaged copy, which then matches no condition.
bool registerFunctions(sqlite3* handle);

}  // namespace PackedText
