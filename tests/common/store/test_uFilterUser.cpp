// A rule's statement text, and what it does when the engine runs it on real rows.
#include "QtPrinters.h"
#include "TempRoot.h"
#include "core/NuvixError.h"
#include "uDataUtilities.h"
#include "store/uFilterUser.h"
#include "store/MailStore.h"

#include <QSqlQuery>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace {

// One message as the tests insert it; the defaults give every row a sender, a recipient list
// ending in ";", an empty CC and body, and folder -1, so a test sets only the fields its
// conditions look at.
struct MailRow {
    QString subject;
    QString fromAddress = QStringLiteral("x@example.org");
    QString cc = QStringLiteral("");
    QString to = QStringLiteral("me@example.org;");
    QString filterMsg = QStringLiteral("");
    int folder = -1;
};

// Returns the new row's ID as given back by the insert; every row gets the same UID and FromName,
// which the copy test later reads back from the copied row.
qint64 addMail(const TempRoot& env, const MailRow& m) {
    return env.exec(
        "insert into Mail (UID, Subject, FromName, FromAddress, CC, Recipients, FilterMsg, ID_Folder) "
        "values ('{U}', ?, 'Name', ?, ?, ?, ?, ?)",
        {m.subject, m.fromAddress, m.cc, m.to, m.filterMsg, m.folder});
}

using Ids = std::vector<qint64>;

// The fixture messages a where part selects, by ID.
Ids selected(const TempRoot& env, const QString& where, const QVariantList& values = {}) {
    Ids ids;
    // The where part is pasted in as it is, so a condition built with bound values must be given
    // the same values list; ordering by ID lets tests compare against IDs in insertion order.
    QSqlQuery q = MailStore::run(env.db(), "select ID from Mail where " + where + " order by ID", values);
    while (q.next())
        ids.push_back(q.value(0).toLongLong());
    return ids;
}

int folderOf(const TempRoot& env, qint64 id) { return env.scalar("select ID_Folder from Mail where ID=?", {id}).toInt(); }

// A rule starts with Body "filtermsg", as ConstructionValues checks; clearing it leaves only the
// conditions each test sets, with the move action and the given target folder.
TMailFilter moveRule(int target) {
    TMailFilter f;
    f.Body.clear();
    f.Action = TMailFilter::ActionMove;
    f.Folder = target;
    return f;
}

}  // namespace

TEST(MailFilterText, ConstructionValues) {
    TMailFilter f;
    EXPECT_EQ(f.Body, "filtermsg");
    EXPECT_EQ(f.Action, 0);
    EXPECT_EQ(f.Folder, 0);
    EXPECT_TRUE(f.GetDescription().isEmpty());
}

TEST(MailFilterText, WorkedExamples) {
    TMailFilter known;
    known.Body.clear();
    known.SenderKnown = true;
    known.From = "ignored";
    known.Subject = "offer;*sale*";
    known.Folder = 12;
    // SenderKnown replaces the From value, which does not appear. A subject value without "*" must
    // equal the whole upper-cased subject, and "*sale*" becomes '%SALE%'. The folder argument is
    // appended as the last "and".
    EXPECT_EQ(known.BuildStatement(-1),
              " update Mail set ID_Folder=12 where (Upper(FromAddress) in (select Upper(email) from contacts)) and "
              " (Upper(Subject) like 'OFFER' or Upper(Subject) like '%SALE%' )   and ID_Folder=-1");

    TMailFilter colour;
    colour.Body.clear();
    colour.From = "news*;bob";
    colour.Action = TMailFilter::ActionColor;
    colour.Color = 255;
    // From values are always wrapped in "%": "news*" becomes '%NEWS%%' ('%' added on both sides,
    // '*' turned into '%') and "bob" becomes '%BOB%'.
    EXPECT_EQ(colour.BuildStatement(7),
              " update Mail set color=255 where (Upper(FromAddress) like '%NEWS%%' or Upper(FromAddress) like "
              "'%BOB%' )   and ID_Folder=7");

    // With the last flag true each ";"-separated piece is wrapped in "%" and the pieces are joined
    // by the given operator.
    EXPECT_EQ(TMailFilter::LikeCondition("a;b", ";", "Recipients", "or", true),
              " (Upper(Recipients) like '%A%' or Upper(Recipients) like '%B%' ) ");
    EXPECT_EQ(TMailFilter::LikeCondition("a", ";", "Recipients", "or", true), " (Upper(Recipients) like '%A%' ) ");

    TMailFilter unknown = moveRule(5);
    unknown.SenderUnknown = true;
    // The "email is not NULL" filter matters: the MailFilterRun tests store a contact without an
    // address, and it must not change which senders count as unknown.
    EXPECT_EQ(unknown.BuildStatement(-1),
              " update Mail set ID_Folder=5 where (Upper(FromAddress) not in (select Upper(email) from contacts "
              "where email is not NULL))  and ID_Folder=-1");
}

