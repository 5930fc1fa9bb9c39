// The search window on the real store: the criteria table, the folder scope, and the commands on
// the found messages (open, delete, move, mark).
#include "ModalDialogs.h"
#include "QtPrinters.h"
#include "ScriptedMessageBox.h"
#include "SplitterDrag.h"
#include "TempRoot.h"
#include "cMailListView.h"
#include "settings/Registry.h"
#include "store/MailStore.h"
#include "uSelectFolder.h"
#include "MailRows.h"
#include "uRegUtils.h"
#include "store/MailTextIndex.h"
#include "store/uSearchSql.h"
#include "uTrovik.h"
#include "ui_uTrovik.h"

#include <algorithm>
#include <functional>
#include <QFile>
#include <QSqlQuery>
#include <QTest>
#include <gtest/gtest.h>

namespace {

constexpr int Inbox = 2, Outbox = 3, Deleted = 5;

struct TMail {
    QString subject;
    int folder = Inbox;
    QString from = {};
    QString to = {};
    QString cc = {};
    QString body = {};
    bool read = true;
};

struct SearchTest : ::testing::Test {
    TempRoot env;
    ScriptedMessageBox boxes;
    std::unique_ptr<TFTrovik> form;
    Ui::FTrovik* f = nullptr;

    int Add(const TMail& m) const {
        return int(env.exec("insert into Mail (UID, Subject, ID_Folder, FromAddress, \"From\", Recipients, CC, FilterMsg, "
                            "ReadDate, Mail) values (?, ?, ?, ?, ?, ?, ?, ?, ?, x'00')",
                            {QStringLiteral("{%1}").arg(m.subject), m.subject, m.folder, m.from, m.from, m.to, m.cc, m.body,
                             m.read ? QVariant(45000.0) : QVariant()}));
    }
    // Turns the full blocks of IDs, as the store step does after its commit.
    void Turn() const {
        MailStore::Transaction t(env.db());
        MailTextIndex::SealFullBlocks(env.db());
        t.commit();
    }
    // Runs `check` (the search against the plain scan) at every stage of a turned block's words, kept
    // in `words` and `ids`: as turned, after `changes` to its messages, turned again, with its words
    // gone, and written again.
    void CheckThroughTheTurns(const QString& words, const QString& ids, const QStringList& changes,
                              const std::function<void(const char*)>& check) const {
        check("turned");
        for (const QString& change : changes)
            env.exec(change);
        check("changed and deleted");
        Turn();
        ASSERT_EQ(env.scalar("select count(*) from MailTextSig where ID < ?", {MailTextIndex::BlockMessages}).toInt(), 0);
        check("turned again");
        env.exec("delete from " + words);
        env.exec("delete from " + ids);
        check("without words");
        Turn();
        ASSERT_EQ(env.scalar("select count(*) from " + words + " where Block = 0").toInt(), 1);
        check("words written again");
    }
    void Open() {
        form = std::make_unique<TFTrovik>();
        f = form->Form();
    }
    // The subjects listed, in the list's order.
    QStringList Found() const {
        QStringList subjects;
        for (int row = 0; row < f->MailListView->Model()->rowCount(); ++row)
            subjects << f->MailListView->Node(row).Subject;
        subjects.sort();
        return subjects;
    }
    QStringList Search(const QString& subject, const QString& from = {}, const QString& to = {}, const QString& cc = {},
                       const QString& body = {}) {
        f->EditSubject->setText(subject);
        f->EditFrom->setText(from);
        f->EditTo->setText(to);
        f->EditCC->setText(cc);
        f->MemoBody->setPlainText(body);
        f->ButtonSearch->click();
        return Found();
    }
    int Row(const QString& subject) const {
        for (int row = 0; row < f->MailListView->Model()->rowCount(); ++row)
            if (f->MailListView->Node(row).Subject == subject)
                return row;
        return -1;
    }
    void Select(const QStringList& subjects) {
        QItemSelectionModel* s = f->MailListView->selectionModel();
        s->clearSelection();
        for (const QString& subject : subjects) {
            const QModelIndex index = f->MailListView->Model()->index(Row(subject), 0);
            s->setCurrentIndex(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }
    // The IDs of the messages a statement lists, in order.
    static QList<int> FoundIds(const TSearchStatement& statement) {
        TMailRowTable rows;
        ReadMailRows(statement.sql, statement.values, rows);
        QList<int> list;
        for (size_t row = 0; row < rows.Size(); ++row)
            list << rows.Id(row);
        std::sort(list.begin(), list.end());
        return list;
    }
    QString NotifyFile() const { return env.shlBox() + "nuvix.not"; }
    QVariant Column(int id, const char* column) const {
        return env.scalar(QStringLiteral("select %1 from Mail where ID=?").arg(QLatin1String(column)), {id});
    }
};

// The result list gets room a person can choose from: half of the window at its default size, and
// the height a drag of the border between criteria and results leaves is kept for the next window.
TEST_F(SearchTest, ResultListGetsHalfTheWindowAndKeepsTheHeightADragLeaves) {
    Open();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    QSplitter* split = form->findChild<QSplitter*>("SearchSplitter");
    ASSERT_NE(split, nullptr);
    EXPECT_GE(f->MailListView->height() * 2, form->height()) << f->MailListView->height() << " of " << form->height();

    DragSplitter(split, 1, 60);
    const int result = f->GroupBoxResult->height();
    EXPECT_EQ(LoadSearchResultHeight(), result);
    form.reset();
    Open();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return f->GroupBoxResult->height() == result; }, 5000))
        << f->GroupBoxResult->height() << " instead of " << result;
}

