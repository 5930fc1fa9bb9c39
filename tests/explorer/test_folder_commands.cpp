// The folder commands of the folder menu on a real store: add, rename, delete, move and the
// marks over a folder tree, with the name dialog, the picker and the colour dialog answered here.
#include "FolderFixture.h"
#include "uFolderNameDlg.h"
#include "uSelectFolder.h"

#include "core/Clock.h"
#include "settings/Registry.h"
#include "store/DayNumbers.h"
#include "store/FolderRows.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Compared exactly, including the \r\n line break, with the text of the box that was shown.
const QString kNameTaken = QStringLiteral("A folder with that name already exists.\r\nPlease enter a different name.");
const QString kMoveRefused = QStringLiteral("A folder cannot be moved into itself or into one of its subfolders.");

// Gives the commands a fixed now, so the stored read dates can be compared for equality.
class FixedClock : public IClock {
public:
    QDateTime now() const override { return QDateTime(QDate(2024, 3, 5), QTime(14, 30, 15)); }
};

// Answers the name dialog with `name` (OK when its button is enabled); records its caption and text.
struct NameAnswer {
    QString name;
    bool accept = true;
    QString* caption = nullptr;
    QString* shownText = nullptr;
    // The reference dynamic_cast throws std::bad_cast if another dialog arrives. The name is typed
    // before the button is checked, so a blank name gives Rejected, just as a user could not press
    // OK.
    int operator()(QDialog& d) const {
        auto& dialog = dynamic_cast<TNewFolderNameDlg&>(d);
        if (caption)
            *caption = dialog.windowTitle();
        if (shownText)
            *shownText = dialog.FolderNameEdit()->text();
        dialog.FolderNameEdit()->setText(name);
        // && binds tighter than ?:, so this reads as (accept && enabled) ? Accepted : Rejected.
        return accept && dialog.Button1()->isEnabled() ? QDialog::Accepted : QDialog::Rejected;
    }
};

// Answers the folder picker with the folder `id` (or Cancel for 0).
std::function<int(QDialog&)> PickFolder(int id) {
    // For 0 the picker is left untouched and the answer is Rejected. Otherwise the folder is
    // selected by ID, and the answer is Accepted only if a selection resulted.
    return [id](QDialog& d) {
        auto& picker = dynamic_cast<TSelectFolder&>(d);
        if (id == 0)
            return int(QDialog::Rejected);
        picker.SelectFolderById(id);
        return picker.GetSelectedId().isNull() ? int(QDialog::Rejected) : int(QDialog::Accepted);
    };
}

}  // namespace

class FolderCommands : public FolderFixture {
protected:
    // Every test runs on the fixed clock; TearDown installs nullptr in its place.
    void SetUp() override { Clock::install(std::make_shared<FixedClock>()); }
    void TearDown() override { Clock::install(nullptr); }

    // Joined without a separator, so the shlBox value must end in a slash, as the "/nowhere/"
    // value below does.
    QString NotifyFile() const { return env.shlBox() + "nuvix.not"; }
    // Whether the notification file was written since the last call.
    bool Notified() {
        const bool written = QFile::exists(NotifyFile());
        QFile::remove(NotifyFile());
        return written;
    }
    QString NameOf(int id) const { return Value("select NAME from Folder where ID=?", {id}).toString(); }
    // Reads ID_PARENT through the Count helper, which returns the first column as an integer.
    int ParentOf(int id) const { return Count("select ID_PARENT from Folder where ID=?", {id}); }
};