TEST(MailFilterText, ConditionsSelectWhatTheirValuesSay) {
    TempRoot env;
    const qint64 quinn = addMail(env, {.subject = QString::fromUtf8("O'Neil Straße"), .cc = "quinn@x.org;"});
    const qint64 zoe = addMail(env, {.subject = QString::fromUtf8("o'neil  straße"), .cc = "zoe@x.org;"});
    addMail(env, {.subject = QString::fromUtf8("x o'neil straße"), .cc = "walt@y.org;"});
    addMail(env, {.subject = "o'neil strasse", .cc = ""});
    addMail(env, {.subject = "no cc at all", .cc = QString()});

    // Empty alternatives are dropped: they would match every message that has a CC.
    const QString cc = TMailFilter::LikeCondition("quinn; ;zoe;;", ";", "CC", "or", true);
    // Of "quinn; ;zoe;;" only the two names become conditions; the rows for walt, for an empty CC
    // and for a NULL CC are not selected.
    EXPECT_EQ(selected(env, cc), Ids({quinn, zoe})) << cc.toStdString();
    // A value made only of blanks and separators gives no condition at all.
    EXPECT_EQ(TMailFilter::LikeCondition(" ; ", ";", "CC", "or", true), "");
    // Blanks inside a value become one, a quote is a quote, NUL is dropped, ß stays ß, and a
    // subject value without "*" is the whole subject.
    const QString value = QString::fromUtf16(u"  o'neil   straße\u0000 ");
    const QString subject = TMailFilter::LikeCondition(value, ";", "Subject", "or", false);
    // Worked through: the value becomes O'NEIL STRAßE with one blank, so zoe's subject (two
    // blanks), the subject with a leading "x" and the one spelled "strasse" all fail, and only
    // quinn's matches.
    EXPECT_EQ(selected(env, subject), Ids({quinn})) << subject.toStdString();
    QVariantList bound;
    // Given a list, the values go into it as bound parameters rather than into the text; both
    // forms must select the same rows.
    const QString boundSubject = TMailFilter::LikeCondition(value, ";", "Subject", "or", false, &bound);
    EXPECT_EQ(selected(env, boundSubject, bound), Ids({quinn})) << boundSubject.toStdString();
}