TEST_F(SearchTest, CriteriaWorkLikeRuleConditions) {
    Add({.subject = "Invoice", .from = "ann@x.org", .to = "me@here.org", .body = "Pay now\r\nthanks"});
    Add({.subject = "invoice 7", .from = "bob@y.org", .to = "you@there.org;me@here.org", .cc = "boss@x.org"});
    Add({.subject = "O'Neil's report", .from = "o@x.org", .body = "Grüße aus München"});
    Add({.subject = "ÜBER alles", .from = "ü@x.org", .body = "50% off"});
    Add({.subject = "staged invoice", .folder = -1});  // newly received, in no folder: never found
    Open();
    const QStringList all = {"Invoice", "O'Neil's report", "invoice 7", "ÜBER alles"};
    const struct {
        QString subject, from, to, cc, body;
        QStringList found;
    } cases[] = {
        {"", "", "", "", "", all},
        {"invoice", "", "", "", "", {"Invoice"}},                       // the subject matches whole, any case
        {"invoice*", "", "", "", "", {"Invoice", "invoice 7"}},         // "*" is any run of characters
        {"report;invoice", "", "", "", "", {"Invoice"}},                // ";" separates alternatives
        {"O'Neil's report", "", "", "", "", {"O'Neil's report"}},       // a quote is just text
        {"über*", "", "", "", "", {"ÜBER alles"}},                      // case ignored beyond ASCII
        {"", "X.ORG", "", "", "", {"Invoice", "O'Neil's report", "ÜBER alles"}},
        {"", "", "me@", "", "", {"Invoice", "invoice 7"}},
        {"", "", "", "boss", "", {"invoice 7"}},
        {"", "", "", "", "MÜNCHEN", {"O'Neil's report"}},
        {"", "", "", "", "nothing here\nPAY", {"Invoice"}},              // each body line is an alternative
        {"", "", "", "", "50%", {"ÜBER alles"}},
        {"invoice*", "bob", "", "", "", {"invoice 7"}},                 // criteria together narrow
        {"') or 1=1 --", "", "", "", "", {}},
        {"'", "", "", "", "", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Search(c.subject, c.from, c.to, c.cc, c.body), c.found)
            << c.subject.toStdString() << "|" << c.from.toStdString() << "|" << c.body.toStdString();
    // Every found row carries its folder's name.
    Search("");
    EXPECT_EQ(f->MailListView->Node(Row("Invoice")).FolderName, "InBox");
}

// The search reads upper-cased copies of the texts and narrows the body by text signatures, kept
// in slices for full blocks of IDs and in rows for the open block: it must find exactly the
// messages the conditions themselves find on the Mail rows.
TEST_F(SearchTest, CopiesAndSignaturesFindExactlyWhatTheConditionsFind) {
    const TMail mails[] = {
        {.subject = "Pay the invoice now", .from = "ann@x.org", .body = "Pay the invoice now"},
        {.subject = "INVOICES attached", .to = "boss@example.org;me@here.org", .body = "INVOICES attached"},
        {.subject = "Grüße aus München", .cc = "Bürgermeister@example.org", .body = "Grüße aus München"},
        {.subject = "in-voice", .body = "in-voice"},
        {.subject = "ab", .body = "ab"},
        {.subject = "it's 50% off", .body = "it's 50% off"},
        {.subject = "two lines", .body = "invoice\r\nsecond line"},
        {.subject = "ÜBERWEISUNG", .folder = Outbox, .body = "ÜBERWEISUNG"},
        {.subject = "ǅemal", .body = "ǅemal ĳssel straße"},
        {.subject = "emoji", .body = "a😀b😀c"},
        {.subject = "micro", .body = "µ-Meter"},
        {.subject = "dotless", .body = "ıstanbul"},
        {.subject = "word at the end", .body = "zephyr at the end: zephyrine"},
        {.subject = "word at the start", .body = "zephyrine at the start"},
        {.subject = "my", .body = "my"},
        {.subject = "empty", .body = ""},
    };
    // The same messages in a block that fills up and is turned into slices, and in the open block.
    for (const TMail& m : mails)
        Add(m);
    env.exec("insert into Mail (Subject, ID_Folder) values ('no text', 2)");
    env.exec("update sqlite_sequence set seq = ? where name = 'Mail'", {MailTextIndex::BlockMessages - 8});
    for (const TMail& m : mails)
        Add(m);
    {
        MailStore::Transaction t(env.db());
        MailTextIndex::SealFullBlocks(env.db());
        t.commit();
    }
    ASSERT_GT(env.scalar("select count(*) from MailTextSlice").toInt(), 0);
    ASSERT_EQ(env.scalar("select count(*) from MailTextSig where ID < ?", {MailTextIndex::BlockMessages}).toInt(), 0);
    ASSERT_GT(env.scalar("select count(*) from MailTextSig").toInt(), 0);
    // A message of the sealed block changes its text afterwards.
    env.exec("update Mail set FilterMsg = 'a brand new quokka text' where ID = 1");
    // Every other copy as a store kept them before it packed them: as text.
    env.exec("update MailSearchBody set FilterMsg = copy_text(FilterMsg) where ID % 2 = 0");
    ASSERT_GT(env.scalar("select count(*) from MailSearchBody where typeof(FilterMsg) = 'text'").toInt(), 0);
    ASSERT_GT(env.scalar("select count(*) from MailSearchBody where typeof(FilterMsg) = 'blob'").toInt(), 0);

    const struct {
        TSearchCriteria criteria;
        int found;  // by the conditions on the rows: the messages stored twice count twice
    } cases[] = {
        {{.Body = "invoice"}, 5},   {{.Body = "INVOICE*"}, 5},     {{.Body = "in*voice"}, 7},
        {{.Body = "inv_ice"}, 5},   {{.Body = "münchen"}, 2},      {{.Body = "MÜNCHEN\nab"}, 4},
        {{.Body = "ab"}, 2},        {{.Body = "50%"}, 2},           {{.Body = "it's"}, 2},
        {{.Body = "überweisung"}, 2}, {{.Body = "xyz"}, 0},        {{.Body = "invoice\nnothing"}, 5},
        {{.Body = "voi"}, 7},       {{.Body = "ǆemal"}, 2},        {{.Body = "😀b"}, 2},
        {{.Body = "µ-meter"}, 2},   {{.Body = "istanbul"}, 2},     {{.Body = "zephyrine"}, 4},
        {{.Body = "ne at"}, 2},     {{.Body = "d: z"}, 2},          {{.Body = "y"}, 7},
        {{.Body = "quokka"}, 1},    {{.Body = "pay the"}, 1},       {{.Body = "STRASSE"}, 0},
        {{.Subject = "*invoice*"}, 4}, {{.Subject = "invoice"}, 0}, {{.Subject = "*münchen*"}, 2},
        {{.Subject = "ab"}, 2},     {{.Subject = "*"}, 33},         {{.From = "ANN"}, 2},
        {{.To = "boss@"}, 2},       {{.CC = "bürger"}, 2},          {{.To = "*example*", .Body = "invoice"}, 2},
        {{.Subject = "*ü*", .Body = "ü", .FolderId = Outbox}, 2},   {{.Body = "invoice", .FolderId = Inbox}, 5},
    };
    for (const auto& c : cases) {
        const TSearchStatement onRows = BuildSearchStatement(c.criteria);
        const TSearchStatement onCopies = BuildSearchStatement(c.criteria, env.db());
        ASSERT_NE(onRows.sql, onCopies.sql);
        const QList<int> plain = FoundIds(onRows);
        const QString what = c.criteria.Subject + "|" + c.criteria.From + "|" + c.criteria.To + "|" + c.criteria.CC + "|" +
                             c.criteria.Body;
        EXPECT_EQ(FoundIds(onCopies), plain) << what.toStdString();
        EXPECT_EQ(int(plain.size()), c.found) << what.toStdString();
    }
}

// The words of a turned block answer a piece without spaces or signs by themselves: they must find
// exactly what the texts hold, also after a message changed or went away, after its block was
// turned again, and for a block that lost its words.
TEST_F(SearchTest, WordsOfTurnedBlocksFindExactlyWhatTheTextsHold) {
    const QString bodies[] = {
        "(Invoice), due: 2024-05-01!",
        "e-mail ann@x.org; Übersicht",
        "MÜNCHEN\tmünchen\r\nMünchener",
        QStringLiteral("before") + QChar(u'\0') + QStringLiteral("after"),
        "ab ABC xab",
        "last word invoice",
        "",
        "ǅemal ĳssel 😀b",
    };
    for (const QString& body : bodies)
        Add({.subject = "first", .body = body});
    // The same again across the end of the block: two in the block that is turned, the rest open.
    env.exec("update sqlite_sequence set seq = ? where name = 'Mail'", {MailTextIndex::BlockMessages - 3});
    for (const QString& body : bodies)
        Add({.subject = "second", .body = body});
    Turn();
    ASSERT_EQ(env.scalar("select count(*) from MailTextWords where Block = 0").toInt(), 1);
    EXPECT_FALSE(MailTextIndex::Candidates(env.db(), {"%INVOICE%"}).sure.empty());

    const QStringList pieces = {"invoice", "NVOI",      "2024",   "05",     "ann",       "x",       "übersicht",
                                "münchen", "MÜNCHENER", "after",  "before", "ab",        "b",       "ǆemal",
                                "ĳ",       "😀b",        "e-mail", "ann@x.org", "due: 2024", "quokka", "nothing"};
    const auto check = [&](const char* when) {
        for (const QString& piece : pieces) {
            const TSearchCriteria criteria{.Body = piece};
            EXPECT_EQ(FoundIds(BuildSearchStatement(criteria, env.db())), FoundIds(BuildSearchStatement(criteria)))
                << when << ": " << piece.toStdString();
        }
    };
    EXPECT_EQ(FoundIds(BuildSearchStatement({.Body = "invoice"}, env.db())).size(), 4);
    CheckThroughTheTurns("MailTextWords", "MailTextWordIds",
                         {"update Mail set FilterMsg = 'quokka invoice' where ID = 2",
                          "update Mail set FilterMsg = 'nothing left' where ID = 6", "delete from Mail where ID = 1"},
                         check);
    EXPECT_EQ(FoundIds(BuildSearchStatement({.Body = "quokka"}, env.db())), QList<int>({2}));

    // A damaged row of messages (its first word names an offset far outside the block) costs the
    // search no crash and names no message outside the block.
    env.exec("update MailTextWordIds set Ids = x'010000000000000002000000ffff'");
    for (const QString& piece : pieces)
        for (const int id : FoundIds(BuildSearchStatement({.Body = piece}, env.db())))
            EXPECT_LT(id, MailTextIndex::BlockMessages + 20) << piece.toStdString();
}

// The words of the subjects of turned blocks only narrow the subjects a search tests: whatever the
// case, the letters beyond ASCII, the length of the words or the wildcards typed (a "%" or "_" is
// one to the rule's LIKE as well), it finds exactly what the condition finds on the rows, also
// after a subject changed or a message went, after the block was turned again, and for a block
// that lost its words.
TEST_F(SearchTest, SubjectWordsNeverMissAMatch) {
    const QString subjects[] = {
        "Invoice 2024-05 (final)", "re: Meeting", "RE:meeting", "Grüße aus MÜNCHEN", "straße", "ǅemal ĳssel",
        "a😀b😀c", "50% off", "a_b c", "O'Neil's report", "e-mail ann@x.org", "x", "", "zephyrine",
        "Zephyrine's day", "ıstanbul", QStringLiteral("before") + QChar(u'\0') + QStringLiteral("after"),
        "µ-Meter", "INVOICES", "in-voice", "ab ABC xab",
    };
    const auto addAll = [&] {
        for (const QString& subject : subjects)
            Add({.subject = subject, .body = subject.size() % 2 ? "a text" : "no words"});
    };
    addAll();
    env.exec("insert into Mail (ID_Folder) values (2)");  // no subject at all
    // The same again across the end of the block: three in the block that is turned, the rest open.
    env.exec("update sqlite_sequence set seq = ? where name = 'Mail'", {MailTextIndex::BlockMessages - 4});
    addAll();
    Turn();
    ASSERT_EQ(env.scalar("select count(*) from MailSubjectWords where Block = 0").toInt(), 1);

    const QStringList criteria = {
        "*invoice*", "invoice", "invoice*", "*voi*", "*in_oice*", "*in*ice*", "*50%*", "50%", "*a_b*", "*ü*",
        "*münchen*", "grüße*", "*straße*", "*STRASSE*", "*ǆemal*", "*ĳ*", "*😀b*", "*re:*", "*re: m*", "*meeting*",
        "re*", "*e-mail*", "*ann@*", "*x*", "x", "*", "*zephyrine*", "zephyrine", "ZEPHYRINE*", "*'s*", "*after*",
        "*before*", "*istanbul*", "*µ-meter*", "invoice;*report*", "*e*", "*ab*", "*IN*", "a", "*quokka*", "*2024-05*",
        "*%*", "*_*", "* *",
    };
    const auto check = [&](const char* when) {
        for (const QString& subject : criteria) {
            const TSearchCriteria c{.Subject = subject};
            EXPECT_EQ(FoundIds(BuildSearchStatement(c, env.db())), FoundIds(BuildSearchStatement(c))) << when << ": " << subject.toStdString();
        }
    };
    // The words are what the search goes by: a rare word lists its messages instead of reading every subject.
    EXPECT_TRUE(BuildSearchStatement({.Subject = "*zephyrine*"}, env.db()).sql.contains("json_each"));
    EXPECT_EQ(FoundIds(BuildSearchStatement({.Subject = "*zephyrine*"}, env.db())).size(), 4);
    CheckThroughTheTurns("MailSubjectWords", "MailSubjectWordIds",
                         {"update Mail set Subject = 'quokka invoice' where ID = 2",
                          "update Mail set Subject = 'nothing left' where ID = 14",
                          "update Mail set Subject = NULL where ID = 1", "delete from Mail where ID = 15"},
                         check);
    EXPECT_EQ(FoundIds(BuildSearchStatement({.Subject = "*quokka*"}, env.db())), QList<int>({2}));
    // With a body condition too, both narrow.
    for (const QString& subject : criteria) {
        const TSearchCriteria c{.Subject = subject, .Body = "text"};
        EXPECT_EQ(FoundIds(BuildSearchStatement(c, env.db())), FoundIds(BuildSearchStatement(c))) << subject.toStdString();
    }
}

// A search that finds thousands of messages names them to the list as bits over their IDs: every
// one is listed, and none between them that was not found.
TEST_F(SearchTest, ThousandsOfFoundMessagesAreListedEveryOne) {
    {
        MailStore::Transaction t(env.db());
        for (int i = 0; i < 5000; ++i)
            Add({.subject = QString::number(i), .body = i % 7 == 3 ? QStringLiteral("no such word") : "a meeting " + QString::number(i)});
        MailTextIndex::SealFullBlocks(env.db());
        t.commit();
    }
    ASSERT_EQ(env.scalar("select count(*) from MailTextWords").toInt(), 1);
    const TSearchCriteria criteria{.Body = "meeting"};
    const TSearchStatement onCopies = BuildSearchStatement(criteria, env.db());
    EXPECT_TRUE(onCopies.sql.contains("id_listed"));
    const QList<int> copies = FoundIds(onCopies);
    EXPECT_EQ(copies.size(), 5000 - 714);
    EXPECT_EQ(copies, FoundIds(BuildSearchStatement(criteria)));
}

TEST_F(SearchTest, FolderScope) {
    Add({.subject = "in"});
    Add({.subject = "out", .folder = Outbox});
    Open();
    EXPECT_FALSE(f->DBTreeView->isEnabled());
    f->RadioButtonOneFolder->setChecked(true);
    EXPECT_TRUE(f->DBTreeView->isEnabled());
    EXPECT_EQ(Search(""), QStringList({"in", "out"}));  // no folder chosen: every folder
    f->DBTreeView->FindNodeById(Outbox)->setSelected(true);
    EXPECT_EQ(Search(""), QStringList({"out"}));
    f->RadioButtonAllFolders->setChecked(true);
    EXPECT_FALSE(f->DBTreeView->isEnabled());
    EXPECT_EQ(Search(""), QStringList({"in", "out"}));
}

TEST_F(SearchTest, MarkingWritesOnlyChangesAndNotifies) {
    const int a = Add({.subject = "a", .read = false});
    Add({.subject = "b", .read = false});
    Add({.subject = "c", .read = false});
    Open();
    Search("");
    Select({"a", "b", "c"});
    f->MarkAsReadAction->trigger();
    for (const char* s : {"a", "b", "c"})
        EXPECT_TRUE(f->MailListView->Node(Row(s)).Read) << s;
    EXPECT_EQ(env.scalar("select count(*) from Mail where ReadDate is NULL").toInt(), 0);
    ASSERT_TRUE(QFile::exists(NotifyFile()));

    QFile::remove(NotifyFile());
    f->MarkAsReadAction->trigger();  // nothing to write: no notification
    EXPECT_FALSE(QFile::exists(NotifyFile()));

    Select({"a"});
    f->MarkAsUnreadAction->trigger();
    EXPECT_TRUE(Column(a, "ReadDate").isNull());
    EXPECT_FALSE(f->MailListView->Node(Row("a")).Read);
    EXPECT_TRUE(QFile::exists(NotifyFile()));
    QFile::remove(NotifyFile());
    f->MarkAsUnreadAction->trigger();  // unread always notifies
    EXPECT_TRUE(QFile::exists(NotifyFile()));

    f->MarkAsReadAction->trigger();  // without a new search
    EXPECT_FALSE(Column(a, "ReadDate").isNull());
    EXPECT_TRUE(f->MailListView->Node(Row("a")).Read);

    // A mail deleted meanwhile by another program is not written and not shown as read.
    Select({"b"});
    f->MarkAsUnreadAction->trigger();
    env.exec("delete from Mail where Subject='b'");
    QFile::remove(NotifyFile());
    f->MarkAsReadAction->trigger();
    EXPECT_FALSE(f->MailListView->Node(Row("b")).Read);
    EXPECT_FALSE(QFile::exists(NotifyFile()));
}

TEST_F(SearchTest, DeleteTakesTheCurrentMailOnlyAndSearchesAgain) {
    const int a = Add({.subject = "a1"});
    const int b = Add({.subject = "a2"});
    const int gone = Add({.subject = "a3", .folder = Deleted});
    Open();
    Search("a*");
    Select({"a1", "a2"});  // a2 is current
    boxes.answer(MsgResult::No);
    f->DeleteAction->trigger();
    EXPECT_EQ(boxes.lastText(), "Do you want to delete selected mail?");
    EXPECT_EQ(boxes.shown().back().buttons, MsgButtons::NoOk);
    EXPECT_EQ(Column(b, "ID_Folder").toInt(), Inbox);

    boxes.answer(MsgResult::Ok);
    f->EditSubject->setText("a2;a3");  // the changed criteria apply to the refreshed list
    f->DeleteAction->trigger();
    EXPECT_EQ(Column(b, "ID_Folder").toInt(), Deleted);
    EXPECT_EQ(Column(a, "ID_Folder").toInt(), Inbox);
    EXPECT_EQ(Found(), QStringList({"a2", "a3"}));
    EXPECT_EQ(f->MailListView->Node(Row("a2")).FolderName, "Deleted");
    EXPECT_FALSE(form->CurrentMail().has_value());
    EXPECT_TRUE(QFile::exists(NotifyFile()));

    // In the deleted-items folder the row goes for good.
    Select({"a3"});
    f->DeleteAction->trigger();
    EXPECT_FALSE(Column(gone, "ID").isValid());
    EXPECT_EQ(Found(), QStringList({"a2"}));
}

TEST_F(SearchTest, MoveTakesTheWholeSelection) {
    Add({.subject = "m1"});
    Add({.subject = "m2"});
    Add({.subject = "m3"});
    Open();
    Search("m*");
    Select({"m1", "m3"});
    AnswerNextModal<TSelectFolder>(false);
    f->MoveToFolderAction->trigger();
    EXPECT_EQ(env.scalar("select count(*) from Mail where ID_Folder=?", {Inbox}).toInt(), 3);

    AnswerNextModal<TSelectFolder>(true, [](TSelectFolder* d) {
        d->DBTreeView1()->setCurrentItem(d->DBTreeView1()->FindNodeById(Outbox));
    });
    f->MoveToFolderAction->trigger();
    EXPECT_EQ(env.scalar("select group_concat(Subject) from (select Subject from Mail where ID_Folder=? order by Subject)",
                         {Outbox}).toString(),
              "m1,m3");
    EXPECT_EQ(f->MailListView->Node(Row("m1")).FolderName, "OutBox");
    EXPECT_TRUE(QFile::exists(NotifyFile()));
}

TEST_F(SearchTest, OpeningStartsTheEditorOnTheMail) {
    const int id = Add({.subject = "x"});
    TRegIniFile(QStringLiteral("\\Software\\Morvane")).WriteString("Nuvix", "Editor", env.dir() + "/no-editor");
    Open();
    form->show();
    Search("");
    f->MailListView->setFocus();
    Select({"x"});
    QTest::keyClick(f->MailListView, Qt::Key_Return);
    EXPECT_EQ(boxes.lastText(), "Mail editor is missing");

    // A stand-in editor that writes down its arguments.
    const QString args = env.dir() + "/args.txt";
    const QString editor = env.dir() + "/editor.sh";
    QFile script(editor);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(QStringLiteral("#!/bin/sh\necho \"$@\" > '%1.tmp' && mv '%1.tmp' '%1'\n").arg(args).toUtf8());
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    TRegIniFile(QStringLiteral("\\Software\\Morvane")).WriteString("Nuvix", "Editor", editor);
    emit f->MailListView->doubleClicked(f->MailListView->Model()->index(0, 3));
    (void)QTest::qWaitFor([&] { return QFile::exists(args); }, 20000);
    QFile written(args);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll().trimmed(), QStringLiteral("/pr=%1").arg(id).toUtf8());
}

