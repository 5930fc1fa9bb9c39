// The text signatures: they let through every message whose upper-cased text matches a like
// pattern, follow every change of the Mail rows, and an older store gets them when set up again.
#include "MailSchema.h"
#include "TempRoot.h"
#include "store/MailStore.h"
#include "store/TextSignature.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

// The IDs whose stored signature lets the pattern through, in order.
QList<int> LetThrough(const TempRoot& env, const QString& pattern) {
    // A pattern that yields no signature comes back as the list {-1}. No test expects that list,
    // so such a pattern shows up as a failed comparison and not as an empty result.
    const std::optional<QByteArray> signature = TextSignature::ofLikePattern(pattern);
    if (!signature)
        return {-1};
    // Filters the MailTextSig rows with the SQL function text_signature_covers against the
    // pattern's signature. The rows are ordered by ID, so the result can be compared exactly with
    // the QList each test expects.
    QSqlQuery q = MailStore::run(env.db(), "select ID from MailTextSig where text_signature_covers(Sig, ?) order by ID",
                                 {*signature});
    QList<int> ids;
    while (q.next())
        ids << q.value(0).toInt();
    return ids;
}

// Inserts a mail into folder 2 with the given FilterMsg and returns the ID that env.exec reports
// for the new row. A null QVariant stores NULL.
int Add(const TempRoot& env, const QVariant& text) {
    return int(env.exec("insert into Mail (ID_Folder, FilterMsg) values (2, ?)", {text}));
}

// For every text and pattern pair that the database's own upper() and like accept, the text's
// signature must cover the pattern's signature, unless the pattern has none. This means a match is
// never filtered out.
TEST(TextSignature, EveryMatchIsLetThrough) {
    TempRoot env;
    const QString texts[] = {"Grüße aus München", "an INVOICE\r\nline two", "ǅemal ĳssel straße", "a😀b😀c", "",
                             "x", QString(3000, u'q') + "needle" + QString(3000, u'r'), "İstanbul ıi ß ẞ ﬁ"};
    const QString patterns[] = {"%MÜNCHEN%", "%GRÜ_E%", "%INVOICE%LINE%", "%ǄEMAL%", "%A😀B%", "%NEEDLE%",
                                "%STRASSE%", "%ISTANBUL%", "%İSTANBUL%", "%ẞ%", "%Q%R%", "%%", "AN%", "%E\r\nL%",
                                "%ĲSSEL%", "%ﬁ%"};
    // Counts the matched pairs, so that the check after the loop fails if almost nothing matched
    // and the loop proved nothing.
    int matches = 0;
    for (const QString& text : texts) {
        const QByteArray signature = TextSignature::ofText(text);
        for (const QString& pattern : patterns) {
            const bool match = env.scalar("select upper(?) like ?", {text, pattern}).toInt() == 1;
            const std::optional<QByteArray> p = TextSignature::ofLikePattern(pattern);
            if (match) {
                ++matches;
                // A pattern without a signature lets every row through, so it counts as covered.
                EXPECT_TRUE(!p || TextSignature::covers(signature, *p)) << text.toStdString() << " ~ " << pattern.toStdString();
            }
        }
    }
    EXPECT_GT(matches, 10);
    // And they narrow: short texts without the words are not let through.
    EXPECT_FALSE(TextSignature::covers(TextSignature::ofText("hello world"), *TextSignature::ofLikePattern("%INVOICE%")));
    EXPECT_FALSE(TextSignature::ofLikePattern("%AB%C_D%"));  // no run of three
    // "CDE" is a run of three literal characters, so this pattern gets a signature. In "%AB%C_D%",
    // "AB" has only two and the "_" splits "C_D".
    EXPECT_TRUE(TextSignature::ofLikePattern("%AB%CDE%"));
}

// Each kind of write to Mail is checked against MailTextSig through LetThrough: insert, changing
// FilterMsg, changing other columns, delete, insert from a select, and NULL turning into text.
TEST(TextSignature, FollowsInsertsUpdatesDeletesAndCopies) {
    TempRoot env;
    ASSERT_TRUE(MailSchema::HasTextSignatures(env.db()));
    const int a = Add(env, "Grüße aus München");
    const int b = Add(env, "nothing special");
    // c starts with a NULL FilterMsg, so it matches nothing until it gets text.
    const int c = Add(env, QVariant());
    EXPECT_EQ(LetThrough(env, "%MÜNCHEN%"), QList<int>({a}));
    env.exec("update Mail set FilterMsg=? where ID=?", {"now in München too", b});
    EXPECT_EQ(LetThrough(env, "%MÜNCHEN%"), QList<int>({a, b}));
    // Only columns other than FilterMsg change here, so a must stay matched.
    env.exec("update Mail set Subject='s', ID_Folder=3 where ID=?", {a});
    EXPECT_EQ(LetThrough(env, "%MÜNCHEN%"), QList<int>({a, b}));
    env.exec("delete from Mail where ID=?", {a});
    EXPECT_EQ(LetThrough(env, "%MÜNCHEN%"), QList<int>({b}));
    // The insert from a select must sign the copy too. The copy has the highest ID, so it comes
    // last.
    const int copy = int(env.exec("insert into Mail (ID_Folder, FilterMsg) select 4, FilterMsg from Mail where ID=?", {b}));
    EXPECT_EQ(LetThrough(env, "%MÜNCHEN%"), QList<int>({b, copy}));
    env.exec("update Mail set FilterMsg=? where ID=?", {"München", c});
    EXPECT_EQ(LetThrough(env, "%MÜNCHEN%"), QList<int>({b, c, copy}));
    // After the delete and the copy, the counts still agree: one signature row per mail row.
    EXPECT_EQ(env.scalar("select count(*) from MailTextSig").toInt(), env.scalar("select count(*) from Mail").toInt());
}

// Dropping the triggers and the signature table and setting user_version to 2 makes the store look
// like the version before. Mails added after that have no signature.
TEST(TextSignature, OlderStoreGetsThemWhenSetUpAgain) {
    TempRoot env;
    const int a = Add(env, "an Invoice for you");
    // What a store of the version before looked like.
    for (const char* drop : {"drop trigger Mail_Sig_Insert", "drop trigger Mail_Sig_Update", "drop trigger Mail_Sig_Delete",
                             "drop table MailTextSig", "pragma user_version=2"})
        env.exec(drop);
    // b is inserted without triggers, so it has no signature row until the upgrade builds one.
    const int b = Add(env, "second invoice");
    EXPECT_FALSE(MailSchema::HasTextSignatures(env.db()));
    // The connection is closed, so CreateOrUpgrade opens the store from its directory.
    MailStore::closeConnection();

    EXPECT_FALSE(MailSchema::CreateOrUpgrade(env.storeDir()));
    EXPECT_EQ(MailStore::schemaVersion(env.db()), MailSchema::Version);
    // a and b are both found, so the upgrade signs rows that already exist.
    EXPECT_EQ(LetThrough(env, "%INVOICE%"), QList<int>({a, b}));
    const int c = Add(env, "third INVOICE");
    // A mail added after the upgrade is signed, so the triggers are back.
    EXPECT_EQ(LetThrough(env, "%INVOICE%"), QList<int>({a, b, c}));
}

}  // namespace