TEST_F(FolderCommands, AddFolderStoresTheNameAsTypedUnlessASiblingHasIt) {
    const Shell::Item inbox = ItemOf(InBox, 1, "InBox");
    Click(inbox, dm.AddFolder1, NameAnswer{"Work"});
    // The Count helper returns the selected ID, which is 0 when no such row exists.
    const int work = Count("select ID from Folder where ID_PARENT=? and NAME='Work'", {InBox});
    ASSERT_GT(work, 0);
    // New folders are stored with type 9.
    EXPECT_EQ(Count("select FOLDER_TYPE from Folder where ID=?", {work}), 9);
    ASSERT_EQ(host.notices.size(), 1);
    // A single UpdateDir notice for the parent's item.
    EXPECT_EQ(host.notices[0].first, Shell::ChangeEvent::UpdateDir);
    EXPECT_EQ(host.notices[0].second, inbox.id);

    host.notices.clear();
    // A second "Work" under the same parent shows the warning box and adds neither a row nor a
    // notice.
    Click(inbox, dm.AddFolder1, NameAnswer{"Work"});
    ASSERT_EQ(box.count(), 1);
    EXPECT_EQ(box.shown()[0].text, kNameTaken);
    EXPECT_EQ(box.shown()[0].icon, MsgIcon::Warning);
    EXPECT_EQ(box.shown()[0].buttons, MsgButtons::Ok);
    EXPECT_TRUE(host.notices.isEmpty());

    // Names compare exactly: blanks and case make other names; a quote is stored as typed.
    for (const QString name : {" Work ", "work", "Bob's \"mail\""})
        Click(inbox, dm.AddFolder1, NameAnswer{name});
    // Cancelling and blank names both end in Rejected, so neither stores a row.
    Click(inbox, dm.AddFolder1, NameAnswer{"Never", false});
    Click(inbox, dm.AddFolder1, NameAnswer{"   "});  // OK stays disabled
    // Names of InBox's children in ID order, joined with '|', which shows exactly what was stored.
    EXPECT_EQ(Value("select group_concat(NAME, '|') from (select NAME from Folder where ID_PARENT=? order by ID)", {InBox})
                  .toString(),
              "Work| Work |work|Bob's \"mail\"");
    EXPECT_EQ(box.count(), 1);
    EXPECT_FALSE(Notified());  // adding a folder reloads no view
}

TEST_F(FolderCommands, RenameWarnsOnASiblingsNameOnly) {
    const int a = AddFolder(InBox, "A");
    AddFolder(InBox, "B");
    AddFolder(a, "C");
    const Shell::Item item = ItemOf(a, 9, "A", {InBox});

    QString caption, shown;
    // The rename dialog gets its own caption and starts with the current name.
    Click(item, dm.RenameFolder1, NameAnswer{"B", true, &caption, &shown});
    EXPECT_EQ(caption, "Change folder name");
    EXPECT_EQ(shown, "A");
    EXPECT_EQ(box.texts(), QStringList({kNameTaken}));
    EXPECT_EQ(NameOf(a), "A");
    EXPECT_TRUE(host.notices.isEmpty());

    // The name of a child is not a sibling's name, so the rename is allowed.
    Click(item, dm.RenameFolder1, NameAnswer{"C"});  // its own subfolder's name is fine
    EXPECT_EQ(NameOf(a), "C");
    // A rename sends RmDir for the old item, then UpdateDir for the root of the item's ID path.
    ASSERT_EQ(host.notices.size(), 2);
    EXPECT_EQ(host.notices[0], std::make_pair(Shell::ChangeEvent::RmDir, item.id));
    EXPECT_EQ(host.notices[1], std::make_pair(Shell::ChangeEvent::UpdateDir, item.id.root()));

    // The folder counts itself: confirming the same name warns and changes nothing.
    Click(ItemOf(a, 9, "C", {InBox}), dm.RenameFolder1, NameAnswer{"C"});
    EXPECT_EQ(box.count(), 2);
    // A name with an apostrophe is stored as typed.
    Click(ItemOf(a, 9, "C", {InBox}), dm.RenameFolder1, NameAnswer{"O'Brien"});
    EXPECT_EQ(NameOf(a), "O'Brien");
    EXPECT_FALSE(Notified());
}

