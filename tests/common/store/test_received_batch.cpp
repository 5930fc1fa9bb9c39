// Storing a received message: one transaction for the message, its rows, the rules and the
// UIDL; the rules see it in the staging folder, the rest goes to the inbox.
#include "store/MailTextIndex.h"
#include "QtPrinters.h"
#include "StoreThroughRules.h"
#include "TempRoot.h"
#include "core/NuvixError.h"
#include "store/DayNumbers.h"
#include "store/MailPriority.h"
#include "store/MailStore.h"
#include "store/PackedText.h"
#include "store/PreparedSearchText.h"
#include "store/TextSignature.h"
#include "store/UidlRows.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

TMailRecord record(const QString& subject) {
    TMailRecord r;
    r.subject = subject;
    r.fromName = "Ann Example";
    r.fromAddress = "ann@example.org";
    r.fromText = "Ann Example <ann@example.org>";
    r.to = {"me@example.org", "you@example.org"};
    r.source = "Subject: " + subject.toUtf8() + "\r\n\r\nbody\r\n";
    r.filterMsg = "body\r\n";
    return r;
}

int addRule(const TempRoot& env, int order, int action, int folder, const QString& subject, int color = 0,
            bool known = false, bool unknown = false) {
    return int(env.exec("insert into MessageRule (Active, ExecuteOrder, Subject, Body, Action, Folder, Color, "
                        "SenderKnown, SenderUnknown) values (1, ?, ?, '', ?, ?, ?, ?, ?)",
                        {order, subject, action, folder, color, known ? 1 : 0, unknown ? 1 : 0}));
}

TMailFilterList activeRules() {
    TMailFilterList list;
    list.LoadActiveRules();
    return list;
}

int inboxId(const TempRoot& env) { return env.scalar("select ID from Folder where FOLDER_TYPE=1").toInt(); }

}  // namespace

TEST(StoreIncoming, ColumnsOfTheStoredRow) {
    TempRoot env;
    TReceivedMailStore receivedMail;
    TMailRecord r = record("Hello");
    r.xPriority = "1 (Highest)";
    r.date = QDateTime(QDate(2024, 6, 11), QTime(10, 30));
    r.bcc = {"hidden@example.org"};
    r.hasHtml = true;
    r.returnReceipt = true;
    r.attachmentCount = 2;
    r.attachments = {{"ten.bin", QByteArray(10, 'x')}};
    const TStoreResult result = StoreThroughRules(receivedMail, r, TMailFilterList(), "user", "uidl-1");
    ASSERT_TRUE(result.stored);
    EXPECT_TRUE(result.ruleError.isEmpty());

    QSqlQuery q = MailStore::run(env.db(),
        "select UID, Subject, Sender, Priority, \"From\", FromName, FromAddress, Date, Attachements, BCC, "
        "ReceiveDate, ID_Folder, HasHTML, ReturnReceipt, Recipients, CC, Mail, FilterMsg, ReadDate, Color, Replyed "
        "from Mail where ID=?", {result.mailId});
    ASSERT_TRUE(q.next());
    const QString uid = q.value(0).toString();
    EXPECT_EQ(uid.size(), 38);
    EXPECT_EQ(q.value(1).toString(), "Hello");
    EXPECT_EQ(q.value(2).toString(), "ann@example.org");
    EXPECT_EQ(q.value(3).toInt(), 1);
    EXPECT_EQ(q.value(4).toString(), "Ann Example");
    EXPECT_EQ(q.value(5).toString(), "Ann Example");
    EXPECT_EQ(q.value(6).toString(), "ann@example.org");
    EXPECT_EQ(DaysToDateTime(q.value(7).toDouble()), *r.date);
    EXPECT_EQ(q.value(8).toInt(), 2);
    EXPECT_EQ(q.value(9).toString(), "hidden@example.org;");
    EXPECT_EQ(q.value(10).toDouble(), q.value(7).toDouble());
    EXPECT_EQ(q.value(11).toInt(), inboxId(env));
    EXPECT_EQ(q.value(12).toInt(), 1);
    EXPECT_EQ(q.value(13).toInt(), 1);
    EXPECT_EQ(q.value(14).toString(), "me@example.org;you@example.org;");
    EXPECT_FALSE(q.value(15).isNull());  // no Cc: an empty list, not NULL
    EXPECT_EQ(q.value(15).toString(), "");
    EXPECT_EQ(q.value(16).toByteArray(), r.source);
    EXPECT_EQ(q.value(17).toString(), "body\r\n");
    EXPECT_TRUE(q.value(18).isNull());
    EXPECT_TRUE(q.value(19).isNull());
    EXPECT_EQ(q.value(20).toInt(), 0);

    EXPECT_EQ(env.scalar("select count(*) from Attachements where UID=? and FileName='ten.bin' and Size=10", {uid})
                  .toInt(), 1);
    EXPECT_EQ(env.scalar("select count(*) from UID where UserName='user' and UIDL='uidl-1'").toInt(), 1);

    // Each stored message has its own UID, so two accounts never share attachment rows.
    const TStoreResult second = StoreThroughRules(receivedMail, r, TMailFilterList(), "other", "uidl-1");
    EXPECT_NE(env.scalar("select UID from Mail where ID=?", {second.mailId}).toString(), uid);
    EXPECT_EQ(env.scalar("select count(*) from Attachements where UID=?", {uid}).toInt(), 1);
}

