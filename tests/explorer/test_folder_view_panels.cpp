// The other panels and the layout of the folder view: the address book with its card grid, A-Z bar
// and edit dialog; the root; the remembered list height and column order; and the folder browser
// program opening the inbox from the tray's shell path.
#include "ViewFixture.h"
#include "SplitterDrag.h"

#include "SetupRoot.h"
#include "VpContactButtonBar.h"
#include "VpContactEditDialog.h"
#include "VpContactGrid.h"
#include "VpContactStore.h"
#include "uRegUtils.h"
#include "uTrovik.h"

#include "settings/Registry.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QToolButton>

class FolderViewPanels : public ViewFixture {
protected:
    qint64 AddContact(const QString& first, const QString& last, const QString& email) {
        const qint64 id = env.scalar("select ContactID + 1 from RecordIDS").toLongLong();
        env.exec("update RecordIDS set ContactID=?", {id});
        env.exec("insert into Contacts (RecordID, ResourceID, FirstName, LastName, EMail) values (?, 1, ?, ?, ?)",
                 {id, first, last, email});
        return id;
    }
};

TEST_F(FolderViewPanels, AddressBookShowsTheContactsAsCardsAndEditsThem) {
    const qint64 zed = AddContact("Zoe", "Zed", "zoe@example.org");
    const qint64 adams = AddContact("Ann", "Adams", "ann@example.org");
    const qint64 miller = AddContact("Max", "Miller", "max@example.org");
    const qint64 noName = AddContact(QString(), QString(), "nobody@example.org");
    QFile::remove(env.srvBox() + "nuvix.not");
    Open(AddressBook, 7);
    EXPECT_TRUE(view->PanelAdressBok()->isVisible());
    EXPECT_FALSE(view->PanelMail()->isVisible());
    EXPECT_FALSE(QFile::exists(env.srvBox() + "nuvix.not"));
    TVpContactGrid* grid = view->VpContactGrid();
    TVpContactStore* store = grid->DataStore();
    QStringList order;
    for (const TVpContact& c : store->Contacts())
        order << c.DisplayName();
    EXPECT_EQ(order, QStringList({"Adams, Ann", "Miller, Max", "nobody@example.org", "Zed, Zoe"}));
    EXPECT_EQ(grid->ColumnWidth, 145);
    EXPECT_EQ(view->VpContactButtonBar()->width(), 40);
    EXPECT_FALSE(grid->CardRect(adams).isEmpty());

    view->VpContactButtonBar()->Button('M')->click();
    EXPECT_EQ(grid->CurrentRecordId(), miller);
    EXPECT_TRUE(view->VpContactButtonBar()->Button('M')->isChecked());
    view->VpContactButtonBar()->Button('O')->click();  // nobody from O on but Zed
    EXPECT_EQ(grid->CurrentRecordId(), zed);

    // In place: a double click on a field edits it there.
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->FieldRect(adams, "EMail").center());
    QLineEdit* editor = grid->InPlaceEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), "ann@example.org");
    editor->setText("ann.adams@example.org");
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(env.scalar("select EMail from Contacts where RecordID=?", {adams}).toString(), "ann.adams@example.org");
    QLineEdit* cancelled = grid->StartInPlaceEdit(miller, "EMail");
    ASSERT_NE(cancelled, nullptr);
    cancelled->setText("changed");
    QTest::keyClick(cancelled, Qt::Key_Escape);
    EXPECT_EQ(env.scalar("select EMail from Contacts where RecordID=?", {miller}).toString(), "max@example.org");

    // The edit dialog: Return on the current card; new contacts take the next record ID.
    grid->ExecDialog = [](QDialog& d) {
        auto& dialog = dynamic_cast<TVpContactEditDialog&>(d);
        dialog.Edit("Company")->setText("O'Hara & Sons");
        if (dialog.Edit("LastName")->text().isEmpty())
            dialog.Edit("LastName")->setText("Newman");
        return int(QDialog::Accepted);
    };
    grid->SetCurrentRecordId(zed);
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(env.scalar("select Company from Contacts where RecordID=?", {zed}).toString(), "O'Hara & Sons");
    const qint64 before = env.scalar("select ContactID from RecordIDS").toLongLong();
    QTest::keyClick(grid, Qt::Key_Insert);
    EXPECT_EQ(env.scalar("select RecordID from Contacts where LastName='Newman'").toLongLong(), before + 1);
    EXPECT_EQ(env.scalar("select ContactID from RecordIDS").toLongLong(), before + 1);
    EXPECT_EQ(env.scalar("select ResourceID from Contacts where LastName='Newman'").toInt(), 1);

    box.answer(MsgResult::No);
    grid->SetCurrentRecordId(noName);
    QTest::keyClick(grid, Qt::Key_Delete);
    EXPECT_EQ(env.scalar("select count(*) from Contacts where RecordID=?", {noName}).toInt(), 1);
    box.answer(MsgResult::Yes);
    QTest::keyClick(grid, Qt::Key_Delete);
    EXPECT_EQ(env.scalar("select count(*) from Contacts where RecordID=?", {noName}).toInt(), 0);
    EXPECT_EQ(box.count(), 2);
}

