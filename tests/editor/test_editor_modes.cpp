// Each way of starting the editor, on a real store and a real editing surface: which fields the
// window fills, what the document holds, and which starts end the program (and how).
#include "EditorFixture.h"
#include "MailComponent.h"
#include "QtPrinters.h"
#include "store/MailStore.h"
#include "uWorkDirs.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// A stored HTML message whose subject holds markup and an ampersand, with a Cc and X-Priority 1;
// its lines end in CRLF.
const QByteArray kPlans =
    "From: Bob Stone <bob@example.org>\r\nTo: ann@example.org\r\nCc: cid@example.org\r\n"
    "Subject: Plans <b>&</b>\r\nDate: Mon, 14 Dec 2026 10:00:00 +0000\r\nX-Priority: 1 (Highest)\r\n"
    "MIME-Version: 1.0\r\nContent-Type: text/html; charset=utf-8\r\n\r\n"
    "<html><head><title>t</title></head><body><p>The <b>plan</b> is <i>set</i>.</p></body></html>\r\n";

QString text(const QPlainTextEdit* edit) { return edit->toPlainText(); }

}  // namespace

TEST(EditorModes, EachStartFillsTheWindowForItsMode) {
    EditorFixture f;
    // Two accounts are added; the cases show the one named Work as the sender, with its signature
    // "Best, Work".
    f.AddAccount(QStringLiteral("Other"), false);
    f.AddAccount(QStringLiteral("Work"), true, QStringLiteral("<html><head><style>p{}</style></head><body><p>Best, Work</p></body></html>"));
    // The stored message has a picture and a PDF attached; both count as attachments, and only the
    // picture is previewed in the view.
    const qint64 plans = f.StoreMessage(1, kPlans, {{QStringLiteral("photo.JPG"), QByteArray("jpegbytes")},
                                                   {QStringLiteral("notes.pdf"), QByteArray("%PDF")}});
    const QString id = QString::number(plans);

    // A message file with two attachments of one name: both are listed.
    auto file = NewEmail();
    file->setSubject(QStringLiteral("From a file"));
    file->addTo(QString(), QStringLiteral("x@example.org"));
    file->setHtmlBody(QStringLiteral("<p>file body</p>"));
    file->addDataAttachment(QStringLiteral("same.txt"), "one");
    // The two names differ only in case and both are listed, so this file opens with 2
    // attachments.
    file->addDataAttachment(QStringLiteral("SAME.txt"), "two");
    const QString emlPath = f.root.dir() + QStringLiteral("/Saved Mail.EML");
    file->saveEml(emlPath);

    struct Case {
        QStringList args;
        QString caption;
        QString to, cc, subject;
        int attachments;
        int priority;
        int signatures;  // how often the signature shows in the body
        int headers;     // how often the quotation header does
        const char* bodyText;
    };
    // View lists To and Cc with a trailing ";", reply writes only the sender, reply all adds To
    // and Cc, and forward leaves To empty but keeps both attachments. Priority 1 comes from the
    // message in view, reply and forward, and the other starts show 3. The signature appears once
    // wherever the window composes, and the quotation header once in reply, reply all and forward.
    // "word /nm /rp=" is a new mail, because "/nm" is the first argument that matches.
    const Case cases[] = {
        {{"/pr=" + id}, "View - Plans <b>&</b>", "ann@example.org;", "cid@example.org;", "Plans <b>&</b>", 2, 1, 0, 0, "The plan is set."},
        {{"/rp=" + id}, "Reply - From: Work", "bob@example.org", "", "Re: Plans <b>&</b>", 0, 1, 1, 1, "The plan is set."},
        {{"/RA=" + id}, "ReplyAll - From: Work", "bob@example.org;ann@example.org;cid@example.org;", "",
         "Re: Plans <b>&</b>", 0, 1, 1, 1, "The plan is set."},
        {{"/fw=" + id}, "Forward - From: Work", "", "", "Fw: Plans <b>&</b>", 2, 1, 1, 1, "The plan is set."},
        {{"/nm"}, "New mail - From: Work", "", "", "", 0, 3, 1, 0, ""},
        {{"word", "/nm", "/rp=" + id}, "New mail - From: Work", "", "", "", 0, 3, 1, 0, ""},
        {{"mailto:Ann@Example.ORG;;bob@x.org"}, "Work", "ann@example.org;bob@x.org", "", "", 0, 3, 1, 0, ""},
        {{emlPath}, "File - From: Work", "x@example.org;", "", "From a file", 2, 3, 0, 0, "file body"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        std::unique_ptr<TEditorForm> w = f.Open(c.args);
        // ASSERT_FALSE stops the test if a start ended the program, since the window checks below
        // would then mean nothing.
        ASSERT_FALSE(w->Terminated());
        EXPECT_EQ(w->windowTitle(), c.caption);
        EXPECT_EQ(text(Child<QPlainTextEdit>(*w, "ToEdit")), c.to);
        EXPECT_EQ(text(Child<QPlainTextEdit>(*w, "CCEdit")), c.cc);
        EXPECT_EQ(text(Child<QPlainTextEdit>(*w, "BCCEdit")), QString());
        EXPECT_EQ(Child<QLineEdit>(*w, "SubjectEdit")->text(), c.subject);
        EXPECT_EQ(w->Attachments().size(), c.attachments);
        // The rollout button shows the count in brackets, or plain "Attachments" when there are
        // none.
        EXPECT_EQ(Child<QToolButton>(*w, "AttachmentsJvRolloutButton")->text(),
                  c.attachments ? QStringLiteral("Attachments (%1)").arg(c.attachments) : QStringLiteral("Attachments"));
        EXPECT_EQ(w->MailPriority, c.priority);
        EXPECT_EQ(EditorFixture::CountInText(*w, QStringLiteral("Best, Work")), c.signatures);
        EXPECT_EQ(EditorFixture::CountInText(*w, QStringLiteral("Original Message:")), c.headers);
        EXPECT_TRUE(w->Editor()->bodyText().contains(QString::fromUtf8(c.bodyText)));
        if (c.headers) {
            // The sender's header values stay text in our reply.
            EXPECT_EQ(EditorProbe::eval(*w->Editor(), QStringLiteral("document.querySelectorAll('b').length")).toInt(), 5);  // the message's own and the header's four
            // The subject's markup in the quotation stays text.
            EXPECT_TRUE(w->Editor()->bodyText().contains(QStringLiteral("Plans <b>&</b>")));
        }
        // The start-up's own inserts are no change: closing asks nothing.
        if (w->OpenMode != emView) {
            EXPECT_FALSE(w->Editor()->isDirty());
        }
        // View and composing swap what shows. The view shows the second toolbar and the
        // information panel, while composing shows the editor toolbars and the Edit menu. The
        // document's designMode is "off" in the view and "on" otherwise.
        const bool view = w->OpenMode == emView;
        EXPECT_EQ(Child<QWidget>(*w, "JvToolBar2")->isVisible(), view);
        EXPECT_EQ(Child<QWidget>(*w, "MailInfoPanel")->isVisible(), view);
        EXPECT_EQ(Child<QWidget>(*w, "EditorToolBar")->isVisible(), !view);
        EXPECT_EQ(Child<QWidget>(*w, "TodfsToolBar")->isVisible(), !view);
        EXPECT_EQ(Child<QMenu>(*w, "MenuEdit")->menuAction()->isVisible(), !view);
        EXPECT_EQ(EditorProbe::eval(*w->Editor(), QStringLiteral("document.designMode")).toString(),
                  view ? QStringLiteral("off") : QStringLiteral("on"));
        const QString workDir = w->WorkDirectory;
        // Each window's work directory must be one that IsWorkSubdirectory accepts.
        EXPECT_TRUE(IsWorkSubdirectory(workDir));
        w->close();
        // Closing shows no message box, and the work directory is gone afterwards.
        EXPECT_EQ(f.box.count(), 0) << f.box.lastText().toStdString();
        EXPECT_FALSE(QFileInfo::exists(workDir));  // the work directory goes with the window
    }

    // The view: the information panel as plain text, the pictures previewed below the message.
    std::unique_ptr<TEditorForm> view = f.Open({"/pr=" + id});
    EXPECT_EQ(Child<QLabel>(*view, "SubjectLabel")->text(), QStringLiteral("Plans <b>&</b>"));
    // The plain text format makes the label show the subject's markup literally.
    EXPECT_EQ(Child<QLabel>(*view, "SubjectLabel")->textFormat(), Qt::PlainText);
    EXPECT_TRUE(Child<QLabel>(*view, "FromLabel")->text().contains(QStringLiteral("bob@example.org")));
    EXPECT_FALSE(Child<QLabel>(*view, "DateLabel")->text().isEmpty());
    EXPECT_EQ(EditorFixture::CountInText(*view, QStringLiteral("Attachments Preview:")), 1);
    EXPECT_EQ(EditorFixture::CountInText(*view, QStringLiteral("photo.JPG")), 1);
    // Only the picture is previewed, so the PDF's name does not appear.
    EXPECT_EQ(EditorFixture::CountInText(*view, QStringLiteral("notes.pdf")), 0);
    const QString src = EditorProbe::eval(*view->Editor(), QStringLiteral("document.images[0].src")).toString();
    // The preview's src must name a local file that exists.
    EXPECT_TRUE(QFile::exists(QUrl(src).toLocalFile())) << src.toStdString();
}

// A reply goes where the message asks replies to go (RFC 5322 3.6.2): a mailing list's post
// names the list in Reply-To, its robot in From. Reply all takes the Reply-To addresses in place
// of From's; the quotation still names who wrote it.
TEST(EditorModes, RepliesGoToTheReplyToAddresses) {
    EditorFixture f;
    f.AddAccount(QStringLiteral("Work"), true);
    const QByteArray post =
        "From: List Robot <robot@lists.example>\r\nReply-To: Discuss <discuss@lists.example>\r\n"
        "To: ann@example.org\r\nCc: cid@example.org\r\nSubject: Meeting\r\n"
        "Date: Mon, 14 Dec 2026 10:00:00 +0000\r\n\r\nWho comes?\r\n";
    // Two more versions of the post are stored: one with two Reply-To addresses, and one with no
    // Reply-To, so that From answers.
    QByteArray twoAddresses = post;
    twoAddresses.replace("Reply-To: Discuss <discuss@lists.example>", "Reply-To: discuss@lists.example, Bob <bob@example.org>");
    QByteArray none = post;
    none.replace("Reply-To: Discuss <discuss@lists.example>\r\n", "");
    const QString listed = QString::number(f.StoreMessage(1, post));
    const QString both = QString::number(f.StoreMessage(1, twoAddresses));
    const QString plain = QString::number(f.StoreMessage(1, none));
    struct Case {
        QString start;
        QString to;
    };
    // Addresses follow Reply-To in its header's order, then To, then Cc; only reply all ends each
    // entry with ";", and forward addresses nobody.
    const Case cases[] = {
        {"/rp=" + listed, "discuss@lists.example"},
        {"/ra=" + listed, "discuss@lists.example;ann@example.org;cid@example.org;"},
        {"/fw=" + listed, ""},
        {"/rp=" + both, "discuss@lists.example;bob@example.org"},
        {"/ra=" + both, "discuss@lists.example;bob@example.org;ann@example.org;cid@example.org;"},
        {"/rp=" + plain, "robot@lists.example"},
        {"/ra=" + plain, "robot@lists.example;ann@example.org;cid@example.org;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start.toStdString());
        std::unique_ptr<TEditorForm> w = f.Open({c.start});
        ASSERT_FALSE(w->Terminated());
        EXPECT_EQ(text(Child<QPlainTextEdit>(*w, "ToEdit")), c.to);
        // Cc and Bcc stay empty in every case, reply all included.
        EXPECT_EQ(text(Child<QPlainTextEdit>(*w, "CCEdit")), QString());
        EXPECT_EQ(text(Child<QPlainTextEdit>(*w, "BCCEdit")), QString());
        // The quotation header names From, not Reply-To.
        EXPECT_EQ(EditorFixture::CountInText(*w, QStringLiteral("From: robot@lists.example")), 1);  // who wrote it
        w->close();
    }
    // No message box appears across all seven windows.
    EXPECT_EQ(f.box.count(), 0) << f.box.lastText().toStdString();
}

TEST(EditorModes, StartsThatEndTheProgram) {
    EditorFixture f;
    f.AddAccount(QStringLiteral("Work"), true);
    // A hand-over directory below WorkDir goes when the window does; a directory elsewhere never.
    const QString handOver = CreateWorkSubdirectory();
    // An empty path would mean no hand-over directory was made.
    ASSERT_FALSE(handOver.isEmpty());
    QDir elsewhere(f.root.dir());
    elsewhere.mkpath(QStringLiteral("keep"));
    // Copying /dev/null leaves an empty data.txt in keep.
    QFile::copy(QStringLiteral("/dev/null"), f.root.dir() + QStringLiteral("/keep/data.txt"));

    struct Case {
        QStringList args;
        const char* message;  // "" for none
    };
    // Every start here ends the program. No argument and "/pr=abc" end it without a box, and each
    // of the others shows exactly one.
    const Case cases[] = {
        {{}, ""},
        {{"/pr=abc"}, ""},
        {{"/rp=99999"}, "Error loading mail"},
        {{f.root.dir() + "/missing.eml"}, "Missing file , %1/missing.eml"},
        {{"/mapisend=" + handOver + "gone.eml"}, "Error sending by MAPI"},
        {{"/mapisend=" + f.root.dir() + "/keep/gone.eml"}, "Error sending by MAPI"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        const int before = f.box.count();
        std::unique_ptr<TEditorForm> w = f.Open(c.args);
        // The window is destroyed before the box is checked and before the next case starts.
        EXPECT_TRUE(w->Terminated());
        w.reset();
        // Only the missing-file text holds %1, and arg fills it with the root folder.
        const QString expected = QString::fromUtf8(c.message).arg(f.root.dir());
        if (expected.isEmpty()) {
            EXPECT_EQ(f.box.count(), before);
        } else {
            EXPECT_EQ(f.box.lastText(), expected);
            EXPECT_EQ(f.box.count(), before + 1);
        }
    }
    // The hand-over directory is removed even though the file named in it never existed, while the
    // file in keep survives its own failed hand-over.
    EXPECT_FALSE(QFileInfo::exists(handOver));
    EXPECT_TRUE(QFileInfo::exists(f.root.dir() + QStringLiteral("/keep/data.txt")));
}

TEST(EditorModes, AHandedOverMessageIsSentFromOurAccount) {
    EditorFixture f;
    f.AddAccount(QStringLiteral("Work"), true);
    const QString handOver = CreateWorkSubdirectory();
    auto mapi = NewEmail();
    mapi->setSubject(QStringLiteral("Report"));
    mapi->addTo(QStringLiteral("Ann"), QStringLiteral("ann@example.org"));
    mapi->setPlainTextBody(QStringLiteral("See the report."));
    mapi->addDataAttachment(QStringLiteral("report.txt"), "figures");
    // The handed-over message is written as a file inside the hand-over directory.
    mapi->saveEml(handOver + QStringLiteral("{11111111-2222-3333-4444-555555555555}.eml"));

    std::unique_ptr<TEditorForm> w =
        f.Open({QStringLiteral("/mapisend=") + handOver + QStringLiteral("{11111111-2222-3333-4444-555555555555}.eml")});
    ASSERT_FALSE(w->Terminated());
    // The caption is the account name alone.
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Work"));
    // The display name is dropped, and the address ends in ";".
    EXPECT_EQ(Child<QPlainTextEdit>(*w, "ToEdit")->toPlainText(), QStringLiteral("ann@example.org;"));
    EXPECT_EQ(w->Attachments().size(), 1);
    EXPECT_TRUE(w->Editor()->bodyText().contains(QStringLiteral("See the report.")));
    // Sending shows no box and removes the hand-over directory.
    w->MenuItemSendMailClick();
    EXPECT_EQ(f.box.count(), 0) << f.box.lastText().toStdString();
    EXPECT_FALSE(QFileInfo::exists(handOver));
    // The sent message is looked up in the folder that FolderOfType(2) returns.
    QSqlQuery q = MailStore::run(f.root.db(), QStringLiteral("select Sender, Attachements, FromSMTPID from Mail where ID_Folder=?"),
                                 {f.FolderOfType(2)});
    ASSERT_TRUE(q.next());
    // The sender is the account's own address, one attachment is recorded, and FromSMTPID is set
    // above 0.
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("work@example.org"));
    EXPECT_EQ(q.value(1).toInt(), 1);
    EXPECT_GT(q.value(2).toInt(), 0);
}
