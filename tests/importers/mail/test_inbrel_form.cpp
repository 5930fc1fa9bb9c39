// The mail import wizard on the real store, with hand-built Outlook Express store files and
// fake Outlook data.
#include "ConfiguredOutlook.h"
#include "DbxBuilder.h"
#include "EmailObject.h"
#include "FakeOutlook.h"
#include "LocalizedPst.h"
#include "MailComponent.h"
#include "ScriptedMessageBox.h"
#include "TempRoot.h"
#include "settings/Registry.h"
#include "uInbrel.h"
#include "uWizardPages.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

QByteArray message(const char* subject, const char* uidl = nullptr) {
    QByteArray m = QByteArray("From: Ann <ann@example.org>\r\nTo: bob@example.org\r\nSubject: ") + subject + "\r\n";
    if (uidl)
        m += QByteArray("X-UIDL: ") + uidl + "\r\n";
    return m + "\r\nText of " + subject + "\r\n";
}

class InbrelForm : public ::testing::Test {
protected:
    TempRoot env;
    ScriptedMessageBox box;
    QString storeDir = env.dir() + QStringLiteral("/Outlook Express");
    std::shared_ptr<FakeOutlook> outlook = std::make_shared<FakeOutlook>();

    void SetUp() override {
        MailComponentInit();
        outlook->available = false;
    }

    // A store: "Inbox" with mail, "Projekte" with one message, "news" with articles only, and a
    // folder record without a file. The store root is recorded without a trailing separator.
    void makeStore() {
        QDir().mkpath(storeDir);
        TRegistry reg;
        reg.OpenKey(QStringLiteral("\\Software\\Microsoft\\Outlook Express"), true);
        reg.WriteString(QStringLiteral("Store Root"), storeDir);
        DbxBuilder folders;
        folders.index({folders.folder("Inbox", "Inbox.dbx"), folders.folder("Projekte", "Projekte.dbx"),
                       folders.folder("news", "news.dbx"), folders.object({DbxAttr::string(2, "NoFile"), DbxAttr::value(6, 1)})});
        folders.save(storeDir + QStringLiteral("/Folders.dbx"));
        DbxBuilder inbox;
        inbox.index({inbox.message(message("first", "u-1")), inbox.message(message("second")), inbox.message({})});
        inbox.save(storeDir + QStringLiteral("/Inbox.dbx"));
        DbxBuilder projekte;
        projekte.index({projekte.message(message("plan", "u-2"))});
        projekte.save(storeDir + QStringLiteral("/PROJEKTE.DBX"));
        DbxBuilder news;
        news.index({news.message(message("article"), "comp.lang.c")});
        news.save(storeDir + QStringLiteral("/news.dbx"));
    }

    QStringList items(const TImportMailForm& form) const {
        QStringList out;
        for (int i = 0; i < form.CheckList()->count(); ++i)
            out << form.CheckList()->item(i)->text();
        return out;
    }
    void check(TImportMailForm& form, const QString& text) {
        for (int i = 0; i < form.CheckList()->count(); ++i)
            if (form.CheckList()->item(i)->text() == text)
                form.CheckList()->item(i)->setCheckState(Qt::Checked);
    }
    // Names `bytes`, written as a data file, in the settings; the source the program makes of it.
    std::shared_ptr<IOutlookSource> configuredDataFile(const QByteArray& bytes) {
        const QString path = env.dir() + QStringLiteral("/outlook.pst");
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
        f.close();
        TRegistry reg;
        reg.OpenKey(QStringLiteral("\\Software\\Morvane\\Nuvix\\Import"), true);
        reg.WriteString(QStringLiteral("OutlookDataFile"), path);
        return NewConfiguredOutlookSource();
    }
    // Opens the wizard on a data file holding the localized drafts and inbox, and imports both.
    void importDraftsAndInbox(const QByteArray& bytes) {
        TImportMailForm form(configuredDataFile(bytes));
        form.FormCreate();
        EXPECT_EQ(box.count(), 0) << box.lastText().toStdString();
        EXPECT_EQ(items(form), (QStringList{"Drafts (Outlook)", "Inbox (Outlook)"}));
        check(form, QStringLiteral("Drafts (Outlook)"));
        check(form, QStringLiteral("Inbox (Outlook)"));
        form.ButtonNext()->click();
        EXPECT_EQ(form.Pages().PageIndex(), 2);
        EXPECT_EQ(box.count(), 0) << box.lastText().toStdString();
        EXPECT_EQ(form.Label("ImportCounterLabel")->text(), "Imported messages 10");
        EXPECT_EQ(mailIn(QStringLiteral("Draft")), MovedToDrafts);
        EXPECT_EQ(mailIn(QStringLiteral("InBox")), 10 - MovedToDrafts);
    }
    int mailIn(const QString& folderName) const {
        return env.scalar("select count(*) from Mail m join Folder f on f.ID=m.ID_FOLDER where f.NAME=?", {folderName}).toInt();
    }
};

}  // namespace

