// The message commands of the folder view: the editor's command lines, delete, move, the read
// and unread marks and the colours, on a real store.
#include "ViewFixture.h"

#include "uSelectFolder.h"

#include "settings/Registry.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QToolButton>

namespace {

// A stand-in editor that writes the arguments it was started with into a file, one per line.
QString FakeEditor(const TempRoot& env) {
    const QString script = env.dir() + "/quillory";
    QFile f(script);
    f.open(QIODevice::WriteOnly);
    f.write(QString("#!/bin/sh\nfor a in \"$@\"; do echo \"$a\" >> '%1/started'; done\n").arg(env.dir()).toUtf8());
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    TRegistry reg;
    reg.OpenKey("\\Software\\Morvane\\Nuvix", true);
    reg.WriteString("Editor", script);
    return env.dir() + "/started";
}

QStringList Lines(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
}

}  // namespace

class FolderViewCommands : public ViewFixture {
protected:
    void Trigger(const char* action) { view->Action(action)->trigger(); }
};

TEST_F(FolderViewCommands, EditorCommandLinesFollowTheCurrentMessage) {
    const QString started = FakeEditor(env);
    const qint32 draft = Store(Draft), mail = Store(InBox);
    Open(InBox, 1);
    // Before a message was chosen the message commands do nothing, silently.
    view->SpeedButton("SpeedButtonReply")->click();
    view->OpenCurrentMail();
    view->SpeedButton("SpeedButtonNewMail")->click();
    ASSERT_TRUE(WaitFor([&] { return Lines(started).size() == 1; }, 10000));
    EXPECT_EQ(Lines(started), QStringList({"/nm"}));

    Select(mail);
    view->MailListView()->doubleClicked(view->MailListView()->currentIndex());
    view->SpeedButton("SpeedButtonReply")->click();
    view->SpeedButton("SpeedButtonReplyAll")->click();
    view->SpeedButton("SpeedButtonForward")->click();
    ASSERT_TRUE(WaitFor([&] { return Lines(started).size() == 5; }, 10000));
    QStringList got = Lines(started).mid(1);
    got.sort();
    const QString id = QString::number(mail);
    EXPECT_EQ(got, QStringList({"/fw=" + id, "/pr=" + id, "/ra=" + id, "/rp=" + id}));

    QFile::remove(env.srvBox() + "nuvix.not");
    Open(Draft, 3);
    Select(draft);
    QTest::keyClick(view->MailListView(), Qt::Key_Return);
    ASSERT_TRUE(WaitFor([&] { return Lines(started).size() == 6; }, 10000));
    EXPECT_EQ(Lines(started).last(), "/ed=" + QString::number(draft));
    // New Mail of the drafts' menu has nothing behind it.
    EXPECT_FALSE(view->Action("NewDraftAction")->isEnabled());
    EXPECT_FALSE(QFile::exists(env.srvBox() + "nuvix.not"));  // the drafts reset no new-mail icon

    QFile::remove(env.dir() + "/quillory");
    view->SpeedButton("SpeedButtonNewMail")->click();
    ASSERT_EQ(box.count(), 1);
    EXPECT_EQ(box.shown()[0].text, "Mail editor is missing");
    EXPECT_EQ(box.shown()[0].icon, MsgIcon::Error);
}