TEST(MailFilterText, EveryConditionMustHoldAndTheBodyComesFirst) {
    TempRoot env;
    const MailRow hit{.subject = "S", .fromAddress = "f@x.org", .cc = "c@x.org;", .to = "t@x.org;",
                      .filterMsg = "the second line here"};
    // This row is inserted before firstLine, so the expected IDs list it first.
    const qint64 second = addMail(env, hit);
    MailRow first = hit;
    first.filterMsg = "FIRST of all";
    const qint64 firstLine = addMail(env, first);
    // Each of these misses one condition.
    const std::function<void(MailRow&)> misses[] = {
        [](MailRow& m) { m.filterMsg = "second  line"; }, [](MailRow& m) { m.cc = "b@x.org;"; },
        [](MailRow& m) { m.fromAddress = "g@x.org"; },    [](MailRow& m) { m.subject = "S2"; },
        [](MailRow& m) { m.to = "u@x.org;"; },
    };
    // Each changed row fails exactly one condition, so any condition that is ignored lets one of
    // these rows through. The "second  line" row shows that the body's blanks are not squeezed on
    // the row side.
    for (const auto& miss : misses) {
        MailRow m = hit;
        miss(m);
        addMail(env, m);
    }

    TMailFilter rule;
    // Each body line is a separate alternative, so a message needs to contain only one of them;
    // the empty lines at the end add no condition.
    rule.Body = "first\r\nsecond line\n\n";
    rule.To = "t";
    rule.CC = "c";
    rule.Subject = "s";
    rule.From = "f";
    const QString where = rule.BuildWhere();
    EXPECT_TRUE(where.startsWith("(Upper(FilterMsg) like")) << where.toStdString();
    EXPECT_EQ(selected(env, where), Ids({second, firstLine})) << where.toStdString();
    QVariantList bound;
    const QString boundWhere = rule.BuildWhere(&bound);
    EXPECT_EQ(selected(env, boundWhere, bound), Ids({second, firstLine})) << boundWhere.toStdString();
    // The fixture rows are all in folder -1, so the folder form selects them there and nothing in
    // folder 3.
    EXPECT_EQ(selected(env, rule.BuildWhereForFolder(-1)), Ids({second, firstLine}));
    EXPECT_EQ(selected(env, rule.BuildWhereForFolder(3)), Ids({}));
}

TEST(MailFilterText, ActionsAndEmptyRules) {
    TempRoot env;
    addMail(env, {.subject = "x", .folder = 3});
    const qint64 elsewhere = addMail(env, {.subject = "x", .folder = -1});
    const qint64 other = addMail(env, {.subject = "y", .folder = 3});

    TMailFilter copy = moveRule(12);
    copy.Subject = "x";
    copy.Action = TMailFilter::ActionCopy;
    // The copy action inserts a new Mail row selected from the matching ones, with 12 as the
    // folder value.
    EXPECT_TRUE(copy.BuildStatement(-1).contains(" Mail,12, HasHTML"));
    EXPECT_TRUE(copy.BuildStatement(-1).startsWith(" Insert into mail (UID, Subject, Sender, \"From\","));
    // An action outside 0 to 3 builds no statement (its where part alone would run nothing).
    copy.Action = 4;
    EXPECT_EQ(copy.BuildStatement(3), "");

    // Delete takes only the matching messages of its folder.
    copy.Action = TMailFilter::ActionDelete;
    // Only the first row matches: elsewhere has the subject but is in folder -1, and other is in
    // folder 3 with subject "y".
    copy.Apply(3);
    EXPECT_EQ(selected(env, "1=1"), Ids({elsewhere, other}));

    // A rule with no condition builds no statement for any action or folder, so running it cannot
    // touch every message.
    TMailFilter none = moveRule(2);
    for (int action : {0, 1, 2, 3})
        for (int folder : {-1, 2}) {
            none.Action = action;
            EXPECT_EQ(none.BuildStatement(folder), "");
        }
    // Only a lowercase trailing "and" is removed, along with the blanks before it and the leading
    // blanks; " x And " comes back as it was.
    EXPECT_EQ(TMailFilter::StripTrailingAnd("  x and  "), "x ");
    EXPECT_EQ(TMailFilter::StripTrailingAnd(" x And "), " x And ");
    EXPECT_EQ(TMailFilter::StripTrailingAnd(""), "");
}