TEST_F(InbrelForm, OutlookExpressFoldersAreOfferedImportedAndImportedAgain) {
    makeStore();
    for (int run = 1; run <= 2; ++run) {
        TImportMailForm form(outlook);
        form.FormCreate();
        EXPECT_EQ(items(form), (QStringList{"Inbox (Outlook Express)", "Projekte (Outlook Express)"}));
        EXPECT_EQ(form.Pages().PageIndex(), 0);
        EXPECT_FALSE(form.ButtonPrev()->isEnabled());
        EXPECT_EQ(form.ButtonNext()->text(), "Cancel");
        check(form, QStringLiteral("Inbox (Outlook Express)"));
        check(form, QStringLiteral("Projekte (Outlook Express)"));
        EXPECT_EQ(form.ButtonNext()->text(), "Next");
        form.ButtonNext()->click();  // enters the import page, which imports at once
        EXPECT_EQ(form.Pages().PageIndex(), 2);
        EXPECT_EQ(form.ButtonNext()->text(), "Finish");
        EXPECT_FALSE(form.ButtonPrev()->isEnabled());
        EXPECT_EQ(form.Label("ImportCounterLabel")->text(), "Imported messages 4");  // every message handled
        EXPECT_EQ(form.Label("LabelSubject")->text(), "plan");
        EXPECT_TRUE(QDir(form.WorkDirectory()).isEmpty());
    }
    // First run: three in InBox (one of them empty), one in the new folder. Second run: only
    // the messages without a UIDL come again.
    EXPECT_EQ(mailIn(QStringLiteral("InBox")), 3 + 2);
    EXPECT_EQ(mailIn(QStringLiteral("Projekte")), 1);
    EXPECT_EQ(env.scalar("select FOLDER_TYPE || '/' || ID_PARENT from Folder where NAME='Projekte'").toString(), "9/1");
    EXPECT_EQ(env.scalar("select group_concat(UIDL, ',') from (select UIDL from UID where UserName='' order by UIDL)").toString(),
              "u-1,u-2");
    EXPECT_EQ(env.scalar("select count(distinct UID) from Mail").toInt(), 6);
}

TEST_F(InbrelForm, AFolderOfKnownMessagesIsStillMadeAndAnUnreadableFileSkipsItsFolder) {
    makeStore();
    env.exec("insert into UID (UIDL, UserName) values ('u-2', 'someone')");
    TImportMailForm form(outlook);
    form.FormCreate();
    check(form, QStringLiteral("Inbox (Outlook Express)"));
    check(form, QStringLiteral("Projekte (Outlook Express)"));
    QFile::remove(storeDir + QStringLiteral("/Inbox.dbx"));  // gone after the list was made
    form.ButtonNext()->click();
    EXPECT_EQ(form.Pages().PageIndex(), 2);
    ASSERT_EQ(box.count(), 1);
    EXPECT_TRUE(box.lastText().contains("Inbox.dbx"));
    EXPECT_EQ(mailIn(QStringLiteral("InBox")), 0);
    EXPECT_EQ(mailIn(QStringLiteral("Projekte")), 0);
    EXPECT_EQ(env.scalar("select count(*) from Folder where NAME='Projekte'").toInt(), 1);
    EXPECT_EQ(form.Label("ImportCounterLabel")->text(), "Imported messages 1");
}

