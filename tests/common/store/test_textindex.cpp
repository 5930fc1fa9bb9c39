// The text signatures: they let through every message whose upper-cased text matches a like
// pattern, follow every change of the Mail rows, and an older store gets them when set up again.
#include "store/MailSchema.h"
#include "store/MailTextIndex.h"
#include "store/MailTextWords.h"
#include "TempRoot.h"
#include "store/TextBlockTurner.h"
#include "core/CaseMap.h"
#include "store/MailStore.h"
#include "store/TextSignature.h"
#include "store/uSearchSql.h"

#include <QSqlQuery>
#include <algorithm>
#include <future>
#include <gtest/gtest.h>
#include <thread>

namespace {

// The IDs whose stored signature lets the pattern through, in order.
QList<int> LetThrough(const TempRoot& env, const QString& pattern) {
    const std::optional<QByteArray> signature = TextSignature::ofLikePattern(pattern);
    if (!signature)
        return {-1};
    QSqlQuery q = MailStore::run(env.db(), "select ID from MailTextSig where text_signature_covers(Sig, ?) order by ID",
                                 {*signature});
    QList<int> ids;
    while (q.next())
        ids << q.value(0).toInt();
    return ids;
}

int Add(const TempRoot& env, const QVariant& text) {
    return int(env.exec("insert into Mail (ID_Folder, FilterMsg) values (2, ?)", {text}));
}

TEST(TextSignature, EveryMatchIsLetThrough) {
    TempRoot env;
    const QString texts[] = {"Grüße aus München", "an INVOICE\r\nline two", "ǅemal ĳssel straße", "a😀b😀c", "",
                             "x", QString(3000, u'q') + "needle" + QString(3000, u'r'), "İstanbul ıi ß ẞ ﬁ"};
    const QString patterns[] = {"%MÜNCHEN%", "%GRÜ_E%", "%INVOICE%LINE%", "%ǄEMAL%", "%A😀B%", "%NEEDLE%",
                                "%STRASSE%", "%ISTANBUL%", "%İSTANBUL%", "%ẞ%", "%Q%R%", "%%", "AN%", "%E\r\nL%",
                                "%ĲSSEL%", "%ﬁ%"};
    int matches = 0;
    for (const QString& text : texts) {
        const QByteArray signature = TextSignature::ofText(text);
        for (const QString& pattern : patterns) {
            const bool match = env.scalar("select upper(?) like ?", {text, pattern}).toInt() == 1;
            const std::optional<QByteArray> p = TextSignature::ofLikePattern(pattern);
            if (match) {
                ++matches;
                EXPECT_TRUE(!p || TextSignature::covers(signature, *p)) << text.toStdString() << " ~ " << pattern.toStdString();
            }
        }
    }
    EXPECT_GT(matches, 10);
    // And they narrow: short texts without the words are not let through.
    EXPECT_FALSE(TextSignature::covers(TextSignature::ofText("hello world"), *TextSignature::ofLikePattern("%INVOICE%")));
    EXPECT_FALSE(TextSignature::ofLikePattern("%AB%C_D%"));  // no run of three
    EXPECT_TRUE(TextSignature::ofLikePattern("%AB%CDE%"));
}

// A text's signature has exactly the bits of the text taken whole as a pattern: the stored
// signatures (read from the UTF-8 the store holds) and a search's (read from code points) agree,
// whatever the width of the characters and wherever they stand.
TEST(TextSignature, ATextHasTheBitsOfItselfAsAPattern) {
    const QString texts[] = {"abc", "ab", "Ünd", "€uro", "xy😀", "😀😀😀", "ℌ", "ab€",
                             "Grüße aus München, 3 € und 😀 danach viel ASCII text und noch mehr",
                             QString(500, u'q') + "ǅ" + QString(500, u'r'), "İstanbul ıi ß ẞ ﬁ", "a\r\nb\tc\x01d"};
    for (const QString& text : texts) {
        const QByteArray signature = TextSignature::ofText(text);
        const std::optional<QByteArray> whole = TextSignature::ofLikePattern(CaseMap::upper(text));
        EXPECT_EQ(signature, whole.value_or(QByteArray(TextSignature::Bytes, '\0'))) << text.toStdString();
    }
}

TEST(TextSignature, FollowsInsertsUpdatesDeletesAndCopies) {
    TempRoot env;
    ASSERT_TRUE(MailSchema::HasTextSignatures(env.db()));
    const int a = Add(env, "Grüße aus München");
    const int b = Add(env, "nothing special");
    const int c = Add(env, QVariant());
    EXPECT_EQ(LetThrough(env, "%MÜNCHEN%"), QList<int>({a}));
    env.exec("update Mail set FilterMsg=? where ID=?", {"now in München too", b});
    EXPECT_EQ(LetThrough(env, "%MÜNCHEN%"), QList<int>({a, b}));
    env.exec("update Mail set Subject='s', ID_Folder=3 where ID=?", {a});
    EXPECT_EQ(LetThrough(env, "%MÜNCHEN%"), QList<int>({a, b}));
    env.exec("delete from Mail where ID=?", {a});
    EXPECT_EQ(LetThrough(env, "%MÜNCHEN%"), QList<int>({b}));
    const int copy = int(env.exec("insert into Mail (ID_Folder, FilterMsg) select 4, FilterMsg from Mail where ID=?", {b}));
    EXPECT_EQ(LetThrough(env, "%MÜNCHEN%"), QList<int>({b, copy}));
    env.exec("update Mail set FilterMsg=? where ID=?", {"München", c});
    EXPECT_EQ(LetThrough(env, "%MÜNCHEN%"), QList<int>({b, c, copy}));
    EXPECT_EQ(env.scalar("select count(*) from MailTextSig").toInt(), env.scalar("select count(*) from Mail").toInt());
}

TEST(TextSignature, OlderStoreGetsThemWhenSetUpAgain) {
    TempRoot env;
    const int a = Add(env, "an Invoice for you");
    // What a store of version 2 looked like.
    for (const char* drop : {"drop trigger Contacts_Search_Insert", "drop trigger Contacts_Search_Update",
                             "drop trigger Contacts_Search_Delete", "drop table ContactSearchAddress",
                             "drop trigger Mail_Search_Insert", "drop trigger Mail_Search_Header_Update",
                             "drop trigger Mail_Search_List_Update", "drop trigger Mail_Search_Body_Update",
                             "drop trigger Mail_Search_Delete", "drop table MailSearchHeader", "drop table MailSearchBody",
                             "drop table MailTextSlice", "drop trigger Mail_Sig_Delete", "drop table MailTextSig",
                             "drop table MailTextWords", "drop table MailTextWordIds",
                             "drop trigger Mail_Search_Subject_Update", "drop table MailSubjectWords",
                             "drop table MailSubjectWordIds", "pragma user_version=2"})
        env.exec(drop);
    const int b = Add(env, "second invoice");
    EXPECT_FALSE(MailSchema::HasTextSignatures(env.db()));
    MailStore::closeConnection();

    EXPECT_FALSE(MailSchema::CreateOrUpgrade(env.storeDir()));
    EXPECT_EQ(MailStore::schemaVersion(env.db()), MailSchema::Version);
    EXPECT_EQ(LetThrough(env, "%INVOICE%"), QList<int>({a, b}));
    const int c = Add(env, "third INVOICE");
    EXPECT_EQ(LetThrough(env, "%INVOICE%"), QList<int>({a, b, c}));
}

}  // namespace