TEST(MailFilterLoad, FromRowsById) {
    TempRoot env;
    const qint64 id = env.exec(
        "insert into MessageRule (RuleName, Active, Description, ExecuteOrder, Subject, \"To\", \"From\", CC, Body, "
        "Action, Folder, SenderKnown, SenderUnknown, Color) values ('r', 1, ?, 4, 's', 't', 'f', 'c', 'b', 3, 9, 1, 0, NULL)",
        {"one\r\ntwo\nthree\rfour\r\n"});
    TMailFilter f;
    // Color is NULL in the row and loads as 0. Description uses all three kinds of line end and
    // still splits into four lines, with no empty fifth line.
    ASSERT_TRUE(f.LoadById(int(id)));
    EXPECT_EQ(f.ID, id);
    EXPECT_EQ(f.RuleName, "r");
    EXPECT_EQ(f.ExecuteOrder, 4);
    EXPECT_EQ(f.Subject + f.To + f.From + f.CC + f.Body, "stfcb");
    EXPECT_EQ(f.Action, 3);
    EXPECT_EQ(f.Folder, 9);
    EXPECT_TRUE(f.SenderKnown);
    EXPECT_FALSE(f.SenderUnknown);
    EXPECT_EQ(f.Color, 0);
    EXPECT_EQ(f.GetDescription(), QStringList({"one", "two", "three", "four"}));

    // Without a Color column the colour is 0.
    std::optional<QSqlQuery> q = OpenSql("select ID, RuleName, ExecuteOrder, Subject, \"To\", \"From\", CC, Body, "
                                         "Description, Action, Folder, SenderKnown, SenderUnknown from MessageRule");
    ASSERT_TRUE(q && q->next());
    TMailFilter g;
    g.Color = 7;
    // This query has no Color column, so the loaded colour is 0 and the 7 set before is
    // overwritten.
    g.LoadFromQuery(&*q);
    EXPECT_EQ(g.Color, 0);
    // A null query loads nothing, so the ID read before stays.
    g.LoadFromQuery(nullptr);
    EXPECT_EQ(g.ID, id);
}

TEST(MailFilterLoad, NullNumbersRaiseAndUnknownIdRunsNothing) {
    TempRoot env;
    for (const char* column : {"Action", "Folder", "ExecuteOrder"}) {
        env.exec("delete from MessageRule");
        env.exec(QString("insert into MessageRule (Action, Folder, ExecuteOrder) values (0, 2, 1)"));
        env.exec(QString("update MessageRule set %1=NULL").arg(column));
        TMailFilter f;
        // A NULL in any of these three numeric columns throws StoreError when the rule loads.
        EXPECT_THROW(f.LoadById(env.scalar("select ID from MessageRule").toInt()), StoreError) << column;
    }
    addMail(env, {.subject = "s", .filterMsg = "has filtermsg inside", .folder = 2});
    TMailFilter missing;
    // An unknown ID returns false and leaves the default Body, which builds no statement. So
    // Apply(2) leaves in place even the message whose text contains "filtermsg".
    EXPECT_FALSE(missing.LoadById(4711));
    EXPECT_EQ(missing.Body, "filtermsg");
    EXPECT_EQ(missing.BuildStatement(2), "");
    missing.Apply(2);
    EXPECT_EQ(env.scalar("select count(*) from Mail where ID_Folder=2").toInt(), 1);
}

TEST(MailFilterRun, SubjectMatchingIgnoresCaseAndNeverReadsValuesAsColumns) {
    TempRoot env;
    const qint64 exact = addMail(env, {.subject = "OFFER"});
    const qint64 inside = addMail(env, {.subject = "big offer today"});
    const qint64 column = addMail(env, {.subject = "something else"});
    const qint64 umlaut = addMail(env, {.subject = QString::fromUtf8("Grüße")});
    const qint64 quote = addMail(env, {.subject = "o'neil"});

    TMailFilter f = moveRule(9);
    f.Subject = "offer";
    f.Apply(-1);
    EXPECT_EQ(folderOf(env, exact), 9);
    // Without "*" the subject must match whole, so only "OFFER" moves; case is ignored.
    EXPECT_EQ(folderOf(env, inside), -1);

    f.Subject = "*offer*";
    f.Folder = 10;
    f.Apply(-1);
    // Apply(-1) touches only rows still in folder -1, so "OFFER", already in 9, stays there.
    EXPECT_EQ(folderOf(env, inside), 10);

    // A value that equals a column name is a value, not the column.
    f.Subject = "subject";
    f.Apply(-1);
    // If "subject" were read as the column, the condition would hold for every row and this
    // message would move.
    EXPECT_EQ(folderOf(env, column), -1);

    f.Subject = QString::fromUtf8("GRÜSSE;grüße");
    f.Apply(-1);
    // The second alternative, "grüße", is the one that matches.
    EXPECT_EQ(folderOf(env, umlaut), 10);

    f.Subject = "O'NEIL";
    f.Apply(-1);
    // The quote in the value is escaped, so it matches the subject literally and the statement
    // still runs.
    EXPECT_EQ(folderOf(env, quote), 10);
}