// The message's text is stored as text, character for character, and the search's copy of it
// is made from it.
TEST(StoreIncoming, TheMessageTextIsStoredAsTextWhateverItsCharacters) {
    TempRoot env;
    TReceivedMailStore receivedMail;
    const QString texts[] = {QString(), "", "Grüße aus München\r\n", "テスト 😀 ǅ", QString("a") + QChar(0) + "b",
                             QString(5000, u'x') + "ß"};
    for (const QString& text : texts) {
        TMailRecord r = record("text");
        r.filterMsg = text;
        const TStoreResult result = StoreThroughRules(receivedMail, r, TMailFilterList(), "user", QString());
        ASSERT_TRUE(result.stored);
        EXPECT_EQ(env.scalar("select typeof(FilterMsg) from Mail where ID=?", {result.mailId}).toString(), "text");
        EXPECT_EQ(env.scalar("select FilterMsg from Mail where ID=?", {result.mailId}).toString(), text)
            << text.toStdString();
        EXPECT_EQ(env.scalar("select copy_text(FilterMsg) from MailSearchBody where ID=?", {result.mailId}).toString(),
                  env.scalar("select upper(FilterMsg) from Mail where ID=?", {result.mailId}).toString());
    }
}

// A reader works the signature and the packed form of the text's search copy out ahead: storing
// the record then keeps exactly what the store's own upper(), packing and signature make, and one
// worked out from another text changes nothing.
TEST(StoreIncoming, ASignatureWorkedOutAheadIsTheOneTheStoreMakes) {
    TempRoot env;
    TReceivedMailStore receivedMail;
    auto copies = [&](qint64 id) {
        return std::tuple(
            env.scalar("select cast(copy_text(FilterMsg) as blob) from MailSearchBody where ID=?", {id}).toByteArray(),
            env.scalar("select Sig from MailTextSig where ID=?", {id}).toByteArray(),
            env.scalar("select FilterMsg from MailSearchBody where ID=?", {id}).toByteArray());
    };
    const QString texts[] = {"", "Grüße aus München\r\n", "テスト 😀 ǅ ǆ ß", QString("a") + QChar(0) + "bc",
                             QString(5000, u'x') + "ÿ invoice"};
    for (const QString& text : texts) {
        TMailRecord r = record("text");
        r.filterMsg = text;
        const auto made = copies(StoreThroughRules(receivedMail, r, {}, "user", QString()).mailId);
        EXPECT_EQ(std::get<1>(made), TextSignature::ofText(text)) << text.toStdString();
        r.searchText = PrepareSearchText(text);
        EXPECT_EQ(copies(StoreThroughRules(receivedMail, r, {}, "user", QString()).mailId), made) << text.toStdString();
        r.searchText = PrepareSearchText(text + "z");
        EXPECT_EQ(copies(StoreThroughRules(receivedMail, r, {}, "user", QString()).mailId), made) << text.toStdString();
    }
    // What fits the copy is taken as it is, not worked out again under the lock.
    TMailRecord r = record("taken");
    r.filterMsg = "plain";
    r.searchText = PrepareSearchText("plain");
    r.searchText->signature = QByteArray(TextSignature::Bytes, '\x01');
    r.searchText->packed = PackedText::Pack("TAKEN", 5);
    const qint64 id = StoreThroughRules(receivedMail, r, {}, "user", QString()).mailId;
    EXPECT_EQ(std::get<1>(copies(id)), QByteArray(TextSignature::Bytes, '\x01'));
    EXPECT_EQ(std::get<2>(copies(id)), PackedText::Pack("TAKEN", 5));
}