TEST_F(FolderCommands, DeleteMovesUnderDeletedThenPurgesTheTreeWithItsMail) {
    // A (under the root) with B (with C) and D; messages everywhere; one of C's messages has a
    // copy in the inbox that shares its attachment rows.
    const int a = AddFolder(Root, "A"), b = AddFolder(a, "B"), c = AddFolder(b, "C"), d = AddFolder(a, "D");
    for (int f : {a, b, c, d})
        AddMail(f, QString("uid-%1").arg(f));
    AddMail(InBox, QString("uid-%1").arg(c));
    for (int f : {a, b, c, d})
        env.exec("insert into Attachements (UID, FileName, Size) values (?, 'x.txt', 1)", {QString("uid-%1").arg(f)});

    QStringList subtree;
    // Collects every descendant of A as a decimal string, without A itself.
    FolderRows::CollectSubfolderIds(env.db(), a, subtree);
    EXPECT_EQ(subtree, QStringList({QString::number(b), QString::number(c), QString::number(d)}));

    // The first delete only moves A under Deleted. Its subtree comes along, and no message gets a
    // DeleteDate.
    Click(ItemOf(a, 9, "A"), dm.DeleteFolder1);
    EXPECT_EQ(ParentOf(a), Deleted);
    EXPECT_EQ(ParentOf(b), a);
    EXPECT_EQ(Count("select count(*) from Mail where ID_Folder in (?, ?, ?, ?) and DeleteDate is NULL", {a, b, c, d}), 4);
    ASSERT_EQ(host.notices.size(), 2);
    EXPECT_EQ(host.notices[0].first, Shell::ChangeEvent::RmDir);
    // The second notice updates the tree's root item.
    EXPECT_EQ(host.notices[1], std::make_pair(Shell::ChangeEvent::UpdateDir, RootItem().id));

    // A folder that is already under Deleted is purged along with all its subfolders and their
    // mail.
    Click(ItemOf(a, 9, "A", {Deleted}), dm.DeleteFolder1);  // now below Deleted: gone for good
    EXPECT_EQ(Count("select count(*) from Folder where ID in (?, ?, ?, ?)", {a, b, c, d}), 0);
    EXPECT_EQ(Count("select count(*) from Mail where ID_Folder in (?, ?, ?, ?)", {a, b, c, d}), 0);
    // Attachment rows go with their messages, except uid-c's, which the surviving inbox copy still
    // uses.
    EXPECT_EQ(Value("select group_concat(UID) from Attachements").toString(), QString("uid-%1").arg(c));
    EXPECT_EQ(Count("select count(*) from Mail where ID_Folder=?", {InBox}), 1);

    // Any ancestor of the deleted-items type counts.
    const int x = AddFolder(Deleted, "X"), y = AddFolder(x, "Y");
    AddMail(y);
    Click(ItemOf(y, 9, "Y", {Deleted, x}), dm.DeleteFolder1);
    EXPECT_EQ(Count("select count(*) from Folder where ID=?", {y}), 0);
    EXPECT_EQ(Count("select count(*) from Mail where ID_Folder=?", {y}), 0);
    EXPECT_EQ(box.count(), 0);
    EXPECT_FALSE(Notified());
}

TEST_F(FolderCommands, WalksEndOnACycleOfParentsAndWithoutADeletedFolder) {
    const int p = AddFolder(InBox, "P"), q = AddFolder(p, "Q");
    // P and Q become each other's parent, so any walk over parents or children would loop without
    // a guard.
    env.exec("update Folder set ID_PARENT=? where ID=?", {q, p});  // P and Q are each other's parent
    QStringList subtree;
    FolderRows::CollectSubfolderIds(env.db(), p, subtree);
    // The walk stops at the cycle: Q is listed once, and P is not listed.
    EXPECT_EQ(subtree, QStringList({QString::number(q)}));
    // The ancestor walk ends on the cycle as well and finds no deleted-items folder.
    EXPECT_FALSE(FolderRows::IsInDeletedFolder(env.db(), p));
    // An ID with no row has no parent and gives -1.
    EXPECT_EQ(FolderRows::ParentFolderId(env.db(), 9999), -1);

    // Retyping the Deleted row as 9 leaves no folder of the deleted-items type.
    env.exec("update Folder set FOLDER_TYPE=9 where ID=?", {Deleted});
    const int u = AddFolder(Root, "U");
    Click(ItemOf(u, 9, "U"), dm.DeleteFolder1);
    // With nowhere to move to, U keeps its parent, but the RmDir and UpdateDir notices are still
    // sent.
    EXPECT_EQ(ParentOf(u), Root);  // nothing to move to, and still the notices
    EXPECT_EQ(host.notices.size(), 2);
}