namespace {

// Rows whose search copies differ from what upper() makes of the Mail row, or that have none.
int StaleCopies(const TempRoot& env) {
    return env.scalar("select count(*) from Mail m left join MailSearchHeader h on h.ID = m.ID "
                      "left join MailSearchBody b on b.ID = m.ID where h.ID is null or b.ID is null "
                      "or h.Subject is not upper(m.Subject) or h.FromAddress is not upper(m.FromAddress) "
                      "or h.Recipients is not upper(m.Recipients) or h.CC is not upper(m.CC) "
                      "or h.ID_Folder is not m.ID_Folder or h.HasHTML is not m.HasHTML "
                      "or h.ReturnReceipt is not m.ReturnReceipt or h.Color is not m.Color "
                      "or h.ListFrom is not m.\"From\" or h.ListSubject is not m.Subject "
                      "or h.ReceiveDate is not m.ReceiveDate or h.CreateDate is not m.CreateDate "
                      "or h.DeleteDate is not m.DeleteDate or h.ReadDate is not m.ReadDate "
                      "or h.Attachements is not m.Attachements or h.Priority is not m.Priority "
                      "or copy_text(b.FilterMsg) is not upper(m.FilterMsg)")
        .toInt();
}

}  // namespace

TEST(SearchCopies, FollowInsertsUpdatesDeletesAndCopies) {
    TempRoot env;
    const int a = int(env.exec("insert into Mail (Subject, FromAddress, Recipients, CC, ID_Folder, FilterMsg, HasHTML) "
                               "values ('Grüße', 'ann@x.org', 'me@y.org;', '', 2, 'aus München', 1)"));
    const int b = Add(env, QVariant());
    EXPECT_EQ(env.scalar("select copy_text(FilterMsg) from MailSearchBody where ID=?", {a}).toString(), "AUS MÜNCHEN");
    EXPECT_EQ(env.scalar("select typeof(FilterMsg) from MailSearchBody where ID=?", {a}).toString(), "blob");
    EXPECT_EQ(StaleCopies(env), 0);
    env.exec("update Mail set Subject='ärger', CC='boss@x.org;' where ID=?", {a});
    env.exec("update Mail set ID_Folder=5, Color=255, ReturnReceipt=1 where ID=?", {a});
    env.exec("update Mail set FilterMsg='now text' where ID=?", {b});
    env.exec("update Mail set ReadDate=45000 where ID=?", {b});
    env.exec("update Mail set \"From\"='Ann <ann@x.org>', Priority=1, Attachements=2, ReceiveDate=45001, "
             "CreateDate=45002, DeleteDate=45003 where ID=?", {b});
    EXPECT_EQ(StaleCopies(env), 0);
    const int copy = int(env.exec("insert into Mail (Subject, ID_Folder, FilterMsg) select Subject, 4, FilterMsg "
                                  "from Mail where ID=?", {a}));
    EXPECT_EQ(env.scalar("select Subject from MailSearchHeader where ID=?", {copy}).toString(), "ÄRGER");
    env.exec("delete from Mail where ID=?", {a});
    EXPECT_EQ(StaleCopies(env), 0);
    EXPECT_EQ(env.scalar("select count(*) from MailSearchHeader").toInt(), 2);
    EXPECT_EQ(env.scalar("select count(*) from MailSearchBody").toInt(), 2);
}