TEST_F(FolderViewCommands, DeleteAsksThenMovesToDeletedThenRemoves) {
    const qint32 a = Store(InBox), b = Store(InBox), c = Store(InBox);
    const qint64 shared = Attach(a, "a.txt", "a");
    Open(InBox, 1);

    Trigger("DeleteAction");  // nothing selected: no question, and still the notice
    EXPECT_EQ(box.count(), 0);
    EXPECT_TRUE(TakeShellNotice());

    SelectIds({a, b});
    box.answer(MsgResult::No);
    Trigger("DeleteAction");
    ASSERT_EQ(box.count(), 1);
    EXPECT_EQ(box.shown()[0].text, "Do you want to delete selected mail?");
    EXPECT_EQ(box.shown()[0].buttons, MsgButtons::NoOk);
    EXPECT_EQ(FolderOf(a), InBox);

    box.answer(MsgResult::Ok);
    QTest::keyClick(view->MailListView(), Qt::Key_Delete);
    EXPECT_EQ(FolderOf(a), Deleted);
    EXPECT_EQ(FolderOf(b), Deleted);
    EXPECT_EQ(FolderOf(c), InBox);
    EXPECT_FALSE(env.scalar("select DeleteDate from Mail where ID=?", {a}).isNull());
    EXPECT_TRUE(TakeShellNotice());

    Open(Deleted, 4);
    SelectIds({a});
    box.answer(MsgResult::Ok);
    Trigger("DeleteAction");
    EXPECT_EQ(env.scalar("select count(*) from Mail where ID=?", {a}).toInt(), 0);
    EXPECT_EQ(env.scalar("select count(*) from Attachements where ID=?", {shared}).toInt(), 0);
    EXPECT_EQ(FolderOf(b), Deleted);
}

TEST_F(FolderViewCommands, MoveThroughThePickerAndReloadEvenWhenCancelled) {
    const qint32 a = Store(InBox), b = Store(InBox);
    Open(InBox, 1);
    SelectIds({a, b});
    view->ExecDialog = [](QDialog&) { return int(QDialog::Rejected); };
    Trigger("MoveToFolderAction");
    EXPECT_EQ(FolderOf(a), InBox);
    EXPECT_TRUE(TakeShellNotice());

    view->ExecDialog = [](QDialog& d) {
        auto& picker = dynamic_cast<TSelectFolder&>(d);
        picker.SelectFolderById(Sent);
        return int(QDialog::Accepted);
    };
    view->PopupMenuMailListView()->findChild<QAction*>("Movetofolder1")->trigger();
    EXPECT_EQ(FolderOf(a), Sent);
    EXPECT_EQ(FolderOf(b), Sent);
    EXPECT_TRUE(TakeShellNotice());
    ASSERT_TRUE(WaitFor([&] { return RowOf(a) == -1 && RowOf(b) == -1; }, 10000));  // the notice reloads the view
}

TEST_F(FolderViewCommands, ReadUnreadAndColourMarksShowAtOnce) {
    TestMessage read;
    read.read = true;
    const qint32 a = Store(InBox), b = Store(InBox), c = Store(InBox), done = Store(InBox, read);
    Open(InBox, 1);

    SelectIds({done});
    Trigger("MarkAsReadAction");  // nothing to write: no notice
    EXPECT_FALSE(TakeShellNotice());
    SelectIds({a, b, c});
    Trigger("MarkAsReadAction");
    EXPECT_TRUE(IsRead(a) && IsRead(b) && IsRead(c));
    EXPECT_TRUE(view->Record(a)->Read && view->Record(c)->Read);
    EXPECT_TRUE(TakeShellNotice());

    SelectIds({a});
    Trigger("MarkAsUnreadAction");
    EXPECT_FALSE(IsRead(a));
    EXPECT_FALSE(view->Record(a)->Read);  // bold again at once
    EXPECT_TRUE(TakeShellNotice());
    SelectIds({b});
    Trigger("MarkAsUnreadAction");  // the shortcut's action: Ctrl+U
    EXPECT_EQ(view->Action("MarkAsUnreadAction")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_U));
    EXPECT_EQ(view->Action("MarkAsReadAction")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_M));

    const struct {
        const char* action;
        QColor chosen;
        qint64 stored;
    } colors[] = {{"MarkSelectedRedAction", {}, 255},
                  {"MarkSelectedTealAction", {}, 8421376},
                  {"MarkSelectedOtherColorAction", QColor(10, 20, 30), 10 | 20 << 8 | 30 << 16},
                  {"MarkSelectedOtherColorAction", QColor(), 10 | 20 << 8 | 30 << 16},  // cancelled
                  {"MarkSelectedBlackAction", {}, 0}};
    SelectIds({a, c});
    for (const auto& color : colors) {
        view->ChooseColor = [&](QWidget*) { return color.chosen; };
        Trigger(color.action);
        EXPECT_EQ(env.scalar("select count(*) from Mail where Color=? and ID in (?, ?)", {color.stored, a, c}).toInt(), 2)
            << color.action;
        EXPECT_EQ(view->Record(a)->Color, quint32(color.stored)) << color.action;
        EXPECT_TRUE(env.scalar("select Color from Mail where ID=?", {b}).isNull());
    }
    EXPECT_EQ(box.count(), 0);
}

