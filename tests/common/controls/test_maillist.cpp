// The mail list on a real store: cells by tag, dates by folder type, sorting, column order,
// reloading.
#include "MailFixture.h"
#include "MailListDelegate.h"
#include "cMailListView.h"
#include "core/NuvixError.h"
#include "uGeneralUtils.h"
#include "uRegUtils.h"

#include <QHeaderView>
#include <QScrollBar>
#include <gtest/gtest.h>

#include <functional>
#include <tuple>

namespace {

constexpr int kInbox = 2, kOutbox = 3, kDeleted = 5, kSent = 6;

QStringList Column(const TMailListView& list, int column) {
    QStringList texts;
    for (int row = 0; row < list.Model()->rowCount(); ++row)
        texts << list.GetCellText(row, column);
    return texts;
}

}  // namespace

TEST(MailListView, CellTextsAndImagesByTag) {
    TempRoot env;
    AddMail(env, {.from = "High", .subject = "s1", .receiveDate = Day(2024, 1, 2), .attachments = 2, .priority = 1,
                  .read = false, .color = 0x0000FF, .html = true});
    AddMail(env, {.from = "Normal", .subject = "s2", .attachments = 0, .priority = 3});
    AddMail(env, {.from = "Low", .subject = "s3", .attachments = QVariant(), .priority = 5, .color = 0x1000000});
    TMailListView list;
    list.AddFolderColumn();
    list.OpenFolder(kInbox);
    ASSERT_EQ(list.Model()->rowCount(), 3);
    EXPECT_EQ(Column(list, 2), QStringList({"High", "Normal", "Low"}));
    EXPECT_EQ(Column(list, 3), QStringList({"s1", "s2", "s3"}));
    struct Case {
        int row, column, image;
    } cases[] = {{0, 0, imgHighPriority}, {1, 0, -1}, {2, 0, imgLowPriority}, {0, 1, imgAttachment},
                 {1, 1, -1},             {2, 1, -1}, {0, 2, -1},               {0, 5, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(list.GetImageIndex(c.row, c.column), c.image) << c.row << "," << c.column;
    EXPECT_EQ(list.GetCellText(0, 5), QString());  // the colour column shows no text
    EXPECT_FALSE(list.Node(0).Read);
    EXPECT_TRUE(list.Node(1).Read);
    EXPECT_TRUE(list.Node(0).HasHtml);
    EXPECT_EQ(list.Node(0).Color, 0x0000FFu);
    EXPECT_EQ(list.Node(2).Color, 0u);  // out of range: no colour
    EXPECT_EQ(list.GetCellText(1, 4), QString());  // no received date
    // The header shows its images by index: priority 2, attachment 1.
    EXPECT_EQ(list.Model()->headerData(0, Qt::Horizontal, TMailListModel::ImageIndexRole).toInt(), imgHighPriority);
    EXPECT_EQ(list.Model()->headerData(1, Qt::Horizontal, TMailListModel::ImageIndexRole).toInt(), imgAttachment);
}

TEST(MailListView, DateColumnFollowsFolderType) {
    TempRoot env;
    for (int folder : {kInbox, kOutbox, kDeleted, kSent})
        AddMail(env, {.folder = folder, .from = "x", .receiveDate = Day(2024, 1, 1), .createDate = Day(2024, 2, 2),
                      .deleteDate = Day(2024, 3, 3)});
    struct Case {
        int folder;
        quint8 type;
        QVariant shown;
        const char* caption;
    } cases[] = {{kInbox, 1, Day(2024, 1, 1), "Received"}, {kOutbox, 2, Day(2024, 2, 2), "Created"},
                 {kDeleted, 4, Day(2024, 3, 3), "Deleted"}, {kSent, 5, Day(2024, 2, 2), "Sent"},
                 {kInbox, 9, Day(2024, 1, 1), "Date"},      {kInbox, 12, Day(2024, 1, 1), ""}};
    TMailListView list;
    for (const Case& c : cases) {
        list.SetFolderType(c.type);
        list.OpenFolder(c.folder);
        EXPECT_EQ(list.Model()->Column(4).Text, QString::fromUtf8(c.caption)) << int(c.type);
        EXPECT_EQ(list.GetCellText(0, 4), DateToText(c.shown.toDouble())) << int(c.type);
    }
    list.SetColumnCaption("Received;Created;Sent;Deleted", 4);
    list.SetFolderType(9);
    EXPECT_EQ(list.Model()->Column(4).Text, QString());
}

TEST(MailListView, HeaderClicksSortStablyAndStoreTheSort) {
    TempRoot env;
    // Ties on From: the order the previous sort left must survive.
    AddMail(env, {.from = "bob", .subject = "c", .receiveDate = Day(2024, 1, 3)});
    AddMail(env, {.from = "Bob", .subject = "a", .receiveDate = QVariant()});
    AddMail(env, {.from = "bob", .subject = "a", .receiveDate = Day(2024, 1, 1)});
    AddMail(env, {.from = "bob", .subject = "b", .receiveDate = Day(2024, 1, 2)});
    TMailListView list;
    list.OpenFolder(kInbox);
    const int from = 2, subject = 3, date = 4;

    // A fresh list sorts descending first (the direction toggles from ascending).
    list.HeaderClick(subject);
    EXPECT_TRUE(list.SortDescending());
    EXPECT_EQ(Column(list, subject), QStringList({"c", "b", "a", "a"}));
    EXPECT_EQ(list.Model()->Column(subject).ImageIndex, imgSortDescending);
    list.HeaderClick(from);  // ascending: "Bob" before "bob", ties keep the subject order
    EXPECT_FALSE(list.SortDescending());
    EXPECT_EQ(Column(list, from), QStringList({"Bob", "bob", "bob", "bob"}));
    EXPECT_EQ(Column(list, subject), QStringList({"a", "c", "b", "a"}));
    EXPECT_EQ(list.Model()->Column(from).ImageIndex, imgSortAscending);
    EXPECT_EQ(list.Model()->Column(subject).ImageIndex, -1);
    EXPECT_EQ(list.Model()->Column(0).ImageIndex, imgHighPriority);
    int column = -1;
    quint8 direction = 9;
    LoadSortSettings(kInbox, column, direction);
    EXPECT_EQ(column, from);
    EXPECT_EQ(direction, 0);

    list.HeaderClick(from);  // descending: the ties are not turned around
    EXPECT_EQ(Column(list, from), QStringList({"bob", "bob", "bob", "Bob"}));
    EXPECT_EQ(Column(list, subject), QStringList({"c", "b", "a", "a"}));
    EXPECT_EQ(list.Model()->Column(from).ImageIndex, imgSortDescending);
    LoadSortSettings(kInbox, column, direction);
    EXPECT_EQ(direction, 1);

    list.HeaderClick(date);  // ascending: no date first, then the oldest
    EXPECT_EQ(list.Node(0).ReceiveDate, NoDate);
    EXPECT_EQ(Column(list, subject), QStringList({"a", "a", "b", "c"}));
    list.HeaderClick(date);  // descending: newest first, no date last
    EXPECT_EQ(Column(list, subject), QStringList({"c", "b", "a", "a"}));
    EXPECT_EQ(list.Node(3).ReceiveDate, NoDate);
    list.HeaderClick(99);  // outside the columns: ignored
    EXPECT_TRUE(list.SortDescending());

    // A new list on the same folder sorts as stored: by date, descending.
    TMailListView again;
    again.OpenFolder(kInbox);
    EXPECT_TRUE(again.SortDescending());
    EXPECT_EQ(again.Model()->Column(date).ImageIndex, imgSortDescending);
    EXPECT_EQ(Column(again, subject), QStringList({"c", "b", "a", "a"}));
}

TEST(MailListView, SortKeepsSelectionOnItsMessages) {
    TempRoot env;
    for (const char* f : {"c", "a", "d", "b"})
        AddMail(env, {.from = f});
    TMailListView list;
    list.OpenFolder(kInbox);
    list.selectionModel()->select(list.Model()->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    list.setCurrentIndex(list.Model()->index(0, 2));
    list.HeaderClick(2);  // descending: d c b a
    EXPECT_EQ(list.SelectedRows(), QList<int>({1}));
    EXPECT_EQ(list.Node(list.currentIndex().row()).From, "c");
}

// The ID index must follow every change of the rows: a stale entry would point a command at
// another message.
TEST(MailListView, RowOfFindsEachMessageAfterSortsAndReloads) {
    TempRoot env;
    QList<qint64> ids;
    const std::pair<const char*, const char*> mails[] = {{"c", "v"}, {"a", "x"}, {"d", "w"}, {"b", "z"}, {"e", "y"}};
    for (const auto& [from, subject] : mails)
        ids << AddMail(env, {.from = from, .subject = subject});
    TMailListView list;
    list.OpenFolder(kInbox);
    const auto expectIndexed = [&](const char* step) {
        for (int row = 0; row < list.Model()->rowCount(); ++row)
            EXPECT_EQ(list.Model()->RowOf(list.Node(row).ID), row) << step;
        EXPECT_EQ(list.Model()->RowOf(qint32(ids.last() + 1000)), -1) << step;
    };
    expectIndexed("opened");
    const struct {
        const char* step;
        std::function<void()> change;
    } steps[] = {
        {"from ascending", [&] { list.HeaderClick(2); }},
        {"from descending", [&] { list.HeaderClick(2); }},
        {"subject", [&] { list.HeaderClick(3); }},
        {"one removed, reloaded", [&] { env.exec("delete from Mail where ID=?", {ids[2]}), list.RefreshFolder(); }},
        {"one added, reloaded", [&] { ids << AddMail(env, {.from = "aa"}), list.RefreshFolder(); }},
        {"sorted by date", [&] { list.HeaderClick(4); }},
    };
    for (const auto& s : steps) {
        s.change();
        expectIndexed(s.step);
    }
    EXPECT_EQ(list.Model()->RowOf(qint32(ids[2])), -1);  // removed
    EXPECT_EQ(list.Node(list.Model()->RowOf(qint32(ids.last()))).From, "aa");

    // Rows listed in another order than their IDs', before and after a sort.
    const QString columns = "ID, \"From\", Subject, ReceiveDate, CreateDate, DeleteDate, HasHtml, Attachements, ReadDate, ReturnReceipt";
    list.LoadFromSql(QStringLiteral("select %1 from Mail order by \"From\" desc").arg(columns));
    expectIndexed("listed by sender");
    list.HeaderClick(3);
    expectIndexed("listed by sender, sorted by subject");

    // A select may list a message twice: the first row is the one found.
    for (const char* order : {"ID", "ID desc"}) {
        list.LoadFromSql(QStringLiteral("select %1 from Mail union all select %1 from Mail order by %2")
                             .arg(columns, QLatin1String(order)));
        ASSERT_EQ(list.Model()->rowCount(), 2 * (ids.size() - 1));
        EXPECT_EQ(list.Model()->RowOf(list.Node(1).ID), 0) << order;
        EXPECT_EQ(list.Model()->RowOf(list.Node(3).ID), 2) << order;
    }
}

// A list that reads only the IDs at once must show, row for row, what reading every row at once
// shows, whichever row is shown first and after a sort; a message gone before its row is shown
// leaves the row with its ID, and a statement that fails loses no row.
TEST(MailListView, RowsReadAsTheyAreShownEqualRowsReadAtOnce) {
    TempRoot env;
    QList<qint64> ids;
    for (int i = 0; i < 300; ++i)
        ids << AddMail(env, {.folder = i % 7 ? kInbox : kSent, .from = QStringLiteral("from %1").arg((i * 37) % 101),
                             .subject = QStringLiteral("subject %1").arg(i), .receiveDate = Day(2024, 1 + i % 12, 1 + i % 28),
                             .priority = 1 + i % 5, .read = i % 3 == 0, .color = i % 2 ? QVariant(i) : QVariant()});
    const QString columns = QStringLiteral(
        "ma.ID, ma.\"From\", ma.Subject, ma.ReceiveDate, ma.CreateDate, ma.DeleteDate, ma.HasHtml, ma.Attachements, "
        "ma.ReadDate, ma.ReturnReceipt, ma.Priority, ma.ID_Folder, ma.Color, fo.NAME FolderName "
        "from Mail ma, Folder fo where ma.ID_Folder=fo.ID");
    const QString sql = QStringLiteral("select %1 and ma.Subject like ? order by ma.ID desc").arg(columns);
    const QString rowsSql = QStringLiteral("select %1 and ma.ID in (select value from json_each(?))").arg(columns);
    const QVariantList values{QStringLiteral("subject%")};

    TMailListView all, shown;
    all.AddFolderColumn();
    shown.AddFolderColumn();
    all.LoadFromSql(sql, values);
    const auto same = [&](int row, const char* step) {
        const TMailNodeData &a = all.Node(row), &b = shown.Node(row);
        EXPECT_EQ(std::tie(a.ID, a.From, a.Subject, a.ReceiveDate, a.FolderName, a.IdFolder, a.Priority, a.Read, a.Color),
                  std::tie(b.ID, b.From, b.Subject, b.ReceiveDate, b.FolderName, b.IdFolder, b.Priority, b.Read, b.Color))
            << step << " row " << row;
    };
    const auto sameEverywhere = [&](const char* step) {
        ASSERT_EQ(shown.Model()->rowCount(), all.Model()->rowCount()) << step;
        for (int row = 0; row < all.Model()->rowCount(); ++row) {
            same(row, step);
            EXPECT_EQ(shown.GetCellText(row, 2), all.GetCellText(row, 2)) << step << " row " << row;
        }
    };

    // The last rows first, then the rest from the top.
    shown.LoadFromSql(sql, values, rowsSql);
    ASSERT_EQ(shown.Model()->rowCount(), 300);
    for (int row = 299; row >= 250; --row)
        same(row, "last rows first");
    sameEverywhere("read in order");
    shown.LoadFromSql(sql, values, rowsSql);
    all.HeaderClick(2);
    shown.HeaderClick(2);  // a sort reads every row first
    sameEverywhere("sorted by sender");

    // A message deleted before its row is shown: its row keeps the ID and shows nothing.
    shown.LoadFromSql(sql, values, rowsSql);
    EXPECT_EQ(shown.Node(0).Subject, "subject 299");
    env.exec("delete from Mail where ID=?", {ids[0]});
    EXPECT_EQ(shown.Node(299).ID, ids[0]);
    EXPECT_EQ(shown.Node(299).Subject, QString());
    EXPECT_EQ(shown.Node(298).Subject, "subject 1");
    EXPECT_EQ(shown.Node(0).Subject, "subject 299");  // read before the delete

    // A statement that lists a message twice fills both rows.
    const QString twice = QStringLiteral("select %1 and ma.ID=?1 union all select %1 and ma.ID=?1").arg(columns);
    shown.LoadFromSql(twice, {ids[5]}, rowsSql);
    ASSERT_EQ(shown.Model()->rowCount(), 2);
    EXPECT_EQ(shown.Node(1).Subject, "subject 5");
    EXPECT_EQ(shown.Node(0).Subject, "subject 5");

    // Rows that cannot be read keep their IDs; nothing is thrown into the painting.
    shown.LoadFromSql(sql, values, QStringLiteral("select %1 and ma.ID in (select value from no_such_table)").arg(columns));
    ASSERT_EQ(shown.Model()->rowCount(), 299);
    EXPECT_EQ(shown.Node(0).ID, ids[299]);
    EXPECT_EQ(shown.GetCellText(0, 3), QString());
    // Sorted by their empty texts (in a list that never held a text), they keep their order.
    TMailListView unread;
    unread.LoadFromSql(sql, values, QStringLiteral("select %1 and ma.ID in (select value from no_such_table)").arg(columns));
    unread.HeaderClick(2);
    unread.HeaderClick(3);
    EXPECT_EQ(unread.Node(0).ID, ids[299]);
    EXPECT_EQ(unread.Node(298).ID, ids[1]);
}

TEST(MailListView, ColumnOrderIsRestoredExactly) {
    TempRoot env;
    // The last three come out wrong when columns are moved one by one in column order.
    const char* orders[] = {"0;1;2;3;4;5;", "5;3;0;4;1;2;", "3;5;4;0;2;1;", "0;2;4;5;3;1;", "5;4;2;3;1;0;"};
    for (const char* order : orders) {
        TMailListView list;
        int moves = 0;
        QObject::connect(list.header(), &QHeaderView::sectionMoved, [&] { ++moves; });
        SaveColumnsOrder(QString::fromUtf8(order));
        list.OpenFolder(kInbox);
        EXPECT_EQ(list.ColumnsOrderText(), QString::fromUtf8(order));
        EXPECT_EQ(moves, 0);  // no half-restored order reaches the owner
    }
    // Six positions on a list of seven columns: ignored; a non-number leaves only its column.
    TMailListView seven;
    seven.AddFolderColumn();
    SaveColumnsOrder("5;3;0;4;1;2;");
    seven.OpenFolder(kInbox);
    EXPECT_EQ(seven.ColumnsOrderText(), "0;1;2;3;4;5;6;");
    TMailListView six;
    six.ApplyColumnsOrder(";1;0;x;3;4;5;");
    EXPECT_EQ(six.ColumnsOrderText(), "1;0;2;3;4;5;");
}

TEST(MailListView, ReloadKeepsSelectionAndScroll) {
    TempRoot env;
    QList<qint64> ids;
    for (int i = 0; i < 200; ++i)
        ids << AddMail(env, {.from = QStringLiteral("sender %1").arg(i, 3, 10, QChar(u'0'))});
    AddMail(env, {.folder = kSent, .from = "elsewhere"});
    TMailListView list;
    list.resize(400, 200);
    list.show();
    list.OpenFolder(kInbox);
    auto* sm = list.selectionModel();
    sm->select(list.Model()->index(150, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    sm->select(list.Model()->index(152, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    list.verticalScrollBar()->setValue(120);
    ASSERT_EQ(list.verticalScrollBar()->value(), 120);

    // One message is removed meanwhile; the others keep their selection.
    env.exec("delete from Mail where ID = ?", {ids[10]});
    QList<bool> loadingSeen;
    QObject::connect(list.Model(), &QAbstractItemModel::modelReset, [&] { loadingSeen << list.Loading(); });
    QObject::connect(sm, &QItemSelectionModel::selectionChanged, [&] { loadingSeen << list.Loading(); });
    list.RefreshFolder();
    EXPECT_FALSE(list.Loading());
    EXPECT_FALSE(loadingSeen.isEmpty());
    EXPECT_FALSE(loadingSeen.contains(false));
    EXPECT_EQ(list.Model()->rowCount(), 199);
    QList<qint32> selected = list.SelectedIds();
    std::sort(selected.begin(), selected.end());
    EXPECT_EQ(selected, QList<qint32>({qint32(ids[150]), qint32(ids[152])}));
    EXPECT_EQ(list.verticalScrollBar()->value(), 120);

    list.OpenFolder(kSent);  // another folder: no selection kept
    EXPECT_TRUE(list.SelectedIds().isEmpty());
    list.OpenFolder(kInbox);
    EXPECT_TRUE(list.SelectedIds().isEmpty());
}

TEST(MailListView, EmptyFolderAndCallerStatements) {
    TempRoot env;
    TMailListView list;
    list.OpenFolder(kOutbox);
    EXPECT_EQ(list.Model()->rowCount(), 0);
    list.RefreshFolder();
    EXPECT_EQ(list.Model()->rowCount(), 0);

    AddMail(env, {.from = "x", .subject = "found"});
    list.AddFolderColumn();
    list.LoadFromSql("select m.ID, m.\"From\", m.Subject, m.ReceiveDate, m.CreateDate, m.DeleteDate, m.HasHtml, "
                     "m.Attachements, m.ReadDate, m.ReturnReceipt, f.NAME as FolderName from Mail m "
                     "join Folder f on f.ID = m.ID_Folder where m.Subject = ?",
                     {"found"});
    ASSERT_EQ(list.Model()->rowCount(), 1);
    EXPECT_EQ(list.GetCellText(0, 6), "InBox");
    EXPECT_EQ(list.Node(0).Priority, 0);  // absent column: left at 0
    EXPECT_THROW(list.LoadFromSql("select ID from Mail"), StoreError);
    EXPECT_EQ(list.Model()->rowCount(), 0);
    EXPECT_THROW(list.LoadFromSql("select nonsense"), StoreError);
}

namespace {
// Opens the delegate's style step to the test.
struct DelegateProbe : TMailListDelegate {
    using TMailListDelegate::initStyleOption;
};
}  // namespace

TEST(MailListView, MessageStylePaintsColourAndUnreadBold) {
    TempRoot env;
    AddMail(env, {.from = "unread red", .read = false, .color = 0x0000FF});  // 0x00BBGGRR: red
    AddMail(env, {.from = "read plain", .read = true});
    TMailListView list;
    list.OpenFolder(kInbox);
    DelegateProbe probe;
    probe.SetMessageStyle(true);
    QStyleOptionViewItem option;
    option.palette.setColor(QPalette::Text, Qt::black);
    probe.initStyleOption(&option, list.Model()->index(0, 2));
    EXPECT_EQ(option.palette.color(QPalette::Text), QColor(255, 0, 0));
    EXPECT_TRUE(option.font.bold());

    QStyleOptionViewItem selected;
    selected.palette.setColor(QPalette::Text, Qt::black);
    selected.state |= QStyle::State_Selected;
    probe.initStyleOption(&selected, list.Model()->index(0, 2));
    EXPECT_EQ(selected.palette.color(QPalette::Text), QColor(Qt::black));

    QStyleOptionViewItem read;
    probe.initStyleOption(&read, list.Model()->index(1, 2));
    EXPECT_FALSE(read.font.bold());
}

// The column widths were chosen for a smaller screen font than this desktop's: an unread
// message's date, in bold, must still fit its column whole, in the standard columns (150) and in
// a narrower one of a form's own design (the search's 100).
TEST(MailListView, AnUnreadMessagesDateFitsItsColumnWhole) {
    TempRoot env;
    for (int month = 1; month <= 12; ++month)
        AddMail(env, {.from = "x", .receiveDate = DateTimeToDays(QDateTime(QDate(2026, month, 28), QTime(22, 58, 58))),
                      .read = false});
    TMailListView standard;
    TMailListView designed;
    designed.ClearColumns();
    designed.AddColumn({tagFrom, "From", -1}, 150);
    designed.AddColumn({tagDate, "Received", -1}, 100);
    struct Case {
        TMailListView* list;
        int dateColumn;
    } cases[] = {{&standard, 4}, {&designed, 1}};
    for (const Case& c : cases) {
        c.list->Delegate()->SetMessageStyle(true);
        c.list->OpenFolder(kInbox);
        ASSERT_EQ(c.list->Model()->rowCount(), 12);
        QStyleOptionViewItem option;
        option.font = c.list->font();
        option.widget = c.list;
        for (int row = 0; row < 12; ++row) {
            const QModelIndex index = c.list->Model()->index(row, c.dateColumn);
            const int needed = c.list->itemDelegate()->sizeHint(option, index).width();
            EXPECT_LE(needed, c.list->header()->sectionSize(c.dateColumn)) << c.list->GetCellText(row, c.dateColumn).toStdString();
        }
    }
    // A column wider than its dates keeps its designed width.
    EXPECT_GE(standard.header()->sectionSize(4), 150);
}

// The rows keep a text of ASCII characters as bytes and any other as UTF-16: a sort must still
// order them as the strings compare (by UTF-16 units, case first), in either direction, ties in
// the order the previous sort left, and show each text whole after a reload that reuses the
// memory of the rows before.
TEST(MailListView, TextsOfAnyCharactersSortAsTheirStringsCompare) {
    TempRoot env;
    // Subjects number the messages in the order they were stored.
    const char* const senders[] = {"zoe", "Zoë", "", "Bob", "Émile", "😀 smile", "\xEF\xBF\xBD", "Zoe", "bob", "Zo",
                                   "Zoë"};
    for (int i = 0; i < int(std::size(senders)); ++i)
        AddMail(env, {.from = QString::fromUtf8(senders[i]), .subject = QString::number(i)});
    TMailListView list;
    list.OpenFolder(kInbox);
    const int from = 2, subject = 3;
    list.HeaderClick(from);  // descending first
    // U+FFFD sorts above the emoji, whose first UTF-16 unit is a surrogate (D83D): by code point it
    // would be the other way round. The two "Zoë" keep the order they were stored in.
    EXPECT_EQ(Column(list, subject), QStringList({"6", "5", "4", "0", "8", "1", "10", "7", "9", "3", "2"}));
    list.HeaderClick(from);  // ascending: the ties still keep their order
    EXPECT_EQ(Column(list, subject), QStringList({"2", "3", "9", "7", "1", "10", "8", "0", "4", "5", "6"}));
    QStringList ascending;
    for (const int i : {2, 3, 9, 7, 1, 10, 8, 0, 4, 5, 6})
        ascending << QString::fromUtf8(senders[i]);
    EXPECT_EQ(Column(list, from), ascending);

    // Longer texts replace the rows in the memory of the old ones.
    env.exec("update Mail set \"From\" = \"From\" || ' (' || Subject || ') ' || ?", {QString(200, u'ü')});
    env.exec("delete from Mail where Subject = '4'");
    list.RefreshFolder();  // sorted again as stored: ascending by sender
    ASSERT_EQ(list.Model()->rowCount(), 10);
    for (int row = 0; row < 10; ++row) {
        const TMailNodeData node = list.Node(row);
        EXPECT_EQ(node.From, env.scalar("select \"From\" from Mail where ID = ?", {node.ID}).toString()) << row;
        EXPECT_EQ(list.GetCellText(row, from), node.From) << row;
    }
    EXPECT_EQ(list.Node(0).From, " (2) " + QString(200, u'ü'));
}

// Every column orders by its tag, ascending and descending, with ties left in the order the
// previous sort made (here the order of the subjects, sorted first).
TEST(MailListView, EveryColumnSortsByItsValueAndKeepsTies) {
    TempRoot env;
    struct Row {
        const char* subject;
        int priority, attachments;
        QVariant color;
        bool html;
    } rows[] = {{"a", 5, 0, 0x00FF00, true}, {"b", 1, 2, QVariant(), false}, {"c", 3, 1, 0x0000FF, true},
                {"d", 1, 0, 0x00FF00, false}, {"e", 5, 3, QVariant(), true}};
    for (const Row& r : rows)
        AddMail(env, {.from = "x", .subject = r.subject, .attachments = r.attachments, .priority = r.priority,
                      .color = r.color, .html = r.html});
    TMailListView list;
    list.ClearColumns();
    list.AddColumn({tagPriority, QString(), imgHighPriority}, 20);
    list.AddColumn({tagAttachment, QString(), imgAttachment}, 20);
    list.AddColumn({tagHtml, QString(), imgHtml}, 20);
    list.AddColumn({tagSubject, "Subject", -1}, 100);
    list.AddColumn({tagColor, "Color", -1}, 100);
    list.AddColumn({99, "Nothing", -1}, 100);  // an unknown tag: every pair equal
    list.OpenFolder(kInbox);
    const int subject = 3;
    struct Case {
        int column;
        QStringList descending, ascending;
    } cases[] = {
        {0, {"a", "e", "c", "b", "d"}, {"b", "d", "c", "a", "e"}},
        {1, {"b", "c", "e", "a", "d"}, {"a", "d", "b", "c", "e"}},
        {2, {"a", "c", "e", "b", "d"}, {"b", "d", "a", "c", "e"}},
        {4, {"a", "d", "c", "b", "e"}, {"b", "e", "c", "a", "d"}},
        {5, {"a", "b", "c", "d", "e"}, {"a", "b", "c", "d", "e"}},
    };
    for (const Case& c : cases) {
        list.HeaderClick(subject);  // the ties' order: by subject
        if (list.SortDescending())
            list.HeaderClick(subject);
        ASSERT_EQ(Column(list, subject), QStringList({"a", "b", "c", "d", "e"}));
        list.HeaderClick(c.column);
        EXPECT_TRUE(list.SortDescending());
        EXPECT_EQ(Column(list, subject), c.descending) << c.column;
        list.HeaderClick(subject);
        if (list.SortDescending())
            list.HeaderClick(subject);
        list.HeaderClick(c.column);
        list.HeaderClick(c.column);
        EXPECT_FALSE(list.SortDescending());
        EXPECT_EQ(Column(list, subject), c.ascending) << c.column;
    }
}