// A store of the version before gets the copies of every message it holds, and the signatures
// of its full blocks turned into slices, when it is set up again.
TEST(SearchCopies, AVersionThreeStoreGetsThemWhenSetUpAgain) {
    TempRoot env(false);
    const QString dir = env.dir() + QStringLiteral("/old");
    ASSERT_TRUE(MailStore::createOrUpgrade(dir, MailSchema::Scripts().mid(0, 3)));
    {
        QSqlDatabase db = MailStore::connection(dir);
        ASSERT_EQ(MailStore::schemaVersion(db), 3);
        EXPECT_FALSE(MailSchema::HasSearchText(db));
        MailStore::run(db, "insert into Mail (Subject, ID_Folder, FilterMsg) values ('first', 2, 'an Invoice for you')");
        MailStore::run(db, "update sqlite_sequence set seq = ? where name = 'Mail'", {MailTextIndex::BlockMessages + 5});
        MailStore::run(db, "insert into Mail (Subject, ID_Folder, FilterMsg) values ('später', 2, 'second INVOICE')");
        MailStore::run(db, "insert into Contacts (RecordID, FirstName, EMail) values (7, 'Jörg', 'jörg@x.org'), "
                           "(8, 'No address', NULL)");
    }
    MailStore::closeConnection();

    EXPECT_FALSE(MailSchema::CreateOrUpgrade(dir));
    {
        QSqlDatabase db = MailStore::connection(dir);
        EXPECT_EQ(MailStore::schemaVersion(db), MailSchema::Version);
        EXPECT_TRUE(MailSchema::HasSearchText(db));
        QSqlQuery copies = MailStore::run(db, "select h.Subject, h.ListSubject, b.FilterMsg from MailSearchHeader h join MailSearchBody b "
                                              "on b.ID = h.ID order by h.ID");
        QStringList seen;
        while (copies.next())
            seen << copies.value(0).toString() + "|" + copies.value(1).toString() + "|" + copies.value(2).toString();
        EXPECT_EQ(seen, QStringList({"FIRST|first|AN INVOICE FOR YOU", "SPÄTER|später|SECOND INVOICE"}));
        copies.finish();
        // The copies made by the upgrade stay text; a message stored now gets a packed one.
        MailStore::run(db, "insert into Mail (Subject, ID_Folder, FilterMsg) values ('third', 2, 'packed Invoice')");
        QSqlQuery kinds = MailStore::run(db, "select group_concat(typeof(FilterMsg) || ' ' || copy_text(FilterMsg), '|') "
                                             "from (select FilterMsg from MailSearchBody order by ID)");
        ASSERT_TRUE(kinds.next());
        EXPECT_EQ(kinds.value(0).toString(), "text AN INVOICE FOR YOU|text SECOND INVOICE|blob PACKED INVOICE");
        kinds.finish();
        MailStore::run(db, "delete from Mail where Subject = 'third'");
        QSqlQuery addresses = MailStore::run(db, "select RecordID, EMail from ContactSearchAddress");
        ASSERT_TRUE(addresses.next());
        EXPECT_EQ(addresses.value(0).toInt(), 7);
        EXPECT_EQ(addresses.value(1).toString(), "JÖRG@X.ORG");
        EXPECT_FALSE(addresses.next());
        addresses.finish();
        // The first message's block is full: its signature now lives in the slices.
        QSqlQuery left = MailStore::run(db, "select count(*) from MailTextSig");
        ASSERT_TRUE(left.next());
        EXPECT_EQ(left.value(0).toInt(), 1);
        left.finish();
        // ... and its words are written: the first message is found by them, the second tested.
        const MailTextIndex::TextCandidates found = MailTextIndex::Candidates(db, {"%INVOICE%"});
        EXPECT_FALSE(found.all);
        EXPECT_EQ(found.sure, std::vector<qint64>({1}));
        EXPECT_EQ(found.tested, std::vector<qint64>({MailTextIndex::BlockMessages + 6}));
    }
    MailStore::closeConnection();
}