// A damaged folder file whose index points at one message thousands of times.
TEST_F(InbrelForm, AMessageObjectIsImportedOnceHoweverManyEntriesPointAtIt) {
    makeStore();
    DbxBuilder inbox;
    const qint32 once = inbox.message(message("once"));
    inbox.setRoot(inbox.node(std::vector<DbxEntry>(3000, DbxEntry{once, 0})));
    inbox.setItemCount(3000);
    inbox.save(storeDir + QStringLiteral("/Inbox.dbx"));
    TImportMailForm form(outlook);
    form.FormCreate();
    check(form, QStringLiteral("Inbox (Outlook Express)"));
    form.ButtonNext()->click();
    EXPECT_EQ(form.Pages().PageIndex(), 2);
    EXPECT_EQ(form.Label("ImportCounterLabel")->text(), "Imported messages 1");
    EXPECT_EQ(mailIn(QStringLiteral("InBox")), 1);
    EXPECT_EQ(env.scalar("select Subject from Mail").toString(), "once");
}

TEST_F(InbrelForm, OutlookFoldersWithItemsAreOfferedAndImportedWhileTheWindowStaysPut) {
    outlook->available = true;
    OutlookMailItem item;
    item.subject = QStringLiteral("from outlook");
    item.senderName = QStringLiteral("Ann");
    item.to = QStringLiteral("Bob");
    item.attachments = {{QStringLiteral("a.txt"), "a", QString()}};
    outlook->folders[olFolderInbox] = {item, item, item};
    outlook->folders[olFolderOutbox] = {};
    outlook->folders[olFolderSentMail] = {item};
    TImportMailForm form(outlook);
    form.show();
    form.FormCreate();
    EXPECT_EQ(items(form), (QStringList{"Inbox (Outlook)", "SentMail (Outlook)"}));
    check(form, QStringLiteral("Inbox (Outlook)"));

    QStringList counts;
    bool stayed = true;
    outlook->beforeItem = [&](int, int index) {
        counts << form.Label("LabelCount")->text();
        // During the import both buttons are inert and the window refuses to close.
        EXPECT_FALSE(form.ButtonNext()->isEnabled());
        EXPECT_FALSE(form.ButtonPrev()->isEnabled());
        form.close();
        stayed = stayed && form.isVisible();
        form.ButtonNext()->click();
    };
    form.ButtonNext()->click();
    EXPECT_TRUE(stayed);
    EXPECT_EQ(counts, (QStringList{"", "1", "2"}));
    EXPECT_EQ(form.Label("LabelCount")->text(), "3");
    EXPECT_EQ(outlook->itemsHandedOut, 3);
    EXPECT_EQ(form.Label("ImportCounterLabel")->text(), "Imported messages 3");
    EXPECT_EQ(mailIn(QStringLiteral("InBox")), 3);
    EXPECT_EQ(env.scalar("select count(*) from Attachements").toInt(), 3);
    form.ButtonNext()->click();  // Finish
    EXPECT_FALSE(form.isVisible());
}