TEST_F(FolderCommands, MoveRefusesTheFolderItselfAndItsSubtreeAndAlwaysReloadsTheViews) {
    const int a = AddFolder(InBox, "A"), b = AddFolder(a, "B");
    const Shell::Item item = ItemOf(a, 9, "A", {InBox});

    // Moving into its own child is refused with the box text; moving into itself is refused the
    // same way.
    Click(item, dm.MoveFolder1, PickFolder(b));
    EXPECT_EQ(box.texts(), QStringList({kMoveRefused}));
    Click(item, dm.MoveFolder1, PickFolder(a));
    EXPECT_EQ(box.count(), 2);
    EXPECT_EQ(ParentOf(a), InBox);
    EXPECT_TRUE(host.notices.isEmpty());
    // No notices, yet the notification file is written even though the move was refused.
    EXPECT_TRUE(Notified());

    // Cancelling the picker moves nothing but still writes the notification file.
    Click(item, dm.MoveFolder1, PickFolder(0));  // cancelled
    EXPECT_EQ(ParentOf(a), InBox);
    EXPECT_TRUE(Notified());

    // A accepted move to OutBox takes B along under A.
    Click(item, dm.MoveFolder1, PickFolder(OutBox));
    EXPECT_EQ(ParentOf(a), OutBox);
    EXPECT_EQ(ParentOf(b), a);
    ASSERT_EQ(host.notices.size(), 2);
    EXPECT_EQ(host.notices[0], std::make_pair(Shell::ChangeEvent::RmDir, item.id));
    EXPECT_EQ(host.notices[1].first, Shell::ChangeEvent::UpdateDir);
    EXPECT_TRUE(Notified());
    EXPECT_EQ(box.count(), 2);
}

TEST_F(FolderCommands, MarksReachEveryMessageOfTheTreeAndNothingElse) {
    const int a = AddFolder(InBox, "A"), b = AddFolder(a, "B");
    const double earlier = DateTimeToDays(QDateTime(QDate(2020, 1, 1), QTime(8, 0)));
    AddMail(a);
    AddMail(b, QString(), earlier);
    const int outside = AddMail(InBox);
    const Shell::Item item = ItemOf(a, 9, "A", {InBox});
    // now comes from the fixed clock in day units, so it can be compared for equality with the
    // stored ReadDate.
    const double now = DateTimeToDays(Clock::now());

    Click(item, dm.MarkAsRead);
    // Both A's and B's messages get the same read date, including B's message with the earlier
    // date.
    EXPECT_EQ(Count("select count(*) from Mail where ReadDate=? and ID_Folder in (?, ?)", {now, a, b}), 2);
    EXPECT_TRUE(Value("select ReadDate from Mail where ID=?", {outside}).isNull());
    EXPECT_TRUE(Notified());

    Click(item, dm.MarkFolderUnread);
    // All three messages are unread, including the one outside the tree that was never marked.
    EXPECT_EQ(Count("select count(*) from Mail where ReadDate is NULL"), 3);
    EXPECT_TRUE(Notified());

    // Entry object name, what the colour dialog returns, and the Color expected in the tree
    // afterwards. For Other..., QColor(1, 2, 3) is stored as 1 + 2·256 + 3·65536 = 197121, with
    // red in the low byte. A cancelled dialog leaves the previous 197121 in place.
    const struct {
        const char* entry;
        QColor chosen;
        qint64 stored;
    } colors[] = {{"N19", {}, 255},        {"N16", {}, 16776960},  {"N4", QColor(1, 2, 3), 197121},
                  {"N4", QColor(), 197121},  // the colour dialog cancelled: nothing changes
                  {"N5", {}, 0}};
    for (const auto& c : colors) {
        // The hook captures the current row by reference and is replaced on each round.
        dm.ChooseColor = [&](QWidget*) { return c.chosen; };
        Click(item, dm.ColorAction(c.entry));
        EXPECT_EQ(Count("select count(*) from Mail where Color=? and ID_Folder in (?, ?)", {c.stored, a, b}), 2) << c.entry;
        EXPECT_TRUE(Value("select Color from Mail where ID=?", {outside}).isNull());
        // The file is written for every entry except Other... when the dialog was cancelled.
        EXPECT_EQ(Notified(), c.chosen.isValid() || QByteArray(c.entry) != "N4") << c.entry;
    }
    EXPECT_TRUE(host.notices.isEmpty());  // the tree did not change

    // With shlBox naming no directory nothing is written, and nothing is reported.
    TRegistry reg;
    reg.OpenKey("\\Software\\Morvane\\Nuvix", false);
    // Points shlBox at a directory that does not exist, so the notification file cannot be
    // created.
    reg.WriteString("shlBox", env.dir() + "/nowhere/");
    Click(item, dm.MarkAsRead);
    EXPECT_FALSE(QFile::exists(env.dir() + "/nowhere/nuvix.not"));
    // The failed write is not reported: no box appears.
    EXPECT_EQ(box.count(), 0);
}