TEST_F(FolderViewCommands, MarkingUnreadKeepsTheMessageShownUnread) {
    const qint32 a = Store(InBox);
    Open(InBox, 1);
    ASSERT_TRUE(SelectAndWait(a));
    Trigger("MarkAsUnreadAction");
    EXPECT_FALSE(view->TimerReadMail()->isActive());
    // A shorter delay would restart a timer still running: the message would be read by the end.
    view->TimerReadMail()->setInterval(kShortDelay);
    LetReadDelayPass();
    EXPECT_FALSE(IsRead(a));
}

// Commands find the selected messages by ID: after a re-sort and after a reload in which other
// messages came and went, they still mark exactly the messages selected, in the store and on screen.
TEST_F(FolderViewCommands, MarksHitTheSelectedMessagesAfterResortAndReload) {
    QList<qint32> ids;
    for (const char* name : {"dora", "bert", "erin", "anna", "carl"}) {
        TestMessage m;
        m.from = name;
        ids << Store(InBox, m);
    }
    Open(InBox, 1);
    const auto expectMarked = [&](const QList<qint32>& marked, const std::function<bool(qint32)>& inStore,
                                  const std::function<bool(const TMailNodeData&)>& shown, const char* step) {
        for (qint32 id : ids) {
            ASSERT_TRUE(view->Record(id)) << step;
            EXPECT_EQ(inStore(id), marked.contains(id)) << step << " " << id;
            EXPECT_EQ(shown(*view->Record(id)), marked.contains(id)) << step << " " << id;
            EXPECT_EQ(view->Record(id)->ID, id) << step;
        }
    };

    const auto read = [&](qint32 id) { return IsRead(id); };
    const auto shownRead = [](const TMailNodeData& n) { return n.Read; };
    SelectIds({ids[4]});  // carl, in the order of arrival
    Trigger("MarkAsReadAction");
    expectMarked({ids[4]}, read, shownRead, "before the sort");

    SelectIds({ids[0], ids[2]});  // dora, erin
    view->MailListView()->HeaderClick(2);  // by sender (a click toggles the direction)
    if (view->MailListView()->Node(0).From != "anna")
        view->MailListView()->HeaderClick(2);
    ASSERT_EQ(view->MailListView()->Node(0).From, "anna");  // every row has moved
    Trigger("MarkAsReadAction");
    expectMarked({ids[4], ids[0], ids[2]}, read, shownRead, "after the sort");

    // Another program removes one message and stores two that sort first.
    env.exec("delete from Mail where ID=?", {ids.takeAt(1)});  // bert
    for (const char* name : {"aaron", "abel"}) {
        TestMessage m;
        m.from = name;
        ids << Store(InBox, m);
    }
    view->SHLStShellNotificationFolderChange();
    ASSERT_EQ(view->MailListView()->Model()->rowCount(), 6);
    ASSERT_EQ(view->MailListView()->Node(0).From, "aaron");
    SelectIds({ids[2], ids[4]});  // anna, aaron
    Trigger("MarkSelectedRedAction");
    const auto red = [&](qint32 id) { return env.scalar("select Color from Mail where ID=?", {id}).toInt() == 255; };
    expectMarked({ids[2], ids[4]}, red, [](const TMailNodeData& n) { return n.Color == 255; }, "after the reload");
    EXPECT_EQ(box.count(), 0);
}
