#include "store/MailTextIndex.h"

#include "store/MailSchema.h"
#include "store/MailTextWords.h"
#include "store/uFilterUser.h"
#include "store/EngineStatement.h"
#include "store/MailStore.h"
#include "store/TextSignature.h"

#include <QSqlQuery>
#include <algorithm>
#include <iterator>
#include <limits>
#include <set>

namespace MailTextIndex {

namespace {

constexpr int SliceBytes = int(BlockMessages / 8);
constexpr int SignatureBits = TextSignature::Bytes * 8;

// The signature bits set in `bits`, in order.
std::vector<int> SetBits(const QByteArray& bits) {
    std::vector<int> set;
    for (int i = 0; i < bits.size(); ++i)
        for (uchar byte = uchar(bits[i]); byte; byte &= uchar(byte - 1))
            set.push_back(i * 8 + __builtin_ctz(byte));
    return set;
}

std::optional<qint64> StampOf(const QVariant& stamp) {
    return stamp.isNull() ? std::nullopt : std::optional<qint64>(stamp.toLongLong());
}

// A block's signature rows as they are now, with their stamps when `stamps` is given. Only then is
// the column asked for, so that sealing works as well on a store from before rows had stamps.
std::vector<std::pair<qint64, QByteArray>> SignatureRows(const QSqlDatabase& db, qint64 block, SignatureStamps* stamps) {
    const qint64 first = block * BlockMessages;
    std::vector<std::pair<qint64, QByteArray>> rows;
    QSqlQuery q = MailStore::run(
        db, stamps ? QStringLiteral("select ID, Sig, Stamp from MailTextSig where ID >= ? and ID < ? order by ID")
                   : QStringLiteral("select ID, Sig from MailTextSig where ID >= ? and ID < ? order by ID"),
        {first, first + BlockMessages});
    while (q.next()) {
        rows.emplace_back(q.value(0).toLongLong(), q.value(1).toByteArray());
        if (stamps)
            stamps->emplace_back(rows.back().first, StampOf(q.value(2)));
    }
    return rows;
}

// The slices of a block whose signature rows are `rows`.
std::vector<QByteArray> SlicesOf(qint64 block, const std::vector<std::pair<qint64, QByteArray>>& rows) {
    const qint64 first = block * BlockMessages;
    std::vector<QByteArray> slices(SignatureBits);
    for (const auto& [id, sig] : rows) {
        const int offset = int(id - first);
        for (const int bit : SetBits(sig.left(TextSignature::Bytes))) {
            QByteArray& slice = slices[size_t(bit)];
            if (slice.isEmpty())
                slice = QByteArray(SliceBytes, '\0');
            slice[offset / 8] = char(uchar(slice[offset / 8]) | (1 << (offset % 8)));
        }
    }
    return slices;
}

void WriteTurn(const QSqlDatabase& db, const PreparedTurn& turn) {
    const qint64 first = turn.block * BlockMessages;
    // A block sealed before (a message of it changed since) keeps its old bits too: they only let
    // through a message more, which the search's own test then drops.
    QSqlQuery upsert = MailStore::prepare(
        db, QStringLiteral("insert into MailTextSlice (Block, Bit, Ids) values (?, ?, ?) on conflict (Block, Bit) "
                           "do update set Ids = text_slice_or(Ids, excluded.Ids)"));
    for (int bit = 0; bit < SignatureBits; ++bit) {
        if (turn.slices[size_t(bit)].isEmpty())
            continue;
        upsert.bindValue(0, turn.block);
        upsert.bindValue(1, bit);
        upsert.bindValue(2, turn.slices[size_t(bit)]);
        MailStore::exec(upsert);
    }
    MailStore::run(db, QStringLiteral("delete from MailTextSig where ID >= ? and ID < ?"), {first, first + BlockMessages});
    // The words of the texts first: writing them drops those of the subjects (MailTextWords_Insert).
    if (turn.words)
        MailTextWords::Write(db, MailTextWords::Texts::Bodies, turn.block, *turn.words);
    if (turn.subjectWords)
        MailTextWords::Write(db, MailTextWords::Texts::Subjects, turn.block, *turn.subjectWords);
}

void SealBlock(const QSqlDatabase& db, qint64 block) { WriteTurn(db, PrepareTurn(db, block)); }

// The block the next message goes into (every block below it is full); none on a store without
// the slices or before its first message.
std::optional<qint64> OpenBlock(const QSqlDatabase& db) {
    if (!MailSchema::SearchTablesOf(db).copies)
        return std::nullopt;
    QSqlQuery last = MailStore::run(db, QStringLiteral("select seq from sqlite_sequence where name = 'Mail'"));
    if (!last.next())
        return std::nullopt;
    return (last.value(0).toLongLong() + 1) / BlockMessages;
}

// The messages of the sealed blocks (but those in `skip`) that have every bit of the pattern's
// signature. The slices are kept by block, so each block's slices of these bits are read where
// they lie, and a block that lacks one of them is passed over.
void SealedCandidates(const QSqlDatabase& db, const std::vector<int>& bits, const std::set<qint64>& skip,
                      std::vector<qint64>& ids) {
    if (bits.empty())
        return;
    EngineStatement next(db, "select Block from MailTextSlice where Block >= ? order by Block limit 1");
    // A block's slices of these bits in one statement: the engine seeks each bit in the block.
    EngineStatement slices(db, "select Bit, Ids from MailTextSlice where Block = ? and Bit in (select value from json_each(?))");
    QStringList numbers;
    for (const int bit : bits)
        numbers << QString::number(bit);
    // The same bits for every block: bound once (a reset keeps the bindings).
    slices.bind(2, QLatin1Char('[') + numbers.join(QLatin1Char(',')) + QLatin1Char(']'));
    for (qint64 from = 0;;) {
        const bool more = next.bind(1, from).step();
        const qint64 block = more ? next.integer(0) : 0;
        next.reset();
        if (!more)
            return;
        if (skip.count(block)) {
            // Past the whole run of skipped blocks at once: usually every sealed block has words.
            from = block + 1;
            while (skip.count(from))
                ++from;
            continue;
        }
        from = block + 1;
        slices.bind(1, block);
        std::string passed;  // the messages of the block that had every bit so far
        size_t found = 0;
        while (slices.step()) {
            const std::string_view have = slices.bytes(1);
            if (found++ == 0) {
                passed.assign(have);
            } else {
                passed.resize(std::min(passed.size(), have.size()));
                for (size_t k = 0; k < passed.size(); ++k)
                    passed[k] = char(uchar(passed[k]) & uchar(have[k]));
            }
        }
        slices.reset();
        if (found < bits.size())  // a bit no message of the block has
            continue;
        for (const int offset : SetBits(QByteArray::fromRawData(passed.data(), qsizetype(passed.size()))))
            ids.push_back(block * BlockMessages + offset);
    }
}

// The messages of the sealed blocks (but those in `skip`) and of the unturned rows whose
// signature has every bit of `signature`.
void AddSignatureCandidates(const QSqlDatabase& db, const QByteArray& signature, const std::set<qint64>& skip,
                            std::vector<qint64>& ids) {
    SealedCandidates(db, SetBits(signature), skip, ids);
    EngineStatement open(db, "select ID from MailTextSig where text_signature_covers(Sig, ?)");
    open.bind(1, signature);
    while (open.step())
        ids.push_back(open.integer(0));
}

// The messages below the end of the last of `blocks` that have a signature row (changed since
// their block was turned), in order: their words may be older than their texts.
std::vector<qint64> UnturnedIn(const QSqlDatabase& db, const std::set<qint64>& blocks) {
    std::vector<qint64> ids;
    if (blocks.empty())
        return ids;
    EngineStatement rows(db, "select ID from MailTextSig where ID < ? order by ID");
    rows.bind(1, (*blocks.rbegin() + 1) * BlockMessages);
    while (rows.step())
        ids.push_back(rows.integer(0));
    return ids;
}

// Every ID outside the blocks of `blocks`, as ranges [first, end).
std::vector<std::pair<qint64, qint64>> RangesOutside(const std::set<qint64>& blocks) {
    std::vector<std::pair<qint64, qint64>> ranges;
    qint64 from = 0;
    for (const qint64 block : blocks) {
        if (block * BlockMessages > from)
            ranges.emplace_back(from, block * BlockMessages);
        from = (block + 1) * BlockMessages;
    }
    ranges.emplace_back(from, std::numeric_limits<qint64>::max());
    return ranges;
}

// The longest run of a like pattern's characters without wildcards and separators, as UTF-8
// (upper-cased already); empty when it has none. The wildcards "%" and "_" are separators too.
QByteArray LongestRun(QString pattern) {
    pattern.remove(QChar(u'\0'));  // as the condition leaves them out
    return MailTextWords::LongestPiece(pattern.toUtf8());
}

}  // namespace

void SealFullBlocks(const QSqlDatabase& db) {
    const std::optional<qint64> open = OpenBlock(db);
    if (!open)
        return;
    for (const qint64 block : BlocksToTurn(db))
        SealBlock(db, block);
    const MailSchema::SearchTables tables = MailSchema::SearchTablesOf(db);
    if (tables.textWords)
        MailTextWords::BuildMissing(db, MailTextWords::Texts::Bodies, *open);
    if (tables.subjectWords)
        MailTextWords::BuildMissing(db, MailTextWords::Texts::Subjects, *open);
}

std::vector<qint64> BlocksToTurn(const QSqlDatabase& db) {
    std::vector<qint64> blocks;
    const std::optional<qint64> open = OpenBlock(db);
    if (!open)
        return blocks;
    for (qint64 from = 0;;) {
        QSqlQuery first = MailStore::run(db, QStringLiteral("select min(ID) from MailTextSig where ID >= ? and ID < ?"),
                                         {from, *open * BlockMessages});
        if (!first.next() || first.value(0).isNull())
            return blocks;
        blocks.push_back(first.value(0).toLongLong() / BlockMessages);
        from = (blocks.back() + 1) * BlockMessages;
    }
}

PreparedTurn PrepareTurn(const QSqlDatabase& db, qint64 block, bool shortReads) {
    PreparedTurn turn;
    turn.block = block;
    MailSchema::SearchTables tables;
    std::vector<std::pair<qint64, QByteArray>> rows;
    {
        // Read in a short read; the slices are worked out after it.
        std::optional<MailStore::ReadSnapshot> snapshot;
        if (shortReads)
            snapshot.emplace(db);
        rows = SignatureRows(db, block, shortReads ? &turn.stamps : nullptr);
        tables = MailSchema::SearchTablesOf(db);
    }
    turn.slices = SlicesOf(block, rows);
    if (tables.textWords)
        turn.words = MailTextWords::Collect(db, MailTextWords::Texts::Bodies, block, shortReads);
    if (tables.subjectWords)
        turn.subjectWords = MailTextWords::Collect(db, MailTextWords::Texts::Subjects, block, shortReads);
    return turn;
}

bool ApplyTurn(const QSqlDatabase& db, const PreparedTurn& turn) {
    SignatureStamps now;
    QSqlQuery q = MailStore::run(db, QStringLiteral("select ID, Stamp from MailTextSig where ID >= ? and ID < ? order by ID"),
                                 {turn.block * BlockMessages, (turn.block + 1) * BlockMessages});
    while (q.next())
        now.emplace_back(q.value(0).toLongLong(), StampOf(q.value(1)));
    q.finish();
    if (now.empty())  // turned meanwhile
        return false;
    const MailSchema::SearchTables tables = MailSchema::SearchTablesOf(db);
    if (now == turn.stamps && turn.words.has_value() == tables.textWords &&
        turn.subjectWords.has_value() == tables.subjectWords) {
        WriteTurn(db, turn);
        return true;
    }
    SealBlock(db, turn.block);
    return false;
}

TextCandidates Candidates(const QSqlDatabase& db, const QStringList& patterns) {
    TextCandidates found;
    if (patterns.isEmpty()) {
        found.all = true;
        return found;
    }
    const bool words = MailSchema::SearchTablesOf(db).textWords;
    // The messages of the blocks with words whose signature is in a row of their own again (changed
    // since their block was turned): their words may be older than their text.
    std::optional<std::vector<qint64>> unturned;  // in order
    std::vector<qint64> sure, tested;
    for (const QString& pattern : patterns) {
        const std::optional<QByteArray> signature = TextSignature::ofLikePattern(pattern);
        const std::optional<QString> piece = TMailFilter::PlainPiece(pattern);
        const QByteArray bytes = piece ? piece->toUtf8() : QByteArray();
        if (!words || !piece || !MailTextWords::Answers(bytes)) {
            if (!signature) {
                TextCandidates every;
                every.all = true;
                return every;
            }
            AddSignatureCandidates(db, *signature, {}, tested);
            continue;
        }
        const MailTextWords::Holding holding = MailTextWords::MessagesHolding(db, MailTextWords::Texts::Bodies, bytes);
        if (!unturned)
            unturned = UnturnedIn(db, holding.blocks);
        sure.reserve(sure.size() + holding.ids.size());
        std::set_difference(holding.ids.begin(), holding.ids.end(), unturned->begin(), unturned->end(),
                            std::back_inserter(sure));
        if (signature) {
            AddSignatureCandidates(db, *signature, holding.blocks, tested);
            continue;
        }
        // Too short for the signatures: every unturned message is tested, and every message of a
        // block without words.
        tested.insert(tested.end(), unturned->begin(), unturned->end());
        const std::vector<std::pair<qint64, qint64>> outside = RangesOutside(holding.blocks);
        found.testedRanges.insert(found.testedRanges.end(), outside.begin(), outside.end());
    }
    for (std::vector<qint64>* ids : {&sure, &tested}) {
        std::sort(ids->begin(), ids->end());
        ids->erase(std::unique(ids->begin(), ids->end()), ids->end());
    }
    found.sure = std::move(sure);
    found.tested = std::move(tested);
    std::sort(found.testedRanges.begin(), found.testedRanges.end());
    found.testedRanges.erase(std::unique(found.testedRanges.begin(), found.testedRanges.end()), found.testedRanges.end());
    return found;
}

SubjectCandidates CandidateSubjects(const QSqlDatabase& db, const QStringList& patterns) {
    SubjectCandidates found;
    found.all = true;
    if (patterns.isEmpty() || !MailSchema::SearchTablesOf(db).subjectWords)
        return found;
    std::optional<std::vector<qint64>> unturned;
    std::set<std::pair<qint64, qint64>> ranges;
    std::vector<qint64> ids;
    for (const QString& pattern : patterns) {
        // A single letter or digit is in most words: the words would let nearly every subject through.
        const QByteArray run = LongestRun(pattern);
        if (run.size() < 2)
            return found;
        const MailTextWords::Holding holding = MailTextWords::MessagesHolding(db, MailTextWords::Texts::Subjects, run);
        ids.insert(ids.end(), holding.ids.begin(), holding.ids.end());
        // A subject changed since its block's words were written is tested by itself.
        if (!unturned) {
            unturned = UnturnedIn(db, holding.blocks);
            ids.insert(ids.end(), unturned->begin(), unturned->end());
        }
        for (const auto& range : RangesOutside(holding.blocks))
            ranges.insert(range);
        found.worded = qint64(holding.blocks.size()) * BlockMessages;
    }
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    found.all = false;
    found.ids = std::move(ids);
    found.testedRanges.assign(ranges.begin(), ranges.end());
    return found;
}

}  // namespace MailTextIndex