// Two cycles on one store (two sessions of one user, two machines on a shared store) both read
// the known UIDLs before either stored: the one that stores second finds the UIDL recorded
// inside its own transaction and writes nothing.
TEST(StoreIncoming, AMessageAnotherCycleStoredMeanwhileIsNotStoredTwice) {
    TempRoot env;
    TReceivedMailStore first, second;
    QStringList seenByFirst{"u1", "u2"}, seenBySecond{"u1", "u2"};
    UidlRows::DropKnownUidls("user", seenByFirst);
    UidlRows::DropKnownUidls("user", seenBySecond);
    ASSERT_EQ(seenBySecond.size(), 2);

    const TStoreResult a = StoreThroughRules(first, record("Once"), {}, "user", "u1");
    const TStoreResult b = StoreThroughRules(second, record("Once"), {}, "user", "u1");
    EXPECT_TRUE(a.stored);
    EXPECT_FALSE(a.alreadyStored);
    EXPECT_TRUE(b.stored) << "it may be deleted on the server: it is stored";
    EXPECT_TRUE(b.alreadyStored);
    EXPECT_EQ(env.scalar("select count(*) from Mail where Subject='Once'").toInt(), 1);
    EXPECT_EQ(env.scalar("select count(*) from UID where UIDL='u1'").toInt(), 1);

    // The same UIDL of another user is another message.
    const TStoreResult other = StoreThroughRules(second, record("Once"), {}, "someone else", "u1");
    EXPECT_FALSE(other.alreadyStored);
    EXPECT_EQ(env.scalar("select count(*) from Mail where Subject='Once'").toInt(), 2);
}

TEST(StoreIncoming, FromFallsBackAndMissingDateIsNull) {
    TempRoot env;
    TReceivedMailStore receivedMail;
    TMailRecord r = record("x");
    r.fromName.clear();
    qint64 id = StoreThroughRules(receivedMail, r, {}, "u", {}).mailId;
    EXPECT_EQ(env.scalar("select \"From\" from Mail where ID=?", {id}).toString(), "ann@example.org");
    EXPECT_TRUE(env.scalar("select Date from Mail where ID=?", {id}).isNull());
    r.fromAddress.clear();
    r.fromText = "undisclosed";
    id = StoreThroughRules(receivedMail, r, {}, "u", {}).mailId;
    EXPECT_EQ(env.scalar("select \"From\" from Mail where ID=?", {id}).toString(), "undisclosed");
    // A null UIDL records nothing.
    EXPECT_EQ(env.scalar("select count(*) from UID").toInt(), 0);
}

TEST(StoreIncoming, PriorityRule) {
    const std::pair<const char*, int> rows[] = {{"", 3},   {"1 (Highest)", 1}, {"5 (Lowest)", 5}, {"100", 1},
                                                {"High", 3}, {"0", 0},         {"-1", 3},         {"\u0663", 3}};
    for (const auto& [value, priority] : rows)
        EXPECT_EQ(PriorityFromHeader(QString::fromUtf8(value)), priority) << value;
}

