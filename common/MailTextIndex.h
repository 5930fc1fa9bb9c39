#pragma once
// The text signatures of the messages as the search reads them. A new message keeps its
// signature in a row of its own (MailTextSig); once no new message can join a block of
// BlockMessages IDs (IDs are never reused), the block's signatures are turned around into slices
// (MailTextSlice): for each signature bit, one bit per message of the block. A search then reads,
// per block, only the slices of its own trigrams' bits, and the rows of the blocks still open.
#include <QSqlDatabase>
#include <QStringList>
#include <optional>
#include <vector>

namespace MailTextIndex {

inline constexpr qint64 BlockMessages = 4096;

// Turns the signatures of every block no new message can join any more into slices, inside the
// caller's transaction; nothing on a store without the slices.
void SealFullBlocks(const QSqlDatabase& db);
// Whether messages with the IDs from `first` to `last` filled a block: then SealFullBlocks has
// work (a block filled by other writers is sealed the next time one is).
inline bool FilledBlock(qint64 first, qint64 last) { return (first - 1) / BlockMessages != last / BlockMessages; }

// The IDs, in order, of the messages whose text may match one of the like patterns (upper-cased
// already): every message that does is among them. None when a pattern has no run of three
// characters the signatures can narrow by.
std::optional<std::vector<qint64>> Candidates(const QSqlDatabase& db, const QStringList& patterns);

}  // namespace MailTextIndex