namespace {

// The IDs a search is sure of, then -1, then those it tests, for a pattern.
std::vector<qint64> IdsOfTexts(const QSqlDatabase& db, const QString& pattern) {
    const MailTextIndex::TextCandidates found = MailTextIndex::Candidates(db, {pattern});
    std::vector<qint64> ids = found.sure;
    ids.push_back(-1);
    ids.insert(ids.end(), found.tested.begin(), found.tested.end());
    return ids;
}

bool Includes(const std::vector<qint64>& ids, qint64 id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

void AddAt(const QSqlDatabase& db, qint64 id, const QString& text, const QVariant& subject = {}) {
    MailStore::run(db, "update sqlite_sequence set seq = ? where name = 'Mail'", {id - 1});
    MailStore::run(db, "insert into Mail (ID_Folder, FilterMsg, Subject) values (2, ?, ?)", {text, subject});
}

int Count(const QSqlDatabase& db, const QString& sql) {
    QSqlQuery q = MailStore::run(db, sql);
    return q.next() ? q.value(0).toInt() : -1;
}

}  // namespace

// A store of version 6 keeps its slices by bit first; set up again, it keeps them by block first,
// every slice and every answer as it was, and the blocks turned after go into the new layout.
TEST(TextSignature, AVersionSixStoreGetsItsSlicesKeptByBlock) {
    TempRoot env(false);
    const QString dir = env.dir() + QStringLiteral("/old");
    ASSERT_TRUE(MailStore::createOrUpgrade(dir, MailSchema::Scripts().mid(0, 6)));
    const qint64 block = MailTextIndex::BlockMessages;
    const QStringList patterns = {"%FOX%", "%N FOX%", "%BROWN COW%", "%X AND H%", "%ZEBRA%"};
    std::vector<std::vector<qint64>> before;
    int slices = 0;
    {
        QSqlDatabase db = MailStore::connection(dir);
        ASSERT_EQ(MailStore::schemaVersion(db), 6);
        AddAt(db, 1, "a brown cow");
        AddAt(db, 2, "sun fox");
        AddAt(db, block + 11, "no such animal");
        AddAt(db, 2 * block + 11, "fox and hen");
        AddAt(db, 3 * block + 4, "open block fox");
        MailTextIndex::SealFullBlocks(db);
        EXPECT_EQ(Count(db, "select count(distinct Block) from MailTextSlice"), 3);
        slices = Count(db, "select count(*) from MailTextSlice");
        for (const QString& pattern : patterns)
            before.push_back(IdsOfTexts(db, pattern));
    }
    MailStore::closeConnection();

    EXPECT_FALSE(MailSchema::CreateOrUpgrade(dir));
    {
        QSqlDatabase db = MailStore::connection(dir);
        EXPECT_EQ(MailStore::schemaVersion(db), MailSchema::Version);
        QSqlQuery key = MailStore::run(db, "select group_concat(name, ',') from pragma_index_info("
                                           "(select name from pragma_index_list('MailTextSlice') where origin = 'pk'))");
        ASSERT_TRUE(key.next());
        EXPECT_EQ(key.value(0).toString(), "Block,Bit");
        key.finish();
        EXPECT_EQ(Count(db, "select count(*) from MailTextSlice"), slices);
        for (int i = 0; i < patterns.size(); ++i)
            EXPECT_EQ(IdsOfTexts(db, patterns[i]), before[size_t(i)]) << patterns[i].toStdString();
        // A turned block lets through only its messages that have every bit of the pattern.
        const std::vector<qint64> fox = MailTextIndex::Candidates(db, {"%N FOX%"}).tested;
        EXPECT_TRUE(Includes(fox, 2));
        for (const qint64 other : {qint64(1), block + 11, 2 * block + 11})
            EXPECT_FALSE(Includes(fox, other)) << other;
        // Each of the two first messages has some of these trigrams, neither has all.
        const std::vector<qint64> mixed = MailTextIndex::Candidates(db, {"%BROWN FOX%"}).tested;
        EXPECT_FALSE(Includes(mixed, 1));
        EXPECT_FALSE(Includes(mixed, 2));

        // The open block fills and is turned on the new layout.
        AddAt(db, 4 * block + 1, "late");
        MailTextIndex::SealFullBlocks(db);
        EXPECT_GT(Count(db, "select count(*) from MailTextSlice where Block = 3"), 0);
        const std::vector<qint64> open = MailTextIndex::Candidates(db, {"%OPEN BLOCK FOX%"}).tested;
        EXPECT_TRUE(Includes(open, 3 * block + 4));
        EXPECT_FALSE(Includes(open, 2));
    }
    MailStore::closeConnection();
}

// A block's turn is worked out without the write lock (in short reads) and written later: as it
// was worked out when nothing of the block changed meanwhile, and from the block as it is now when a text
// changed (also to one of the same signature, which only the words tell apart, and also in a
// signature row written before rows had stamps), a subject changed or another program turned the
// block first.
TEST(TextSignature, APreparedTurnIsWrittenOnlyOverTheBlockItWasWorkedOutFrom) {
    ASSERT_EQ(TextSignature::ofText("AAA"), TextSignature::ofText("AAAA"));
    const char* stampless = "update MailTextSig set Stamp = null";
    struct Case {
        const char* before;
        const char* meanwhile;
        bool written;
        QString pattern;
        qint64 found;
        const char* subjectWord = "";  // which the words of the subjects name `found` by
    };
    const Case cases[] = {
        {"", "", true, "%BROWN%", 1},
        {"", "update Mail set FilterMsg = 'AAAA' where ID = 2", false, "%AAAA%", 2},
        {"", "update Mail set FilterMsg = 'moon owl' where ID = 3", false, "%OWL%", 3},
        {"", "delete from Mail where ID = 1", false, "%SUN%", 3},
        {"", "turn", false, "%FOX%", 3},
        {"", "update Mail set Subject = 'Owl news' where ID = 3", false, "%FOX%", 3, "OWL"},
        {stampless, "update Mail set Subject = 'Owl news' where ID = 3", false, "%FOX%", 3, "NEWS"},
        {stampless, "", true, "%BROWN%", 1},
        {stampless, "update Mail set FilterMsg = 'AAAA' where ID = 2", false, "%AAAA%", 2},
    };
    for (const Case& c : cases) {
        TempRoot env;
        const QSqlDatabase db = env.db();
        AddAt(db, 1, "a brown cow");
        AddAt(db, 2, "AAA");
        AddAt(db, 3, "sun fox");
        AddAt(db, MailTextIndex::BlockMessages - 5, "a heron far down the block");
        AddAt(db, MailTextIndex::BlockMessages + 1, "open block");
        if (*c.before)
            MailStore::run(db, c.before);
        ASSERT_EQ(MailTextIndex::BlocksToTurn(db), std::vector<qint64>({0}));
        // Read as the turner reads, a run of messages at a time: the same turn as one read makes.
        const MailTextIndex::PreparedTurn turn = MailTextIndex::PrepareTurn(db, 0, true);
        const MailTextIndex::PreparedTurn oneRead = [&] {
            const MailStore::ReadSnapshot snapshot(db);
            return MailTextIndex::PrepareTurn(db, 0);
        }();
        ASSERT_TRUE(turn.words && oneRead.words);
        EXPECT_EQ(turn.slices, oneRead.slices);
        EXPECT_EQ(turn.words->words, oneRead.words->words);
        EXPECT_EQ(turn.words->chunks, oneRead.words->chunks);
        ASSERT_TRUE(turn.subjectWords && oneRead.subjectWords);
        EXPECT_EQ(turn.subjectWords->words, oneRead.subjectWords->words);
        EXPECT_EQ(turn.subjectWords->chunks, oneRead.subjectWords->chunks);
        int slices = 0;
        if (QLatin1String(c.meanwhile) == QLatin1String("turn")) {
            MailStore::Transaction t(db);
            MailTextIndex::SealFullBlocks(db);
            t.commit();
            slices = Count(db, "select count(*) from MailTextSlice");
        } else if (*c.meanwhile) {
            MailStore::run(db, c.meanwhile);
        }
        MailStore::Transaction t(db);
        EXPECT_EQ(MailTextIndex::ApplyTurn(db, turn), c.written) << c.meanwhile;
        t.commit();
        EXPECT_TRUE(MailTextIndex::BlocksToTurn(db).empty()) << c.meanwhile;
        EXPECT_EQ(Count(db, "select count(*) from MailTextSig"), 1) << c.meanwhile;
        EXPECT_EQ(Count(db, "select count(*) from MailTextWords where Block = 0"), 1) << c.meanwhile;
        const std::vector<qint64> ids = IdsOfTexts(db, c.pattern);
        EXPECT_TRUE(Includes(ids, c.found)) << c.meanwhile;
        EXPECT_FALSE(Includes(ids, MailTextIndex::BlockMessages + 1)) << c.meanwhile;
        EXPECT_TRUE(Includes(IdsOfTexts(db, "%HERON%"), MailTextIndex::BlockMessages - 5)) << c.meanwhile;
        EXPECT_EQ(Count(db, "select count(*) from MailSubjectWords where Block = 0"), *c.subjectWord ? 1 : 0) << c.meanwhile;
        if (*c.subjectWord) {
            EXPECT_EQ(MailTextWords::MessagesHolding(db, MailTextWords::Texts::Subjects, c.subjectWord).ids,
                      std::vector<qint64>({c.found}))
                << c.meanwhile;
        }
        if (slices) {
            EXPECT_EQ(Count(db, "select count(*) from MailTextSlice"), slices);
        }
    }
}

// The turner works on a connection of its own: it turns what is full, asked again it finds
// nothing left to do, a store it cannot open costs a warning and nothing else, and a turner
// that goes away while asked leaves the store turned or not, never half-way.
TEST(TextSignature, TheTurnerTurnsFullBlocksOnItsOwnThread) {
    TempRoot env;
    const QSqlDatabase db = env.db();
    AddAt(db, 1, "sun fox");
    AddAt(db, MailTextIndex::BlockMessages + 1, "open fox");
    {
        TextBlockTurner turner;
        turner.Request(env.dir() + "/no store here");
        turner.Wait();
        turner.Request(env.storeDir());
        turner.Wait();
        EXPECT_TRUE(MailTextIndex::BlocksToTurn(db).empty());
        EXPECT_EQ(Count(db, "select count(*) from MailTextWords where Block = 0"), 1);
        turner.Request(env.storeDir());
        turner.Wait();
    }
    EXPECT_EQ(IdsOfTexts(db, "%FOX%"), std::vector<qint64>({1, -1, MailTextIndex::BlockMessages + 1}));

    AddAt(db, 2 * MailTextIndex::BlockMessages + 1, "later fox");
    {
        TextBlockTurner turner;
        turner.Request(env.storeDir());
    }
    const std::vector<qint64> ids = IdsOfTexts(db, "%FOX%");
    for (const qint64 id : {qint64(1), MailTextIndex::BlockMessages + 1, 2 * MailTextIndex::BlockMessages + 1})
        EXPECT_TRUE(Includes(ids, id)) << id;
    // Turned (its words written, its signature rows gone) or left as it was.
    const int words = Count(db, "select count(*) from MailTextWords where Block = 1");
    const int rows = Count(db, QString("select count(*) from MailTextSig where ID >= %1 and ID < %2")
                                   .arg(MailTextIndex::BlockMessages)
                                   .arg(2 * MailTextIndex::BlockMessages));
    EXPECT_EQ(words + rows, 1);
}

// A block's words, collected the way the turner collects them (in short reads), come from packed
// copies and from the text copies an older store keeps, up to a NUL; a damaged copy gives none.
TEST(TextWords, ComeFromPackedAndTextCopiesAndNoneFromADamagedOne) {
    TempRoot env;
    const QSqlDatabase db = env.db();
    AddAt(db, 1, "packed fox");
    AddAt(db, 2, "older fox");
    AddAt(db, 3, "damaged fox");
    AddAt(db, 4, QString("cut") + QChar(0) + "off fox");
    MailStore::run(db, "update MailSearchBody set FilterMsg = 'OLDER FOX' where ID = 2");
    MailStore::run(db, "update MailSearchBody set FilterMsg = x'ffffff7f00' where ID = 3");
    const MailTextWords::BlockWords words = MailTextWords::Collect(db, MailTextWords::Texts::Bodies, 0, true);
    {
        MailStore::Transaction transaction(db);
        MailTextWords::Write(db, MailTextWords::Texts::Bodies, 0, words);
        transaction.commit();
    }
    EXPECT_EQ(MailTextWords::MessagesHolding(db, MailTextWords::Texts::Bodies, "FOX").ids, std::vector<qint64>({1, 2}));
    EXPECT_EQ(MailTextWords::MessagesHolding(db, MailTextWords::Texts::Bodies, "OLDER").ids, std::vector<qint64>({2}));
    EXPECT_EQ(MailTextWords::MessagesHolding(db, MailTextWords::Texts::Bodies, "PACK").ids, std::vector<qint64>({1}));
    EXPECT_EQ(MailTextWords::MessagesHolding(db, MailTextWords::Texts::Bodies, "CUT").ids, std::vector<qint64>({4}));
    EXPECT_TRUE(MailTextWords::MessagesHolding(db, MailTextWords::Texts::Bodies, "OFF").ids.empty());  // past the NUL
    EXPECT_TRUE(MailTextWords::MessagesHolding(db, MailTextWords::Texts::Bodies, "DAMAGED").ids.empty());
}

namespace {

// The IDs a search statement lists, in order.
std::vector<qint64> Listed(const QSqlDatabase& db, const TSearchStatement& statement) {
    QSqlQuery q = MailStore::run(db, "select ID from (" + statement.sql + ")", statement.values);
    std::vector<qint64> ids;
    while (q.next())
        ids.push_back(q.value(0).toLongLong());
    std::sort(ids.begin(), ids.end());
    return ids;
}

}  // namespace

// A store of version 10 gets the words of the subjects of its full blocks when it is set up
// again: a search of the subjects then reads the header copies of the messages those words name
// (and of the open block), and finds what it found before; a subject changed afterwards is found
// by its new words, not by its old ones.
TEST(TextWords, AVersionTenStoreGetsTheWordsOfItsSubjectsAndFindsTheSame) {
    TempRoot env(false);
    const QString dir = env.dir() + QStringLiteral("/ten");
    ASSERT_TRUE(MailStore::createOrUpgrade(dir, MailSchema::Scripts().mid(0, 10)));
    const qint64 block = MailTextIndex::BlockMessages;
    const QStringList subjects = {"Zephyrine arrives", "re: Übersicht", "invoice 7", "a zephyrine", "50% off"};
    const QStringList criteria = {"*zephyrine*", "*übersicht*", "invoice*", "*ZEPH*", "*50%*", "*e*", "re: übersicht"};
    std::vector<std::vector<qint64>> before;
    {
        QSqlDatabase db = MailStore::connection(dir);
        ASSERT_EQ(MailStore::schemaVersion(db), 10);
        for (int i = 0; i < subjects.size(); ++i)
            AddAt(db, 1 + i, "text", subjects[i]);  // in the block that fills
        for (int i = 0; i < subjects.size(); ++i)
            AddAt(db, block + 1 + i, "text", subjects[i]);  // in the open one
        MailTextIndex::SealFullBlocks(db);
        EXPECT_FALSE(MailSchema::SearchTablesOf(db).subjectWords);
        for (const QString& subject : criteria)
            before.push_back(Listed(db, BuildSearchStatement({.Subject = subject}, db)));
    }
    MailStore::closeConnection();

    // Another program of ours has the store open through the upgrade, in the middle of a read, and
    // goes on writing and searching on the same connection afterwards.
    std::promise<void> reading, upgraded;
    std::vector<qint64> foundByOther;
    std::thread other([&, readingSet = &reading, upgradedSeen = upgraded.get_future()]() mutable {
        {
            QSqlDatabase db = MailStore::connection(dir);
            MailStore::run(db, "begin");
            {
                QSqlQuery open = MailStore::run(db, "select ID from Mail order by ID");
                open.next();
                readingSet->set_value();
                upgradedSeen.wait();
                while (open.next()) {
                }
            }
            MailStore::run(db, "commit");
            MailStore::run(db, "update Mail set Subject = 'Wombat times' where ID = 3");  // in the full block
            foundByOther = Listed(db, BuildSearchStatement({.Subject = "*wombat*"}, db));
        }
        MailStore::closeConnection();
    });
    reading.get_future().wait();
    bool created = true;
    EXPECT_NO_THROW(created = MailSchema::CreateOrUpgrade(dir));
    EXPECT_FALSE(created);
    upgraded.set_value();
    other.join();
    EXPECT_EQ(foundByOther, std::vector<qint64>({3}));
    QSqlDatabase db = MailStore::connection(dir);
    EXPECT_EQ(Count(db, "select count(*) from Mail"), 2 * subjects.size());
    EXPECT_EQ(Count(db, "select count(*) from MailSearchHeader"), 2 * subjects.size());
    MailStore::run(db, "update Mail set Subject = 'invoice 7' where ID = 3");
    MailTextIndex::SealFullBlocks(db);
    EXPECT_EQ(MailStore::schemaVersion(db), MailSchema::Version);
    EXPECT_TRUE(MailSchema::SearchTablesOf(db).subjectWords);
    EXPECT_EQ(Count(db, "select count(*) from MailSubjectWords where Block = 0"), 1);
    EXPECT_EQ(Count(db, "select count(*) from MailSubjectWords"), 1);
    for (int i = 0; i < criteria.size(); ++i)
        EXPECT_EQ(Listed(db, BuildSearchStatement({.Subject = criteria[i]}, db)), before[size_t(i)]) << criteria[i].toStdString();
    EXPECT_EQ(before[0], std::vector<qint64>({1, 4, block + 1, block + 4}));
    // The words name the messages of the full block: the statement lists them instead of reading
    // every subject.
    EXPECT_TRUE(BuildSearchStatement({.Subject = "*zephyrine*"}, db).sql.contains("json_each"));

    // A subject changed in the turned block: the message is tested by itself until the block is
    // turned again; the same subject written again changes nothing.
    MailStore::run(db, "update Mail set Subject = Subject where ID = 2");
    EXPECT_TRUE(MailTextIndex::BlocksToTurn(db).empty());
    MailStore::run(db, "update Mail set Subject = 'Quokka news' where ID = 1");
    EXPECT_EQ(MailTextIndex::BlocksToTurn(db), std::vector<qint64>({0}));
    EXPECT_EQ(Listed(db, BuildSearchStatement({.Subject = "*quokka*"}, db)), std::vector<qint64>({1}));
    EXPECT_EQ(Listed(db, BuildSearchStatement({.Subject = "*zephyrine*"}, db)), std::vector<qint64>({4, block + 1, block + 4}));
    MailTextIndex::SealFullBlocks(db);
    EXPECT_TRUE(MailTextIndex::BlocksToTurn(db).empty());
    EXPECT_EQ(Listed(db, BuildSearchStatement({.Subject = "*quokka*"}, db)), std::vector<qint64>({1}));
    EXPECT_EQ(Listed(db, BuildSearchStatement({.Subject = "*zephyrine*"}, db)), std::vector<qint64>({4, block + 1, block + 4}));

    // A program of the version before, still running, turns the block after a subject changed: it
    // writes the words of the texts and not those of the subjects. The old words of the subjects
    // are not taken for the new subject.
    MailStore::run(db, "update Mail set Subject = 'Numbat news' where ID = 4");
    {
        MailStore::Transaction t(db);
        MailTextWords::Write(db, MailTextWords::Texts::Bodies, 0, MailTextWords::Collect(db, MailTextWords::Texts::Bodies, 0));
        MailStore::run(db, "delete from MailTextSig where ID < ?", {block});
        t.commit();
    }
    EXPECT_EQ(Listed(db, BuildSearchStatement({.Subject = "*numbat*"}, db)), std::vector<qint64>({4}));
    EXPECT_EQ(Listed(db, BuildSearchStatement({.Subject = "*zephyrine*"}, db)), std::vector<qint64>({block + 1, block + 4}));
    MailTextIndex::SealFullBlocks(db);  // ours writes them again
    EXPECT_EQ(Count(db, "select count(*) from MailSubjectWords where Block = 0"), 1);
    EXPECT_EQ(Listed(db, BuildSearchStatement({.Subject = "*numbat*"}, db)), std::vector<qint64>({4}));
    EXPECT_TRUE(BuildSearchStatement({.Subject = "*numbat*"}, db).sql.contains("json_each"));
    MailStore::closeConnection();
}
