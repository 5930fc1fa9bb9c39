#include "store/MailTextWords.h"

#include "store/MailTextIndex.h"
#include "store/EngineStatement.h"
#include "store/MailStore.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace MailTextWords {

namespace {

constexpr qint64 ChunkWords = 64;
constexpr qint64 ChunksPerBlock = qint64(1) << 20;
constexpr int BitmapBytes = int(MailTextIndex::BlockMessages / 8);

constexpr bool SeparatorByte(unsigned char c) {
    return c < 0x80 && !((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'));
}

constexpr std::array<bool, 256> Separators = [] {
    std::array<bool, 256> table{};
    for (int c = 0; c < 256; ++c)
        table[size_t(c)] = SeparatorByte(uchar(c));
    return table;
}();

inline bool IsSeparator(unsigned char c) { return Separators[c]; }

constexpr quint64 HashStart = 1469598103934665603ULL;
inline quint64 HashOn(quint64 h, unsigned char c) { return (h ^ c) * 1099511628211ULL; }

// The statements run on the store's own handle: the texts are read as the bytes SQLite keeps,
// never turned into QStrings and back.
using Statement = EngineStatement;

// The distinct words of a block, each ended by a line feed in one buffer, found again through an
// open-addressing table of their numbers (a block holds millions of words, hundreds of thousands
// of them distinct: no allocation a word).
class WordTable {
public:
    // The number of the word, given one when it is new; `hash` is HashOf(word).
    quint32 numberOf(std::string_view word, quint64 hash) {
        if ((m_starts.size() + 1) * 2 > m_slots.size())
            Grow();
        const size_t mask = m_slots.size() - 1;
        for (size_t slot = Final(hash) & mask;; slot = (slot + 1) & mask) {
            const quint32 held = m_slots[slot];
            if (held == 0) {
                m_slots[slot] = quint32(m_starts.size()) + 1;
                m_starts.push_back(quint32(m_words.size()));
                m_words.append(word);
                m_words.push_back('\n');
                return quint32(m_starts.size()) - 1;
            }
            if (WordAt(held - 1) == word)
                return held - 1;
        }
    }
    size_t size() const { return m_starts.size(); }
    const std::string& words() const { return m_words; }

    static quint64 HashOf(std::string_view word) {
        quint64 h = HashStart;
        for (const char c : word)
            h = HashOn(h, uchar(c));
        return h;
    }

private:
    static size_t Final(quint64 h) { return size_t(h ^ (h >> 29)); }
    std::string_view WordAt(quint32 number) const {
        const size_t start = m_starts[number];
        const size_t end = number + 1 < m_starts.size() ? m_starts[number + 1] - 1 : m_words.size() - 1;
        return std::string_view(m_words).substr(start, end - start);
    }
    void Grow() {
        std::vector<quint32> grown(std::max<size_t>(1024, m_slots.size() * 2), 0);
        const size_t mask = grown.size() - 1;
        for (quint32 number = 0; number < m_starts.size(); ++number) {
            size_t slot = Final(HashOf(WordAt(number))) & mask;
            while (grown[slot] != 0)
                slot = (slot + 1) & mask;
            grown[slot] = number + 1;
        }
        m_slots = std::move(grown);
    }
    std::string m_words;
    std::vector<quint32> m_starts;
    std::vector<quint32> m_slots;
};

// The messages of one word: their offsets in the block, two bytes each, or a bitmap of the block
// once that is smaller (a list is never as long as a bitmap, so the length tells which).
void Encode(const quint16* offsets, size_t count, std::string& out) {
    if (count * 2 >= size_t(BitmapBytes)) {
        const size_t at = out.size();
        out.append(size_t(BitmapBytes), '\0');
        for (size_t i = 0; i < count; ++i)
            out[at + offsets[i] / 8] = char(uchar(out[at + offsets[i] / 8]) | (1 << (offsets[i] % 8)));
        return;
    }
    for (size_t i = 0; i < count; ++i) {
        out.push_back(char(offsets[i] & 0xff));
        out.push_back(char(offsets[i] >> 8));
    }
}

// The messages of a block found so far, a bit each.
using BlockBits = std::array<quint64, size_t(MailTextIndex::BlockMessages / 64)>;

void AddOffsets(std::string_view ids, BlockBits& found) {
    if (ids.size() == size_t(BitmapBytes)) {
        for (size_t i = 0; i < ids.size(); ++i)
            found[i / 8] |= quint64(uchar(ids[i])) << (8 * (i % 8));
        return;
    }
    for (size_t i = 0; i + 1 < ids.size(); i += 2) {
        const size_t offset = uchar(ids[i]) | size_t(uchar(ids[i + 1])) << 8;
        if (offset < size_t(MailTextIndex::BlockMessages))  // a damaged row names no message outside its block
            found[offset / 64] |= quint64(1) << (offset % 64);
    }
}

void AppendNumber(std::string& out, quint32 value) {
    for (int i = 0; i < 4; ++i)
        out.push_back(char((value >> (8 * i)) & 0xff));
}

quint32 NumberAt(std::string_view in, size_t at) {
    quint32 value = 0;
    for (int i = 0; i < 4 && at + size_t(i) < in.size(); ++i)
        value |= quint32(uchar(in[at + size_t(i)])) << (8 * i);
    return value;
}

// A chunk row: the number of its words, where each word's messages start and end, then theirs.
// `starts` holds where each word's messages begin in `offsets`, and one more.
std::string ChunkOf(const std::vector<quint16>& offsets, const std::vector<quint32>& starts, size_t first, size_t end) {
    std::string data;
    std::string chunk;
    AppendNumber(chunk, quint32(end - first));
    AppendNumber(chunk, 0);
    for (size_t w = first; w < end; ++w) {
        Encode(offsets.data() + starts[w], starts[w + 1] - starts[w], data);
        AppendNumber(chunk, quint32(data.size()));
    }
    return chunk + data;
}

// The messages of word `index` of a chunk row, added to `found`.
void AddWordOfChunk(std::string_view chunk, size_t index, BlockBits& found) {
    const size_t words = NumberAt(chunk, 0);
    if (index >= words)
        return;
    const size_t data = 4 + 4 * (words + 1);
    const size_t from = NumberAt(chunk, 4 + 4 * index), to = NumberAt(chunk, 8 + 4 * index);
    if (from > to || data + to > chunk.size())
        return;
    AddOffsets(chunk.substr(data + from, to - from), found);
}

// How many messages' texts a short read takes (some 2.5 MB of text).
constexpr qint64 ShortReadMessages = 256;

// Where each kind of texts and its words are kept.
struct Tables {
    QString words, ids;  // the words of each block, the messages of each word
    QString copies;      // the table of the upper-cased copies the words are made from
    QString text;        // the text of a row of `copies`
};

const Tables& TablesOf(Texts texts) {
    static const Tables bodies{QStringLiteral("MailTextWords"), QStringLiteral("MailTextWordIds"),
                               QStringLiteral("MailSearchBody"), QStringLiteral("copy_text(FilterMsg)")};
    static const Tables subjects{QStringLiteral("MailSubjectWords"), QStringLiteral("MailSubjectWordIds"),
                                 QStringLiteral("MailSearchHeader"), QStringLiteral("Subject")};
    return texts == Texts::Subjects ? subjects : bodies;
}

// A statement with the tables of `texts` put in: %words, %ids, %copies and %text.
QString SqlFor(Texts texts, QString sql) {
    const Tables& t = TablesOf(texts);
    return sql.replace(QLatin1String("%words"), t.words)
        .replace(QLatin1String("%ids"), t.ids)
        .replace(QLatin1String("%copies"), t.copies)
        .replace(QLatin1String("%text"), t.text);
}

// The line feeds in `text`, eight bytes at a time (a block's words run to megabytes).
size_t LineFeeds(std::string_view text) {
    constexpr quint64 Ones = 0x0101010101010101ULL, Lows = 0x7f7f7f7f7f7f7f7fULL;
    size_t count = 0, at = 0;
    for (; at + 8 <= text.size(); at += 8) {
        quint64 bytes;
        std::memcpy(&bytes, text.data() + at, 8);
        const quint64 x = bytes ^ (Ones * '\n');  // a zero byte where a line feed was
        const quint64 zeros = ~(((x & Lows) + Lows) | x | Lows);  // the high bit of each zero byte
        count += size_t(((zeros >> 7) * Ones) >> 56);
    }
    for (; at < text.size(); ++at)
        count += text[at] == '\n';
    return count;
}

// Where `wanted` stands in `text` from `from` on (glibc's memmem is much quicker than a plain find).
size_t Find(std::string_view text, std::string_view wanted, size_t from) {
    if (from >= text.size())
        return std::string_view::npos;
    const void* at = memmem(text.data() + from, text.size() - from, wanted.data(), wanted.size());
    return at ? size_t(static_cast<const char*>(at) - text.data()) : std::string_view::npos;
}

}  // namespace

bool Answers(const QByteArray& piece) {
    return !piece.isEmpty() && std::none_of(piece.begin(), piece.end(), [](char c) { return IsSeparator(uchar(c)); });
}

QByteArray LongestPiece(const QByteArray& text) {
    qsizetype best = 0, bestLength = 0;
    for (qsizetype at = 0; at < text.size();) {
        while (at < text.size() && IsSeparator(uchar(text[at])))
            ++at;
        const qsizetype start = at;
        while (at < text.size() && !IsSeparator(uchar(text[at])))
            ++at;
        if (at - start > bestLength) {
            best = start;
            bestLength = at - start;
        }
    }
    return text.mid(best, bestLength);
}

BlockWords Collect(const QSqlDatabase& db, Texts kind, qint64 block, bool shortReads) {
    const qint64 first = block * MailTextIndex::BlockMessages;
    const qint64 blockEnd = first + MailTextIndex::BlockMessages;
    BlockWords built;
    WordTable table;
    std::vector<quint64> pairs;  // word number << 12 | offset in the block, once a message
    std::vector<qint32> lastOffset;  // the last message each word was counted for
    Statement texts(db, SqlFor(kind, QStringLiteral("select ID, %text from %copies where ID >= ? and ID < ? and %text is not null")));
    std::vector<std::pair<qint32, std::string>> run;  // offset in the block, text
    for (qint64 from = first; from < blockEnd; from += ShortReadMessages) {
        run.clear();
        {
            // A short read only copies the texts out; their words are worked out once it has
            // ended, so that the store's writer can copy its log back and start it over meanwhile.
            std::optional<MailStore::ReadSnapshot> snapshot;
            if (shortReads)
                snapshot.emplace(db);
            texts.bind(1, from).bind(2, std::min(blockEnd, from + ShortReadMessages));
            while (texts.step()) {
                const std::string_view text = texts.bytes(1);
                run.emplace_back(qint32(texts.integer(0) - first), std::string(text.substr(0, std::min(text.size(), text.find('\0')))));
            }
            texts.reset();  // before its read transaction ends
        }
        for (const auto& [offset, stored] : run) {
            const std::string_view text = stored;
            for (size_t at = 0; at < text.size();) {
                while (at < text.size() && IsSeparator(uchar(text[at])))
                    ++at;
                size_t end = at;
                quint64 hash = HashStart;
                while (end < text.size() && !IsSeparator(uchar(text[end])))
                    hash = HashOn(hash, uchar(text[end++]));
                if (end == at)
                    break;
                const quint32 number = table.numberOf(text.substr(at, end - at), hash);
                at = end;
                if (number == lastOffset.size())
                    lastOffset.push_back(-1);
                if (lastOffset[number] != offset) {
                    lastOffset[number] = offset;
                    pairs.push_back(quint64(number) << 12 | quint64(offset));
                }
            }
        }
    }
    // The messages of each word in a row, in order (a counting sort: pairs of one word are in
    // message order already).
    std::vector<quint32> starts(table.size() + 1, 0);
    for (const quint64 pair : pairs)
        ++starts[size_t(pair >> 12) + 1];
    for (size_t w = 1; w < starts.size(); ++w)
        starts[w] += starts[w - 1];
    std::vector<quint16> offsets(pairs.size());
    std::vector<quint32> next(starts.begin(), starts.end() - 1);
    for (const quint64 pair : pairs)
        offsets[next[size_t(pair >> 12)]++] = quint16(pair & 0xfff);
    for (size_t firstWord = 0; firstWord < table.size(); firstWord += ChunkWords)
        built.chunks.push_back(ChunkOf(offsets, starts, firstWord, std::min(table.size(), firstWord + size_t(ChunkWords))));
    built.words = table.words();
    return built;
}

void Write(const QSqlDatabase& db, Texts texts, qint64 block, const BlockWords& built) {
    Statement(db, SqlFor(texts, QStringLiteral("delete from %ids where Chunk >= ? and Chunk < ?")))
        .bind(1, block * ChunksPerBlock)
        .bind(2, (block + 1) * ChunksPerBlock)
        .run();
    if (built.words.empty()) {
        Statement(db, SqlFor(texts, QStringLiteral("delete from %words where Block = ?"))).bind(1, block).run();
        return;
    }
    Statement(db, SqlFor(texts, QStringLiteral("insert or replace into %words (Block, Words) values (?, ?)")))
        .bind(1, block)
        .bindBytes(2, built.words)
        .run();
    Statement chunks(db, SqlFor(texts, QStringLiteral("insert into %ids (Chunk, Ids) values (?, ?)")));
    for (size_t chunk = 0; chunk < built.chunks.size(); ++chunk) {
        chunks.bind(1, block * ChunksPerBlock + qint64(chunk)).bindBytes(2, built.chunks[chunk]);
        chunks.run();
    }
}

void Build(const QSqlDatabase& db, Texts texts, qint64 block) { Write(db, texts, block, Collect(db, texts, block)); }

void BuildMissing(const QSqlDatabase& db, Texts kind, qint64 openBlock) {
    Statement words(db, SqlFor(kind, QStringLiteral("select 1 from %words where Block = ?")));
    Statement texts(db, SqlFor(kind, QStringLiteral("select 1 from %copies where ID >= ? and ID < ? limit 1")));
    for (qint64 block = 0; block < openBlock; ++block) {
        const bool has = words.bind(1, block).step();
        words.reset();
        const qint64 first = block * MailTextIndex::BlockMessages;
        const bool texted = texts.bind(1, first).bind(2, first + MailTextIndex::BlockMessages).step();
        texts.reset();
        if (!has && texted)
            Build(db, kind, block);
    }
}

Holding MessagesHolding(const QSqlDatabase& db, Texts texts, const QByteArray& piece) {
    Holding holding;
    const std::string_view wanted(piece.constData(), size_t(piece.size()));
    Statement blocks(db, SqlFor(texts, QStringLiteral("select Block, Words from %words order by Block")));
    Statement chunks(db, SqlFor(texts, QStringLiteral("select Ids from %ids where Chunk = ?")));
    // The messages found, block by block, before they are listed: the list is then made at its
    // size at once (it runs to a million IDs on a large store).
    std::vector<std::pair<qint64, BlockBits>> foundIn;
    size_t total = 0;
    while (blocks.step()) {
        const qint64 block = blocks.integer(0);
        holding.blocks.insert(holding.blocks.end(), block);
        const std::string_view words = blocks.bytes(1);
        BlockBits found{};
        qint64 loadedChunk = -1;
        std::string_view chunk;  // valid until the chunk statement moves on
        // Each word ends in a line feed, which no wanted piece holds: a match lies in one word.
        size_t number = 0, counted = 0;
        for (size_t at = Find(words, wanted, 0); at != std::string_view::npos; at = Find(words, wanted, at)) {
            number += LineFeeds(words.substr(counted, at - counted));
            const qint64 chunkNo = qint64(number) / ChunkWords;
            if (chunkNo != loadedChunk) {
                chunks.reset();
                chunks.bind(1, block * ChunksPerBlock + chunkNo);
                chunk = chunks.step() ? chunks.bytes(0) : std::string_view();
                loadedChunk = chunkNo;
            }
            AddWordOfChunk(chunk, size_t(number % size_t(ChunkWords)), found);
            // On to the next word.
            const size_t end = words.find('\n', at);
            if (end == std::string_view::npos)
                break;
            counted = end + 1;
            at = end + 1;
            ++number;
        }
        chunks.reset();
        size_t count = 0;
        for (const quint64 bits : found)
            count += size_t(__builtin_popcountll(bits));
        if (count) {
            total += count;
            foundIn.emplace_back(block, found);
        }
    }
    holding.ids.reserve(total);
    for (const auto& [block, found] : foundIn)
        for (size_t word = 0; word < found.size(); ++word)
            for (quint64 bits = found[word]; bits; bits &= bits - 1)
                holding.ids.push_back(block * MailTextIndex::BlockMessages + qint64(word * 64) + __builtin_ctzll(bits));
    return holding;
}

}  // namespace MailTextWords