TEST(MailFilterRun, SenderTestsAndConditionsOnEveryColumn) {
    TempRoot env;
    env.exec("insert into Contacts (RecordID, FirstName, EMail) values (1, 'Ann', 'ANN@example.org'), (2, 'No mail', NULL)");
    const qint64 known = addMail(env, {.subject = "a", .fromAddress = "ann@EXAMPLE.org"});
    const qint64 stranger = addMail(env, {.subject = "b", .fromAddress = "bob@example.org"});

    TMailFilter f = moveRule(0);
    f.Action = TMailFilter::ActionColor;
    f.Color = 1;
    f.SenderKnown = true;
    f.Apply(-1);
    f.SenderKnown = false;
    f.SenderUnknown = true;
    f.Color = 2;
    f.Apply(-1);
    EXPECT_EQ(env.scalar("select Color from Mail where ID=?", {known}).toInt(), 1);
    EXPECT_EQ(env.scalar("select Color from Mail where ID=?", {stranger}).toInt(), 2);

    const qint64 all = addMail(env, {.subject = "c", .fromAddress = "news@lists.org", .cc = "boss@work.org;",
                                     .to = "team@work.org;", .filterMsg = "Hello\r\nInvoice 42 attached\r\n"});
    TMailFilter every = moveRule(0);
    every.Action = TMailFilter::ActionColor;
    every.Color = 3;
    every.Body = "nothing\r\ninvoice 42";
    every.CC = "BOSS@";
    every.From = "news*";
    every.Subject = "C";
    every.To = "team";
    // One body line ("invoice 42") is enough, while CC, From, Subject and To must all hold.
    every.Apply(-1);
    EXPECT_EQ(env.scalar("select Color from Mail where ID=?", {all}).toInt(), 3);
    every.CC = "other";
    every.Color = 4;
    // With a CC that fails, the rule no longer matches and the colour stays 3.
    every.Apply(-1);
    EXPECT_EQ(env.scalar("select Color from Mail where ID=?", {all}).toInt(), 3);
}

