#pragma once
// The text signatures of the messages as the search reads them. A new message keeps its
// signature in a row of its own (MailTextSig); once no new message can join a block of
// BlockMessages IDs (IDs are never reused), the block's signatures are turned around into slices
// (MailTextSlice): for each signature bit, one bit per message of the block. A search then reads,
// per block, only the slices of its own trigrams' bits, and the rows of the blocks still open.
// The turn also writes the words of the block's texts and subjects (MailTextWords). A message whose
// text or subject changes after its block was turned gets a signature row again, and stays tested
// by itself until its block is turned again.
#include "store/MailTextWords.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

namespace MailTextIndex {

inline constexpr qint64 BlockMessages = 4096;

// Turns the signatures of every block no new message can join any more into slices and writes
// its words, inside the caller's transaction; nothing on a store without the slices.
void SealFullBlocks(const QSqlDatabase& db);
// The full blocks whose signatures are not all turned yet, in order.
std::vector<qint64> BlocksToTurn(const QSqlDatabase& db);

// A block's turn worked out from the store as it was read, for ApplyTurn to write later. Outside
// a transaction (`shortReads`) it reads in short read transactions of their own, which only copy
// out what they read, and works the turn out between them: a read keeps a writer's log from
// starting over for its whole length, so that the log grows, every commit meanwhile extends the
// file and each tries a checkpoint again. ApplyTurn finds any change made between the reads by the
// signature rows' stamps: a row is written again, with a new stamp, whenever its text changes.
// Each signature row's ID and stamp (none on a row written before rows had stamps), in order.
using SignatureStamps = std::vector<std::pair<qint64, std::optional<qint64>>>;
struct PreparedTurn {
    qint64 block = -1;
    std::vector<QByteArray> slices;                  // by bit; empty where no message has the bit
    SignatureStamps stamps;                          // read in short reads; none otherwise
    std::optional<MailTextWords::BlockWords> words;  // on a store with words
    std::optional<MailTextWords::BlockWords> subjectWords;  // on a store with the subjects' words
};
PreparedTurn PrepareTurn(const QSqlDatabase& db, qint64 block, bool shortReads = false);
// Inside the caller's write transaction: writes the prepared turn when the block's signatures and
// texts are still those it was worked out from; otherwise (a message changed, went or was turned
// by another program meanwhile) turns the block from what it holds now. Whether the prepared turn
// was written.
bool ApplyTurn(const QSqlDatabase& db, const PreparedTurn& turn);

// Whether messages with the IDs from `first` to `last` filled a block: then SealFullBlocks has
// work (a block filled by other writers is sealed the next time one is).
inline bool FilledBlock(qint64 first, qint64 last) { return (first - 1) / BlockMessages != last / BlockMessages; }

// What a search must read of the message texts for like patterns (upper-cased already), which
// are joined by "or".
struct TextCandidates {
    bool all = false;           // any message may match: the search tests every text
    std::vector<qint64> sure;   // messages whose text holds a pattern's piece by their block's words
    std::vector<qint64> tested; // messages that may match, to be tested
    std::vector<std::pair<qint64, qint64>> testedRanges;  // and every message with an ID in [first, end)
};
// Every message that matches is sure or tested; the lists are in order and without repeats.
TextCandidates Candidates(const QSqlDatabase& db, const QStringList& patterns);

// The messages whose subject may match one of the like patterns (upper-cased already, joined by
// "or"), by the words of the subjects: a pattern's subject holds, within one word, each run of the
// pattern without wildcards and separators, and the pattern's longest such run is looked up.
struct SubjectCandidates {
    bool all = false;  // any message may match (a pattern without such a run of two bytes or more, or no words kept)
    // Those of the blocks with words whose words hold the run, and those changed since their
    // block's words were written, in order and without repeats.
    std::vector<qint64> ids;
    std::vector<std::pair<qint64, qint64>> testedRanges;  // and every message with an ID in [first, end)
    qint64 worded = 0;  // how many IDs the blocks with words span
};
// Every message whose subject matches is listed or in a range; they are candidates, to be tested.
SubjectCandidates CandidateSubjects(const QSqlDatabase& db, const QStringList& patterns);

}  // namespace MailTextIndex