// A person chooses from the list: without a height of their own it takes half of the view (the
// preview the rest), and the height a drag of the border leaves is the one the next view opens with.
TEST_F(FolderViewPanels, ListTakesHalfUntilADragGivesItAHeightThatIsKept) {
    for (int i = 0; i < 5; ++i)
        Store(InBox);
    ASSERT_EQ(LoadMailViewHeight(), -1);
    Open(InBox, 1);
    ASSERT_TRUE(WaitFor([&] { return view->MailListView()->height() * 2 >= view->height(); }, 5000))
        << view->MailListView()->height() << " of " << view->height();
    EXPECT_LE(view->MailListView()->height() * 2, view->height() + 2);

    const int dragged = view->MailListView()->height() - 80;
    DragSplitter(view->findChild<QSplitter*>("MailListdfsSplitter"), 1, -80);
    EXPECT_EQ(view->MailListView()->height(), dragged);
    ASSERT_TRUE(WaitFor([&] { return LoadMailViewHeight() == dragged; }, 5000)) << LoadMailViewHeight();
    Open(InBox, 1);
    ASSERT_TRUE(WaitFor([&] { return view->MailListView()->height() == dragged; }, 5000))
        << view->MailListView()->height();
}

TEST_F(FolderViewPanels, ListHeightIsRestoredStoredOnceAndTheListGivesWayFirst) {
    for (int i = 0; i < 5; ++i)
        Store(InBox);
    SaveMailViewHeight(120);
    Open(InBox, 1);
    QSplitter* split = view->findChild<QSplitter*>("MailListdfsSplitter");
    ASSERT_TRUE(WaitFor([&] { return view->MailListView()->height() == 120; }, 5000));
    EXPECT_EQ(LoadMailViewHeight(), 120);  // restoring stores nothing by itself

    // Shrinking: the preview keeps its height while the list gives way, down to 30.
    const int preview = split->sizes().value(1);
    view->resize(900, 700 - 60);
    QCoreApplication::processEvents();
    EXPECT_EQ(split->sizes().value(1), preview);
    EXPECT_EQ(view->MailListView()->height(), 60);
    // Growing: the preview takes it, the list keeps its height.
    view->resize(900, 800);
    QCoreApplication::processEvents();
    EXPECT_EQ(view->MailListView()->height(), 60);
    // A pane lower than the toolbar and 100 pixels leaves the list 30 high.
    view->resize(900, 140);
    QCoreApplication::processEvents();
    EXPECT_EQ(view->MailListView()->height(), 30);
    ASSERT_TRUE(WaitFor([&] { return LoadMailViewHeight() == 30; }, 5000));

    // A dragged column order is stored for every folder.
    QHeaderView* header = view->MailListView()->header();
    header->moveSection(header->visualIndex(3), 2);
    EXPECT_EQ(LoadColumnsOrder(), view->MailListView()->ColumnsOrderText());
    EXPECT_EQ(LoadColumnsOrder(), "0;1;3;2;4;5;");
}

