#pragma once
// The words of the message texts and of the subjects of full blocks of IDs, so that a search for a
// piece without spaces or signs answers from them without reading a text. A word is a run of ASCII
// letters and digits and characters beyond ASCII in an upper-cased text (up to its first NUL,
// where the search's own test stops reading); every other ASCII character separates words.
// Wherever a text holds a piece that has no separator, the piece lies inside one word: the
// messages of the words that hold the piece are exactly the messages whose text holds it.
#include <QByteArray>
#include <QSqlDatabase>
#include <set>
#include <string>
#include <vector>

namespace MailTextWords {

// Which texts the words are of: the message texts (their upper-cased copies; tables
// MailTextWords and MailTextWordIds) or the subjects (the header copy's; MailSubjectWords and
// MailSubjectWordIds).
enum class Texts { Bodies, Subjects };

// Whether the words answer for a piece (UTF-8, upper-cased already): it is not empty and holds no
// separator.
bool Answers(const QByteArray& piece);
// The longest run of `text` (UTF-8) without a separator; empty when it has none.
QByteArray LongestPiece(const QByteArray& text);

// A block's words worked out from its texts, to be written by Write.
struct BlockWords {
    std::string words;                // the distinct words, each ended by a line feed
    std::vector<std::string> chunks;  // the rows of MailTextWordIds, in order
};
// With `shortReads` (outside a transaction) the texts are read a run of IDs at a time, each run
// in a read transaction of its own that only copies them out; their words are found after it.
BlockWords Collect(const QSqlDatabase& db, Texts texts, qint64 block, bool shortReads = false);
// Writes a block's words (replacing any it had), inside the caller's transaction.
void Write(const QSqlDatabase& db, Texts texts, qint64 block, const BlockWords& words);
// Writes the words of a block from its texts as they are now.
void Build(const QSqlDatabase& db, Texts texts, qint64 block);
// Writes the words of every block below `openBlock` that has texts but no words (a store set up
// again from a version without them), inside the caller's transaction.
void BuildMissing(const QSqlDatabase& db, Texts texts, qint64 openBlock);

struct Holding {
    std::set<qint64> blocks;  // the blocks that have words
    std::vector<qint64> ids;  // the messages of those blocks whose words hold the piece, in order
};
// The messages whose words hold `piece` (Answers(piece) must be true). A message changed since
// its block's words were written is among them when its old text held the piece: the caller
// tests those again.
Holding MessagesHolding(const QSqlDatabase& db, Texts texts, const QByteArray& piece);

}  // namespace MailTextWords