TEST(StoreIncoming, NoInboxStoresNothing) {
    TempRoot env;
    env.exec("delete from Folder where FOLDER_TYPE=1");
    TReceivedMailStore receivedMail;
    const TStoreResult result = StoreThroughRules(receivedMail, record("x"), {}, "u", "id1");
    EXPECT_FALSE(result.stored);
    EXPECT_EQ(env.scalar("select count(*) from Mail").toInt(), 0);
    EXPECT_EQ(env.scalar("select count(*) from UID").toInt(), 0);
}

TEST(StoreIncoming, RulesOfEveryActionRunOnTheStagingFolder) {
    TempRoot env;
    env.exec("insert into Contacts (RecordID, EMail) values (1, 'friend@example.org'), (2, NULL)");
    const int target = int(env.exec("insert into Folder (ID_PARENT, NAME, FOLDER_TYPE) values (1, 'News', 9)"));
    const int copies = int(env.exec("insert into Folder (ID_PARENT, NAME, FOLDER_TYPE) values (1, 'Copies', 9)"));
    addRule(env, 1, TMailFilter::ActionColor, 0, "*", 255, true);       // known sender: colour
    addRule(env, 2, TMailFilter::ActionColor, 0, "*", 128, false, true); // unknown sender: colour
    addRule(env, 3, TMailFilter::ActionMove, target, "*news*");
    addRule(env, 4, TMailFilter::ActionCopy, copies, "*keep*");
    addRule(env, 5, TMailFilter::ActionDelete, 0, "*spam*");
    // An older leftover in the staging folder goes to the inbox with the next message.
    env.exec("insert into Mail (Subject, ID_Folder) values ('leftover', -1)");

    TReceivedMailStore receivedMail;
    const TMailFilterList rules = activeRules();
    auto store = [&](const QString& subject, const QString& from) {
        TMailRecord r = record(subject);
        r.fromAddress = from;
        r.attachments = {{"a.txt", "abc"}};
        return StoreThroughRules(receivedMail, r, rules, "u", subject);
    };
    const qint64 news = store("Daily news", "FRIEND@example.org").mailId;
    const qint64 keep = store("keep this", "stranger@example.org").mailId;
    store("cheap spam", "stranger@example.org");

    auto folder = [&](qint64 id) { return env.scalar("select ID_Folder from Mail where ID=?", {id}).toInt(); };
    auto colour = [&](qint64 id) { return env.scalar("select Color from Mail where ID=?", {id}).toInt(); };
    EXPECT_EQ(folder(news), target);
    EXPECT_EQ(colour(news), 255);
    EXPECT_EQ(folder(keep), inboxId(env));
    EXPECT_EQ(colour(keep), 128);
    EXPECT_EQ(env.scalar("select count(*) from Mail where ID_Folder=? and Subject='keep this'", {copies}).toInt(), 1);
    EXPECT_EQ(env.scalar("select count(*) from Mail where Subject='cheap spam'").toInt(), 0);
    EXPECT_EQ(env.scalar("select count(*) from Mail where ID_Folder=-1").toInt(), 0);
    EXPECT_EQ(env.scalar("select ID_Folder from Mail where Subject='leftover'").toInt(), inboxId(env));
    // The deleted message's UIDL is recorded (it was received); its attachment row went with it,
    // while the copy shares the original's row.
    EXPECT_EQ(env.scalar("select count(*) from UID where UIDL='cheap spam'").toInt(), 1);
    EXPECT_EQ(env.scalar("select count(*) from Attachements").toInt(), 2);
}

TEST(StoreIncoming, FailingRuleIsReportedAndMessageReachesInbox) {
    TempRoot env;
    env.exec("create trigger refuse before update of Color on Mail when new.Color=13 "
             "begin select raise(abort, 'refused by test'); end");
    addRule(env, 1, TMailFilter::ActionColor, 0, "*", 13);
    addRule(env, 2, TMailFilter::ActionColor, 0, "*", 5);
    TReceivedMailStore receivedMail;
    const TStoreResult result = StoreThroughRules(receivedMail, record("x"), activeRules(), "u", "id1");
    EXPECT_TRUE(result.stored);
    EXPECT_TRUE(result.ruleError.contains("refused by test")) << result.ruleError.toStdString();
    EXPECT_EQ(env.scalar("select ID_Folder from Mail where ID=?", {result.mailId}).toInt(), inboxId(env));
    EXPECT_TRUE(env.scalar("select Color from Mail where ID=?", {result.mailId}).isNull());
    EXPECT_EQ(env.scalar("select count(*) from UID where UIDL='id1'").toInt(), 1);
}