TEST_F(SearchTest, EnterSearchesUntilTheListIsClickedAndEscDoesNotClose) {
    Add({.subject = "one"});
    Add({.subject = "two"});
    TRegIniFile(QStringLiteral("\\Software\\Morvane")).WriteString("Nuvix", "Editor", env.dir() + "/no-editor");
    Open();
    form->show();
    f->EditSubject->setText("one");
    QTest::keyClick(f->EditSubject, Qt::Key_Return);
    EXPECT_EQ(Found(), QStringList({"one"}));

    QTest::mouseClick(f->MailListView->viewport(), Qt::LeftButton, {},
                      f->MailListView->visualRect(f->MailListView->Model()->index(0, 3)).center());
    EXPECT_EQ(form->CurrentMail(), env.scalar("select ID from Mail where Subject='one'").toInt());
    f->EditSubject->setText("two");
    QTest::keyClick(f->EditSubject, Qt::Key_Return);
    EXPECT_EQ(Found(), QStringList({"one"}));  // Search is no longer the default button
    QTest::keyClick(f->MailListView, Qt::Key_Enter);
    EXPECT_EQ(boxes.lastText(), "Mail editor is missing");  // Enter in the list opens the mail
    f->ButtonSearch->click();
    EXPECT_EQ(Found(), QStringList({"two"}));
    QTest::keyClick(f->EditSubject, Qt::Key_Escape);
    EXPECT_TRUE(form->isVisible());
}

TEST_F(SearchTest, CaptionsFromALanguageFile) {
    QFile file(env.dir() + "/de.ini");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Trovik]\nButtonSearch=Suchen\nGroupBoxResult=Ergebnis\n[MailListView]\nMailListView6=Ordner\n"
               "MailListView5=Empfangen;Erstellt;Gesendet;Gel\xc3\xb6scht\n");
    file.close();
    TRegIniFile lang(QStringLiteral("\\Software\\Morvane\\Nuvix"));
    lang.WriteString("Lang", "path", env.dir());
    lang.WriteString("Lang", "langcode", "de.ini");
    Open();
    EXPECT_EQ(f->ButtonSearch->text(), "Suchen");
    EXPECT_EQ(f->GroupBoxResult->title(), "Ergebnis");
    EXPECT_EQ(f->RadioButtonAllFolders->text(), "Look in all folders");
    const QAbstractItemModel* m = f->MailListView->model();
    EXPECT_EQ(m->headerData(6, Qt::Horizontal).toString(), "Ordner");
    EXPECT_EQ(m->headerData(5, Qt::Horizontal).toString(), "Empfangen");  // the inbox's caption
}

}  // namespace