// A list height kept from a larger window (or from a drag that left the preview a sliver) is
// restored only as far as the preview (page and attachment strip) keeps 180 pixels and the list
// its 30; a pane too low for both gives the list its 30. Later resizes and drags keep that room.
TEST_F(FolderViewPanels, AStoredListHeightLeavesThePreviewItsRoomAtAnyViewHeight) {
    for (int i = 0; i < 5; ++i)
        Store(InBox);
    const auto preview = [&] { return view->FrameBrowser()->height(); };
    const auto list = [&] { return view->MailListView()->height(); };
    const auto previewReadable = [&] { return list() >= 30 && (preview() >= 180 || list() == 30); };
    const struct {
        int stored, viewHeight;
    } restarts[] = {{520, 700}, {5000, 700}, {5000, 1000}, {5000, 450}, {400, 330}, {5000, 250}, {5000, 140}};
    for (const auto& r : restarts) {
        SCOPED_TRACE(testing::Message() << "stored " << r.stored << ", view " << r.viewHeight);
        view.reset();  // the view before stores nothing more
        SaveMailViewHeight(r.stored);
        Open(InBox, 1, {900, r.viewHeight});
        if (r.viewHeight >= 330) {  // room for both: the list takes all but the preview's least
            ASSERT_TRUE(WaitFor([&] { return preview() == 180; }, 5000)) << "list " << list() << ", preview " << preview();
        }
        EXPECT_TRUE(WaitFor(previewReadable, 5000)) << "list " << list() << ", preview " << preview();
        if (r.viewHeight <= 154) {  // lower than the toolbar and 100 pixels
            EXPECT_EQ(list(), 30);
        }
        EXPECT_EQ(LoadMailViewHeight(), r.stored);  // restoring stores nothing by itself
    }

    view.reset();
    SaveMailViewHeight(5000);
    Open(InBox, 1);
    ASSERT_TRUE(WaitFor([&] { return preview() == 180; }, 5000)) << preview();
    // A smaller window takes from the list; a larger one gives the preview more.
    view->resize(900, 500);
    QCoreApplication::processEvents();
    EXPECT_EQ(preview(), 180);
    const int shrunk = list();
    view->resize(900, 800);
    QCoreApplication::processEvents();
    EXPECT_EQ(list(), shrunk);
    EXPECT_EQ(preview(), 480);
    // The border dragged down stops where the preview keeps its room.
    DragSplitter(view->findChild<QSplitter*>("MailListdfsSplitter"), 1, 400);
    EXPECT_EQ(preview(), 180);
    ASSERT_TRUE(WaitFor([&] { return LoadMailViewHeight() == list(); }, 5000)) << LoadMailViewHeight();
}

TEST_F(FolderViewPanels, RootAndCaptionsWithoutALanguageFile) {
    QFile::remove(env.srvBox() + "nuvix.not");
    Open(Root, 0);
    EXPECT_TRUE(view->RootPanel()->isVisible());
    EXPECT_FALSE(view->PanelMail()->isVisible());
    EXPECT_FALSE(QFile::exists(env.srvBox() + "nuvix.not"));
    EXPECT_EQ(view->SpeedButton("SpeedButtonReply")->text(), "Reply");
    EXPECT_EQ(view->SpeedButton("SpeedButtonReplyAll")->text(), "Reply all");
    EXPECT_EQ(view->SpeedButton("SpeedButtonSearch")->text(), "Search...");
    // The search window belongs to the view and stays one window.
    view->SpeedButton("SpeedButtonSearch")->click();
    QWidget* search = view->GetSearchForm();
    ASSERT_NE(search, nullptr);
    EXPECT_TRUE(search->isVisible());
    EXPECT_FALSE(search->isModal());
    view->SpeedButton("SpeedButtonSearch")->click();
    EXPECT_EQ(view->GetSearchForm(), search);
    EXPECT_EQ(box.count(), 0);
}