TEST_F(InbrelForm, WithoutSourcesNoPageIsCurrentAndNextLeadsToCancel) {
    TImportMailForm form(outlook);
    form.show();
    form.FormCreate();
    EXPECT_EQ(form.Pages().PageIndex(), -1);
    EXPECT_EQ(form.ButtonNext()->text(), "Next");
    form.ButtonNext()->click();
    EXPECT_EQ(form.Pages().PageIndex(), 0);
    EXPECT_EQ(form.CheckList()->count(), 0);
    EXPECT_EQ(form.ButtonNext()->text(), "Cancel");
    form.ButtonNext()->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(env.scalar("select count(*) from Mail").toInt(), 0);
}

// A real data file of a Japanese Outlook (受信トレイ, 下書き), whose messages each hold a nameless,
// empty attachment record: its inbox and drafts are offered and imported whole.
TEST_F(InbrelForm, ALocalizedDataFileIsOfferedAndImported) {
    importDraftsAndInbox(LocalizedPst());
    EXPECT_EQ(env.scalar("select count(*) from Attachements").toInt(), 0);

    const QByteArray stored = env.scalar("select Mail from Mail where Subject like 'Re: [PR] Extend access%'").toByteArray();
    std::unique_ptr<EmailObject> mail = EmailObject::fromBytes(stored);
    EXPECT_EQ(mail->fromName(), "John Gemignani");
    EXPECT_EQ(mail->fromAddress(), "john.gemignani@bitnine.net");
    EXPECT_EQ(mail->date().toUTC(), QDateTime(QDate(2023, 12, 27), QTime(18, 32, 25), Qt::UTC));
    EXPECT_TRUE(mail->header(QStringLiteral("Cc")).contains("commits@age.apache.org"));
    EXPECT_TRUE(mail->plainTextBody().contains("Please also provide one for PG15.")) << mail->plainTextBody().left(200).toStdString();
}

// Damaged data files: the program says so once and goes on with what it can offer. A folder whose
// listing ends the reader is named and left out; the other folders are read by a new reader and
// offered.
TEST_F(InbrelForm, ADamagedDataFileIsReportedAndNotOffered) {
    makeStore();
    const QByteArray localized = LocalizedPst();
    struct Case {
        const char* what;
        QByteArray bytes;
        const char* text;  // what the user is told of the data file at outlook.pst
        QStringList offered;
        const char* imported;  // the folder the offered Outlook folder goes to
        int messages;
    };
    // At open: the inbox's container class without a type (libpst crashes on it). While listing:
    // the subnode list of the second inbox message, or of the first drafts message, claiming
    // 65,281 entries.
    QByteArray atOpen = localized, inboxListing = localized, draftsListing = localized;
    atOpen[29430] = '\0';
    inboxListing[19331] = '\xFF';
    draftsListing[29571] = '\xFF';
    const QStringList outlookExpress = {"Inbox (Outlook Express)", "Projekte (Outlook Express)"};
    const Case cases[] = {
        {"at open", atOpen, "The Outlook data file \"%1\" is damaged and cannot be read.", outlookExpress, nullptr, 0},
        {"the inbox", inboxListing,
         "The folder \"Inbox\" of the Outlook data file \"%1\" is damaged and cannot be read; it is left out.",
         outlookExpress + QStringList{"Drafts (Outlook)"}, "Draft", MovedToDrafts},
        {"the drafts", draftsListing,
         "The folder \"Drafts\" of the Outlook data file \"%1\" is damaged and cannot be read; it is left out.",
         outlookExpress + QStringList{"Inbox (Outlook)"}, "InBox", 10 - MovedToDrafts},
    };
    for (const Case& c : cases) {
        const int before = box.count();
        TImportMailForm form(configuredDataFile(c.bytes));
        form.FormCreate();
        ASSERT_EQ(box.count(), before + 1) << c.what;
        EXPECT_EQ(box.lastText(), QString::fromUtf8(c.text).arg(env.dir() + QStringLiteral("/outlook.pst"))) << c.what;
        EXPECT_EQ(box.shown().back().icon, MsgIcon::Warning);
        EXPECT_EQ(items(form), c.offered) << c.what;
        if (!c.imported)
            continue;
        for (const QString& item : c.offered)
            if (item.endsWith(QLatin1String("(Outlook)")))
                check(form, item);
        form.ButtonNext()->click();
        EXPECT_EQ(form.Pages().PageIndex(), 2) << c.what;
        EXPECT_EQ(box.count(), before + 1) << c.what << box.lastText().toStdString();
        EXPECT_EQ(mailIn(QString::fromLatin1(c.imported)), c.messages) << c.what;
        env.exec("delete from Mail");
    }
}