// The rule list's statements read the upper-cased copies the store keeps of each message's texts
// and of the contacts' addresses: they must select exactly what the same conditions select on the
// rows, also after the messages and the address book changed.
TEST(MailFilterRun, ConditionsOnTheCopiesSelectWhatTheRowsSelect) {
    TempRoot env;
    env.exec(QString::fromUtf8("insert into Contacts (RecordID, FirstName, EMail) values (1, 'Ann', 'ANN@example.org'), "
                               "(2, 'No mail', NULL), (3, 'Jörg', 'jörg@müller.example'), "
                               "(4, 'Gone', 'gone@example.org'), (5, 'Moved', 'old@example.org')"));
    const MailRow mails[] = {
        {.subject = "Grüße aus München", .fromAddress = "JÖRG@MÜLLER.example", .filterMsg = "Die Rechnung für März"},
        {.subject = "invoice 42", .fromAddress = "ann@EXAMPLE.org", .cc = "boss@work.org;", .filterMsg = "Pay the invoice"},
        {.subject = "it's 50% off", .fromAddress = "gone@example.org", .to = "team@work.org;", .filterMsg = "ıstanbul µ-meter"},
        {.subject = "new address", .fromAddress = "new@example.org", .filterMsg = QString()},
        {.subject = "no sender", .fromAddress = QString(), .filterMsg = "o'neil"},
    };
    for (const MailRow& m : mails)
        addMail(env, m);
    // These changes come after the messages are inserted, so the copies must follow both the
    // address book and the message text.
    env.exec("delete from Contacts where RecordID = 4");
    env.exec("update Contacts set EMail = 'NEW@example.org' where RecordID = 5");
    env.exec("update Mail set FilterMsg = 'changed quokka text' where Subject = 'invoice 42'");

    // For example, SenderKnown finds 3: Jörg, Ann and the moved address NEW@. The message from the
    // deleted contact is the one unknown sender, and the message without a sender is in neither.
    const struct {
        std::function<void(TMailFilter&)> set;
        size_t found;  // by the conditions on the rows
    } cases[] = {
        {[](TMailFilter& f) { f.SenderKnown = true; }, 3},
        {[](TMailFilter& f) { f.SenderUnknown = true; }, 1},
        {[](TMailFilter& f) { f.Body = "rechnung"; }, 1},
        {[](TMailFilter& f) { f.Body = "invoice\nquokka"; }, 1},
        {[](TMailFilter& f) { f.Body = "MÄRZ"; }, 1},
        {[](TMailFilter& f) { f.Body = "istanbul"; }, 1},
        {[](TMailFilter& f) { f.Body = "o'neil"; }, 1},
        {[](TMailFilter& f) { f.Body = "qu*ka"; }, 1},
        {[](TMailFilter& f) { f.Subject = "*grüße*;*50%*"; }, 2},
        {[](TMailFilter& f) { f.Subject = "INVOICE 42"; }, 1},
        {[](TMailFilter& f) { f.Subject = "*ü*"; f.From = "müller"; }, 1},
        {[](TMailFilter& f) { f.CC = "BOSS@"; f.To = "me@"; }, 1},
        {[](TMailFilter& f) { f.To = "team"; f.SenderUnknown = true; }, 1},
    };
    for (const auto& c : cases) {
        TMailFilter onRows = moveRule(9);
        c.set(onRows);
        TMailFilter onCopies = onRows;
        // The only difference between the two rules is this flag, which makes the conditions read
        // the copies instead of the Mail rows.
        onCopies.ReadsCopies = true;
        const QString where = onCopies.BuildWhere();
        EXPECT_EQ(selected(env, where), selected(env, onRows.BuildWhere())) << where.toStdString();
        // The count on the rows pins each case down, so an empty result on both sides cannot pass.
        EXPECT_EQ(selected(env, onRows.BuildWhere()).size(), c.found) << onRows.BuildWhere().toStdString();
    }
}

TEST(MailFilterRun, CopyKeepsSearchColumnsAndDeleteRemoves) {
    TempRoot env;
    const qint64 id = addMail(env, {.subject = "copy me", .filterMsg = "text"});
    TMailFilter f = moveRule(9);
    f.Action = TMailFilter::ActionCopy;
    f.Subject = "copy me";
    // The copy keeps UID, FromName, FromAddress and FilterMsg, and the original stays in folder
    // -1.
    f.Apply(-1);
    QSqlQuery q = MailStore::run(env.db(), "select UID, FromName, FromAddress, FilterMsg from Mail where ID_Folder=9");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "{U}");
    EXPECT_EQ(q.value(1).toString(), "Name");
    EXPECT_EQ(q.value(2).toString(), "x@example.org");
    EXPECT_EQ(q.value(3).toString(), "text");
    EXPECT_EQ(folderOf(env, id), -1);

    f.Action = TMailFilter::ActionDelete;
    f.Apply(-1);
    // Delete with folder -1 removes only the original; the copy in folder 9 remains.
    EXPECT_EQ(env.scalar("select count(*) from Mail").toInt(), 1);
}