TEST(StoreIncoming, ErrorAfterTheRowLeavesNothingBehind) {
    TempRoot env;
    // The UIDL record fails: the message and its attachment rows go with it.
    env.exec("create trigger refuse before insert on UID begin select raise(abort, 'disk trouble'); end");
    TReceivedMailStore receivedMail;
    TMailRecord r = record("x");
    r.attachments = {{"a.txt", "abc"}};
    EXPECT_THROW(StoreThroughRules(receivedMail, r, {}, "u", "id1"), StoreError);
    EXPECT_EQ(env.scalar("select count(*) from Mail").toInt(), 0);
    EXPECT_EQ(env.scalar("select count(*) from Attachements").toInt(), 0);
}

TEST(StoreIncoming, SameModuleAfterTheConnectionWasReopened) {
    TempRoot env;
    TReceivedMailStore receivedMail;
    EXPECT_TRUE(StoreThroughRules(receivedMail, record("one"), {}, "u", "1").stored);
    MailStore::closeConnection();
    EXPECT_TRUE(StoreThroughRules(receivedMail, record("two"), {}, "u", "2").stored);
    EXPECT_EQ(env.scalar("select count(*) from Mail where ID_Folder=?", {inboxId(env)}).toInt(), 2);
}

// Several received messages in one transaction: the rules run once over the group and do to each
// message what they would have done to it alone, a message another cycle stored is skipped, and a
// failure at any message leaves none of the group behind.
TEST(StoreIncoming, AGroupIsStoredTogetherOrNotAtAll) {
    TempRoot env;
    const int news = int(env.exec("insert into Folder (ID_PARENT, NAME, FOLDER_TYPE) values (1, 'News', 9)"));
    addRule(env, 1, TMailFilter::ActionMove, news, "*news*");
    addRule(env, 2, TMailFilter::ActionDelete, 0, "*spam*");
    TReceivedMailStore receivedMail;
    const TMailFilterList rules = activeRules();
    ASSERT_TRUE(StoreThroughRules(receivedMail, record("known"), rules, "u", "u0").stored);

    std::vector<TMailRecord> records{record("Daily news"), record("known"), record("cheap spam"), record("plain")};
    for (TMailRecord& r : records)
        r.attachments = {{"a.txt", "abc"}};
    const std::vector<TStoreResult> results = receivedMail.StoreReceivedBatch(
        {{&records[0], "u1"}, {&records[1], "u0"}, {&records[2], "u2"}, {&records[3], "u3"}},
        {&rules, 0, TUidlScope::User, "u"});
    ASSERT_EQ(results.size(), 4u);
    for (const TStoreResult& r : results) {
        EXPECT_TRUE(r.stored);
        EXPECT_TRUE(r.ruleError.isEmpty());
    }
    EXPECT_FALSE(results[0].alreadyStored);
    EXPECT_TRUE(results[1].alreadyStored);
    EXPECT_EQ(env.scalar("select ID_Folder from Mail where ID=?", {results[0].mailId}).toInt(), news);
    EXPECT_EQ(env.scalar("select ID_Folder from Mail where ID=?", {results[3].mailId}).toInt(), inboxId(env));
    EXPECT_EQ(env.scalar("select count(*) from Mail where Subject='known'").toInt(), 1);
    EXPECT_EQ(env.scalar("select count(*) from Mail where Subject='cheap spam'").toInt(), 0);
    EXPECT_EQ(env.scalar("select count(*) from Mail where ID_Folder=-1").toInt(), 0);
    EXPECT_EQ(env.scalar("select count(*) from UID where UserName='u'").toInt(), 4);
    // The deleted message's attachment row went with it; the others keep theirs.
    EXPECT_EQ(env.scalar("select count(*) from Attachements").toInt(), 2);

    // The third message of the next group cannot be written: the first two go with it.
    env.exec("create trigger refuse before insert on Mail when new.Subject='third' "
             "begin select raise(abort, 'disk trouble'); end");
    std::vector<TMailRecord> more{record("first"), record("second"), record("third")};
    EXPECT_THROW(receivedMail.StoreReceivedBatch({{&more[0], "v1"}, {&more[1], "v2"}, {&more[2], "v3"}},
                                          {&rules, 0, TUidlScope::User, "u"}),
                 StoreError);
    EXPECT_EQ(env.scalar("select count(*) from Mail where Subject in ('first', 'second', 'third')").toInt(), 0);
    EXPECT_EQ(env.scalar("select count(*) from UID where UIDL like 'v%'").toInt(), 0);
    EXPECT_EQ(env.scalar("select count(*) from Mail where ID_Folder=-1").toInt(), 0);
}

