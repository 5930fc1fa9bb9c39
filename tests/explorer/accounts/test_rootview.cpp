// The root panel inside the folder view, as the mail folders' library registers it: the view of
// the root shows it filled from the store, a change notification refreshes its folder status, the
// SMTP dialog's signature file goes to the view's work directory, the language file names its
// pages, and views of other folders make none.
#include "../ViewFixture.h"
#include "AccountsTestHelpers.h"
#include "RootPanelRegistration.h"
#include "frFilterList.h"
#include "uRootPanel.h"
#include "uSMTPAccount.h"
#include "ui_uRootPanel.h"

#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

namespace {

class RootView : public ViewFixture {
protected:
    void SetUp() override { RegisterRootPanel(); }
    void TearDown() override { TMailListSxShellViewForm::SetRootPageFactory(nullptr); }

    TRootPanel* Panel() const { return qobject_cast<TRootPanel*>(view->RootPage()); }
    // "name total/unread" of a folder in the status list.
    QString Status(const QString& folder) const {
        const QTreeWidget* list = Panel()->Controls().FolderStatusListView;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->text(0) == folder)
                return list->topLevelItem(i)->text(1) + "/" + list->topLevelItem(i)->text(2);
        return QStringLiteral("none");
    }
};

}  // namespace

TEST_F(RootView, TheRootShowsTheFilledPanelAndFollowsChanges) {
    env.exec("insert into POP3_Account (email, Active, pop3, UserName, Pop3Port, InBoxID) "
             "values ('jo@example.org', 1, 'pop.example.org', 'jo', 110, ?)",
             {int(InBox)});
    TestMessage read;
    read.read = true;
    Store(InBox);
    Store(InBox, read);
    Open(Root, 0);
    TRootPanel* panel = Panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(view->RootPanel()->isAncestorOf(panel));
    ASSERT_EQ(panel->Controls().CheckListBoxPopAccounts->count(), 1);
    EXPECT_EQ(panel->Controls().CheckListBoxPopAccounts->item(0)->text(), "jo@example.org");
    EXPECT_EQ(Status("InBox"), "2/1");
    ASSERT_NE(panel->FrameFilterList(), nullptr);

    // A change announced through the notification file, as any view or program writes it.
    Store(InBox);
    view->NotifyShellChange();
    EXPECT_TRUE(WaitFor([&] { return Status("InBox") == "3/2"; }, 10000)) << Status("InBox").toStdString();

    // The signature of a new SMTP account passes through the view's work directory.
    QString footerFile;
    panel->ShowModal = [&](QDialog& dialog) {
        if (auto* smtp = dynamic_cast<TFormSTMPAccount*>(&dialog))
            footerFile = smtp->FooterFile;
        return int(QDialog::Rejected);
    };
    panel->Controls().PageControl1->setCurrentWidget(panel->Controls().TabSheetServerSettings);
    panel->Controls().ButtonNewSMTPAccount->click();
    ASSERT_FALSE(view->MailWorkDir().isEmpty());
    EXPECT_TRUE(footerFile.startsWith(view->MailWorkDir())) << footerFile.toStdString();
    EXPECT_TRUE(footerFile.endsWith(".html"));
    EXPECT_EQ(box.count(), 0) << box.lastText().toStdString();
}

TEST_F(RootView, OnlyTheRootMakesThePanelAndTheLanguageFileNamesItsPages) {
    ASSERT_TRUE(WriteLanguageFile(env, "[MailListForm]\nTabSheetAbout=Info\nSpeedButtonReply=Antworten\n"
                                       "[FrameFilterList]\nButtonAdd=Hinzu\n"));
    Open(InBox, 1);
    EXPECT_EQ(view->RootPage(), nullptr);
    EXPECT_EQ(view->findChild<TFrameFilterList*>(), nullptr);

    Open(Root, 0);
    TRootPanel* panel = Panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->Controls().PageControl1->tabText(0), "Info");
    EXPECT_EQ(panel->Controls().PageControl1->tabText(1), "Server settings");
    EXPECT_EQ(view->SpeedButton("SpeedButtonReply")->text(), "Antworten");
    ASSERT_NE(panel->FrameFilterList(), nullptr);
    EXPECT_EQ(panel->FrameFilterList()->findChild<QPushButton*>("ButtonAdd")->text(), "Hinzu");
    EXPECT_EQ(box.count(), 0) << box.lastText().toStdString();
}