// "Search..." in a mail folder: the view's own search window, a dialog beside the view that does
// not block it; what is marked there reaches the view through the change notification; closed and
// opened again it is the same window with its criteria; it goes with the view.
TEST_F(FolderViewPanels, SearchWindowIsTheViewsOwnDialogAndItsMarksReachTheView) {
    TestMessage wanted;
    wanted.subject = "Quarterly figures";
    const qint32 found = Store(InBox, wanted), other = Store(InBox);
    Open(InBox, 1);
    QFile::remove(ShellNotice());

    view->SpeedButton("SpeedButtonSearch")->click();
    auto* search = qobject_cast<TFTrovik*>(view->GetSearchForm());
    ASSERT_NE(search, nullptr);
    const QPointer<TFTrovik> alive(search);
    EXPECT_EQ(search->parentWidget(), view.get());
    EXPECT_TRUE(search->isWindow());
    EXPECT_TRUE(search->isVisible());
    EXPECT_FALSE(search->isModal());
    EXPECT_TRUE(view->isEnabled() && view->MailListView()->isEnabled());
    EXPECT_TRUE(search->findChild<QRadioButton*>("RadioButtonAllFolders")->isChecked());

    search->findChild<QLineEdit*>("EditSubject")->setText("*quarterly*");
    search->findChild<QPushButton*>("ButtonSearch")->click();
    TMailListView* results = search->findChild<TMailListView*>("MailListView");
    ASSERT_EQ(results->Model()->rowCount(), 1);
    EXPECT_EQ(results->Node(0).ID, found);
    EXPECT_EQ(results->Node(0).FolderName, "InBox");
    results->selectionModel()->select(results->Model()->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    search->MarkAsReadActionExecute();
    EXPECT_TRUE(IsRead(found));
    EXPECT_TRUE(WaitFor([&] { return view->Record(found) && view->Record(found)->Read; }, 10000));
    EXPECT_FALSE(view->Record(other)->Read);

    search->findChild<QPushButton*>("Button1")->click();  // "Close" hides it
    EXPECT_FALSE(search->isVisible());
    view->SpeedButton("SpeedButtonSearch")->click();
    EXPECT_EQ(view->GetSearchForm(), search);
    EXPECT_TRUE(search->isVisible());
    EXPECT_EQ(search->findChild<QLineEdit*>("EditSubject")->text(), "*quarterly*");
    EXPECT_EQ(box.count(), 0) << box.lastText().toStdString();

    view.reset();
    EXPECT_TRUE(alive.isNull());
}

TEST(FolderBrowserProgram, OpensTheInboxFromTheTraysShellPath) {
    TempRoot env;
    ASSERT_TRUE(RegisterFolderBrowser(env.binDir()));
    QProcess nuvix;
    nuvix.setProcessChannelMode(QProcess::ForwardedChannels);
    // Split like the tray splits its parameters: the path arrives as one argument.
    nuvix.start(env.binDir() + "/nuvix",
                {"/e,::{20D04FE0-3AEA-1069-A2D8-08002B30309D}\\::{70E0AFE5-8896-4D41-A7B6-9AADE72F4F8D}\\InBox"});
    ASSERT_TRUE(nuvix.waitForStarted(10000));
    const QString read = env.srvBox() + "nuvix.not";
    (void)QTest::qWaitFor([&] { return QFile::exists(read) || nuvix.state() != QProcess::Running; }, 60000);
    nuvix.terminate();
    if (!nuvix.waitForFinished(10000))
        nuvix.kill();
    QFile f(read);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "READ");  // the inbox's view was made inside the loaded library
}