// The group that fills a block of text signatures has it turned into slices and its words
// written once it is committed (on the turner's thread), and so does the mail import's store step.
TEST(StoreIncoming, TheMessageThatFillsABlockTurnsItsSignaturesIntoSlices) {
    TempRoot env;
    TReceivedMailStore receivedMail;
    TMailRecord r = record("zephyrine");
    r.filterMsg = "a zephyrine here";
    StoreThroughRules(receivedMail, r, {}, "user", "u1");  // ID 1, in block 0
    env.exec("update sqlite_sequence set seq = ? where name = 'Mail'", {MailTextIndex::BlockMessages - 3});
    StoreThroughRules(receivedMail, r, {}, "user", "u2");  // the last but one ID of block 0: not full yet
    EXPECT_EQ(env.scalar("select count(*) from MailTextSlice").toInt(), 0);
    const TIncomingRecord group[] = {{&r, "u3"}, {&r, "u4"}};  // the last ID of block 0 and the first of block 1
    const TMailFilterList noRules;
    receivedMail.StoreReceivedBatch({std::begin(group), std::end(group)}, {&noRules, 0, TUidlScope::User, "user"});
    receivedMail.WaitForTurns();
    EXPECT_GT(env.scalar("select count(*) from MailTextSlice where Block = 0").toInt(), 0);
    EXPECT_EQ(env.scalar("select count(*) from MailTextWords where Block = 0").toInt(), 1);
    EXPECT_EQ(env.scalar("select count(*) from MailTextSig where ID < ?", {MailTextIndex::BlockMessages}).toInt(), 0);
    EXPECT_EQ(env.scalar("select count(*) from MailTextSig").toInt(), 1);
    // Block 0 answers by its words, the open block's message is tested.
    const MailTextIndex::TextCandidates found = MailTextIndex::Candidates(env.db(), {"%ZEPHYRINE%"});
    EXPECT_EQ(found.sure,
              std::vector<qint64>({1, MailTextIndex::BlockMessages - 2, MailTextIndex::BlockMessages - 1}));
    EXPECT_EQ(found.tested, std::vector<qint64>({MailTextIndex::BlockMessages}));
    const MailTextIndex::TextCandidates none = MailTextIndex::Candidates(env.db(), {"%QUOKKA%"});
    EXPECT_TRUE(none.sure.empty() && none.tested.empty() && !none.all);

    // The import's store step, one message a transaction, does the same for the next block.
    env.exec("update sqlite_sequence set seq = ? where name = 'Mail'", {2 * MailTextIndex::BlockMessages - 1});
    receivedMail.StoreReceivedBatch({{&r, QString()}}, {nullptr, inboxId(env), TUidlScope::AnyUser, QString()});
    receivedMail.WaitForTurns();
    EXPECT_EQ(env.scalar("select count(*) from MailTextSig").toInt(), 1);
    EXPECT_GT(env.scalar("select count(*) from MailTextSlice where Block = 1").toInt(), 0);
    EXPECT_EQ(env.scalar("select count(*) from MailTextWords where Block = 1").toInt(), 1);
}