TEST_F(FolderCommands, WithoutAStoreEachCommandReportsItOnce) {
    const int a = AddFolder(InBox, "A");
    TRegistry reg;
    reg.OpenKey("\\Software\\Morvane\\Nuvix\\DB", false);
    // The store path now names a file that does not exist.
    reg.WriteString("path", env.dir() + "/gone");
    const Shell::Item item = ItemOf(a, 9, "A", {InBox});
    // A valid colour makes Other... get past its dialog and reach the missing store.
    dm.ChooseColor = [](QWidget*) { return QColor(Qt::red); };
    int expected = 0;
    for (QAction* entry : {dm.AddFolder1, dm.RenameFolder1, dm.DeleteFolder1, dm.MoveFolder1, dm.MarkAsRead,
                           dm.MarkFolderUnread, dm.ColorAction("N17"), dm.ColorAction("N4")}) {
        // Types "New" into the name dialog and accepts any other dialog as well, including the
        // picker with nothing selected.
        Click(item, entry, [](QDialog& d) {
            if (auto* named = dynamic_cast<TNewFolderNameDlg*>(&d))
                named->FolderNameEdit()->setText("New");
            return int(QDialog::Accepted);
        });
        // Each command adds exactly one box, so every entry reports the missing store once.
        EXPECT_EQ(box.count(), ++expected) << entry->objectName().toStdString();
    }
    EXPECT_TRUE(host.notices.isEmpty());
}

TEST_F(FolderCommands, EngineErrorsAreShownAndLeaveNoExceptionBehind) {
    const int a = AddFolder(InBox, "A");
    // The trigger aborts every update of Mail with the given message.
    env.exec("create trigger refuse before update on Mail begin select raise(abort, 'no marks today'); end");
    AddMail(a);
    Click(ItemOf(a, 9, "A", {InBox}), dm.MarkAsRead);
    ASSERT_EQ(box.count(), 1);
    // The engine's message reaches the box, shown with the error icon.
    EXPECT_TRUE(box.shown()[0].text.contains("no marks today"));
    EXPECT_EQ(box.shown()[0].icon, MsgIcon::Error);
    // The read date is still NULL and no file was written, so nothing was left half done.
    EXPECT_TRUE(Value("select ReadDate from Mail").isNull());  // nothing half done
    EXPECT_FALSE(Notified());
}
