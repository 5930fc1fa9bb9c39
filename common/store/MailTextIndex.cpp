#include "store/MailTextIndex.h"

#include "store/MailSchema.h"
#include "store/MailTextWords.h"
#include "store/uFilterUser.h"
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
    if (turn.words)
        MailTextWords::Write(db, turn.block, *turn.words);
}

void SealBlock(const QSqlDatabase& db, qint64 block) { WriteTurn(db, PrepareTurn(db, block)); }

// The block the next message goes into (every block below it is full); none on a store without
// the slices or before its first message.
std::optional<qint64> OpenBlock(const QSqlDatabase& db) {
    if (!MailSchema::HasSearchText(db))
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
    QSqlQuery next = MailStore::prepare(
        db, QStringLiteral("select Block from MailTextSlice where Block > ? order by Block limit 1"));
    // A block's slices of these bits in one statement: the engine seeks each bit in the block.
    QSqlQuery slices = MailStore::prepare(
        db, QStringLiteral("select Bit, Ids from MailTextSlice where Block = ? and Bit in (select value from json_each(?))"));
    QStringList numbers;
    for (const int bit : bits)
        numbers << QString::number(bit);
    const QString list = QLatin1Char('[') + numbers.join(QLatin1Char(',')) + QLatin1Char(']');
    for (qint64 block = -1;;) {
        next.bindValue(0, block);
        MailStore::exec(next);
        if (!next.next())
            return;
        block = next.value(0).toLongLong();
        next.finish();
        if (skip.count(block))
            continue;
        slices.bindValue(0, block);
        slices.bindValue(1, list);
        MailStore::exec(slices);
        QByteArray passed;  // the messages of the block that had every bit so far
        size_t found = 0;
        while (slices.next()) {
            const QByteArray have = slices.value(1).toByteArray();
            if (found++ == 0) {
                passed = have;
            } else {
                passed.truncate(std::min(passed.size(), have.size()));
                for (qsizetype k = 0; k < passed.size(); ++k)
                    passed[k] = char(uchar(passed[k]) & uchar(have[k]));
            }
        }
        slices.finish();
        if (found < bits.size())  // a bit no message of the block has
            continue;
        for (const int offset : SetBits(passed))
            ids.push_back(block * BlockMessages + offset);
    }
}

// The messages of the sealed blocks (but those in `skip`) and of the unturned rows whose
// signature has every bit of `signature`.
void AddSignatureCandidates(const QSqlDatabase& db, const QByteArray& signature, const std::set<qint64>& skip,
                            std::vector<qint64>& ids) {
    SealedCandidates(db, SetBits(signature), skip, ids);
    QSqlQuery open = MailStore::run(
        db, QStringLiteral("select ID from MailTextSig where text_signature_covers(Sig, ?)"), {signature});
    while (open.next())
        ids.push_back(open.value(0).toLongLong());
}

}  // namespace

void SealFullBlocks(const QSqlDatabase& db) {
    const std::optional<qint64> open = OpenBlock(db);
    if (!open)
        return;
    for (const qint64 block : BlocksToTurn(db))
        SealBlock(db, block);
    if (MailSchema::HasTextWords(db))
        MailTextWords::BuildMissing(db, *open);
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
    bool words = false;
    std::vector<std::pair<qint64, QByteArray>> rows;
    {
        // Read in a short read; the slices are worked out after it.
        std::optional<MailStore::ReadSnapshot> snapshot;
        if (shortReads)
            snapshot.emplace(db);
        rows = SignatureRows(db, block, shortReads ? &turn.stamps : nullptr);
        words = MailSchema::HasTextWords(db);
    }
    turn.slices = SlicesOf(block, rows);
    if (words)
        turn.words = MailTextWords::Collect(db, block, shortReads);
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
    if (now == turn.stamps && turn.words.has_value() == MailSchema::HasTextWords(db)) {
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
    const bool words = MailSchema::HasTextWords(db);
    // The messages whose signature is still in a row of its own (the open block, and a message
    // changed since its block was turned): their words may be older than their text.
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
        if (!unturned) {
            unturned.emplace();
            QSqlQuery rows = MailStore::run(db, QStringLiteral("select ID from MailTextSig order by ID"));
            while (rows.next())
                unturned->push_back(rows.value(0).toLongLong());
        }
        const MailTextWords::Holding holding = MailTextWords::MessagesHolding(db, bytes);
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
        qint64 from = 0;
        for (const qint64 block : holding.blocks) {
            if (block * BlockMessages > from)
                found.testedRanges.emplace_back(from, block * BlockMessages);
            from = (block + 1) * BlockMessages;
        }
        found.testedRanges.emplace_back(from, std::numeric_limits<qint64>::max());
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

}  // namespace MailTextIndex