// Each message's recipients as readpst reads them (To dev@age.apache.org, and one Cc), also from
// a copy that records no drafts folder, whose drafts are found by their name (下書き).
TEST_F(InbrelForm, OutlookMessagesKeepTheirRecipients) {
    const QString pullRequest = QStringLiteral("Re: [PR] Extend access(->, ->>), addition and subtraction operators(#1258) [age]");
    const QByteArray copies[] = {LocalizedPst(), LocalizedPst({.name = QStringLiteral(u"下書き"), .entryId = false, .containerClass = {}})};
    for (const QByteArray& bytes : copies) {
        env.exec("delete from Mail");
        importDraftsAndInbox(bytes);
        const QStringList ids = env.scalar("select group_concat(ID) from Mail").toString().split(u',');
        EXPECT_EQ(ids.size(), 10);
        for (const QString& id : ids) {
            auto column = [&](const char* name) { return env.scalar(QStringLiteral("select %1 from Mail where ID=?").arg(name), {id}); };
            const QString subject = column("Subject").toString();
            const bool copied = subject == pullRequest;
            EXPECT_EQ(column("Recipients").toString(), "dev@age.apache.org;") << subject.toStdString();
            EXPECT_EQ(column("coalesce(CC, '')").toString(), copied ? "commits@age.apache.org;" : "") << subject.toStdString();
            std::unique_ptr<EmailObject> mail = EmailObject::fromBytes(column("Mail").toByteArray());
            ASSERT_EQ(mail->numTo(), 1) << subject.toStdString();
            EXPECT_EQ(mail->toAddr(0), "dev@age.apache.org");
            ASSERT_EQ(mail->numCc(), copied ? 1 : 0) << subject.toStdString();
            if (copied) {
                EXPECT_EQ(mail->ccAddr(0), "commits@age.apache.org");
            }
        }
    }
}

// The real sample holds only a folder of its own name: no default folder of Outlook. The window
// says so instead of showing an empty list; beside Outlook Express folders too.
TEST_F(InbrelForm, ADataFileWithoutMailFoldersSaysSo) {
    QFile sample(MailingListPst());
    ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
    const QByteArray bytes = sample.readAll();
    for (bool withStore : {false, true}) {
        if (withStore)
            makeStore();
        TImportMailForm form(configuredDataFile(bytes));
        form.show();
        form.FormCreate();
        EXPECT_EQ(box.count(), 0) << box.lastText().toStdString();
        EXPECT_EQ(form.Pages().PageIndex(), 0);
        const QLabel* note = form.Label("NoMailFolderLabel");
        ASSERT_NE(note, nullptr);
        EXPECT_TRUE(note->isVisible());
        EXPECT_EQ(note->text(), QStringLiteral("No mail folder of the Outlook data file \"%1/outlook.pst\" could be found.").arg(env.dir()));
        EXPECT_EQ(form.CheckList()->isVisible(), withStore);
        EXPECT_EQ(items(form), withStore ? (QStringList{"Inbox (Outlook Express)", "Projekte (Outlook Express)"}) : QStringList());
        EXPECT_EQ(form.ButtonNext()->text(), "Cancel");
    }
    // A data file whose folders are found shows no such note.
    TImportMailForm found(configuredDataFile(LocalizedPst()));
    found.show();
    found.FormCreate();
    EXPECT_FALSE(found.Label("NoMailFolderLabel")->isVisible());
}
