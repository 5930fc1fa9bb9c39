// Saving and sending from the editor window on a real store, and the road to the real SMTP test
// server: reply, Send, and the tray program's send step delivers it with its attachments.
#include "EditorFixture.h"
#include "MailComponent.h"
#include "MailNet.h"
#include "MemoryPasswordStore.h"
#include "MhtConverter.h"
#include "ModalDialogs.h"
#include "QtPrinters.h"
#include "TestServers.h"
#include "AttachmentStrip.h"
#include "store/MailStore.h"
#include "uSendReceiveCycle.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QBuffer>
#include <QImage>
#include <QTimer>
#include <QFile>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>
#include <QWebEngineView>
#include <functional>
#include <gtest/gtest.h>

namespace {

// A received HTML message with a bold word inside a table cell and a picture whose source is a
// local file URL; the reply test checks that the quoted HTML keeps the bold text and that the
// local file is not packed into the stored reply.
const QByteArray kQuestion =
    "From: Bob Stone <bob@example.org>\r\nTo: me@example.org\r\nSubject: Lunch?\r\n"
    "Date: Mon, 14 Dec 2026 10:00:00 +0000\r\nMIME-Version: 1.0\r\nContent-Type: text/html; charset=utf-8\r\n\r\n"
    "<html><body><table><tr><td>Shall we have <b>lunch</b> on Friday?</td></tr></table>"
    "<img src=\"file:///etc/hostname\"></body></html>\r\n";

// The condition is appended to a fixed "select count(*) from Mail where" prefix, and `values` are
// bound to its ? marks in order, so "ID_Folder=?" with {outbox} counts the rows in that folder.
int countRows(const TempRoot& root, const QString& where, const QVariantList& values = {}) {
    return root.scalar(QStringLiteral("select count(*) from Mail where ") + where, values).toInt();
}

// The window is activated and waited for, then the web view is given focus. The caret is moved to
// the start before typing, so typed words land above the signature and the quoted part. If the
// text never appears, the failure message shows whether the window is active, which widget has
// focus, the page's selection anchor, its offset, focus and designMode, and the whole body HTML.
void typeInto(TEditorForm& w, const QString& text) {
    w.activateWindow();
    QTest::qWaitForWindowActive(&w);
    w.Editor()->view()->setFocus();
    // Keys reach the page only once it knows it has the focus.
    ASSERT_TRUE(QTest::qWaitFor([&] { return EditorProbe::eval(*w.Editor(), QStringLiteral("document.hasFocus()")).toBool(); }, 20000));
    // Typed text goes in at the top of the document, which is why the reply tests find it before
    // "Original Message:".
    w.Editor()->caretToStart();
    // This is the same no-op script round trip as in clickIntoMessage, made before the key events
    // start.
    EditorProbe::eval(*w.Editor(), QStringLiteral("true"));
    EditorProbe::type(*w.Editor(), text);
    // Waits up to 20 seconds for the typed text to show in the body.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.Editor()->bodyText().contains(text); }, 20000))
        << text.toStdString() << " active=" << w.isActiveWindow() << " focus="
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none") << " "
        << EditorProbe::eval(*w.Editor(), QStringLiteral("String(getSelection().anchorNode && getSelection().anchorNode.nodeName)+':'+getSelection().anchorOffset+':'+document.hasFocus()+':'+document.designMode")).toString().toStdString()
        << " " << w.Editor()->bodyHtml().toStdString();
}

// A message in a thread: it answers <start.0@example.org>.
const QByteArray kThreaded =
    "From: Bob Stone <bob@example.org>\r\nTo: me@example.org\r\nSubject: Lunch?\r\n"
    "Message-ID: <lunch.1@example.org>\r\nIn-Reply-To: <start.0@example.org>\r\n"
    "References: <start.0@example.org>\r\nDate: Mon, 14 Dec 2026 10:00:00 +0000\r\nMIME-Version: 1.0\r\n"
    "Content-Type: text/plain; charset=utf-8\r\n\r\nShall we have lunch on Friday?\r\n";

// A short name for the application's focus widget, which the Tab-order test compares with named
// child widgets.
QWidget* focused() { return QApplication::focusWidget(); }

// Waits until the page knows it has the keyboard, as it must before keys reach it.
bool pageHasFocus(TEditorForm& w) {
    // Polls the page for up to 20000 ms and returns false on timeout, so callers wrap it in
    // ASSERT_TRUE.
    return QTest::qWaitFor([&] { return EditorProbe::eval(*w.Editor(), QStringLiteral("document.hasFocus()")).toBool(); },
                           20000);
}

// Clicks into the message `y` pixels below its top, as a person starts to write there.
void clickIntoMessage(TEditorForm& w, int y) {
    // What the start-up put into the document is there before a person can reach it.
    EditorProbe::eval(*w.Editor(), QStringLiteral("true"));
    // The click goes to the view's focus proxy, the child widget that takes the input events, and
    // not to the view itself.
    QWidget* surface = w.Editor()->view()->focusProxy();
    ASSERT_NE(surface, nullptr);
    // The x position is fixed at 12 pixels; the reply test passes y = 8, which lands on the top
    // line of the message, above the quotation header.
    QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(12, y));
    ASSERT_TRUE(pageHasFocus(w));
}

// Types with real key events and waits until the page has taken them.
void typeKeys(TEditorForm& w, const QString& keys) {
    // The wait looks for the trimmed keys, so " works." counts as arrived once "works." is in the
    // body text.
    EditorProbe::type(*w.Editor(), keys);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.Editor()->bodyText().contains(keys.trimmed()); }, 20000)) << keys.toStdString();
}

// The files the HTML of `delivered` shows as pictures once a reader unpacks it as the preview does.
QList<QByteArray> picturesShown(const QByteArray& delivered) {
    // The temporary directory and everything unpacked into it are removed when this function
    // returns, so each picture is read into memory inside the loop.
    QTemporaryDir dir;
    QFile mht(dir.filePath(QStringLiteral("delivered.mht")));
    // If the file cannot be written, an empty list is returned, the same result as a message that
    // shows no picture.
    if (!mht.open(QIODevice::WriteOnly))
        return {};
    mht.write(delivered);
    mht.close();
    // The message is unpacked into page.html, with its parts in a "parts" folder beside it inside
    // the same directory.
    NewMhtConverter()->unpackMht(mht.fileName(), dir.path(), QStringLiteral("page.html"), QStringLiteral("parts"));
    QFile page(dir.filePath(QStringLiteral("page.html")));
    if (!page.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> pictures;
    // Captures the src value of every img tag. The match ignores case and needs white space before
    // "src", so an attribute such as data-src is not taken.
    static const QRegularExpression img(QStringLiteral("<img[^>]*\\ssrc=\"([^\"]*)\""), QRegularExpression::CaseInsensitiveOption);
    for (const QRegularExpressionMatch& m : img.globalMatch(QString::fromUtf8(page.readAll()))) {
        // The src is a percent-encoded path relative to the unpacked page. For example,
        // parts/a%20b.png is decoded to parts/a b.png and looked up inside the temporary
        // directory.
        QFile picture(dir.filePath(QUrl::fromPercentEncoding(m.captured(1).toUtf8())));
        // A src that points at no readable file yields "missing: " followed by the src, so a
        // failed comparison names the broken reference rather than showing an empty entry.
        pictures << (picture.open(QIODevice::ReadOnly) ? picture.readAll() : QByteArray("missing: ") + m.captured(1).toUtf8());
    }
    return pictures;
}

// The tray program's send step run once; it meets no problem.
void RunSendStep() {
    // Prepare, then Load, then SendOutbox, all for a send-only cycle. The ASSERTs return from this
    // void helper only, so callers wrap it in ASSERT_NO_FATAL_FAILURE.
    TSendReceiveCycle cycle;
    // The spy is connected before any step runs, so every Problem signal is counted; on failure
    // the first argument of the first signal is printed.
    QSignalSpy problems(&cycle, &ISendReceiveCycle::Problem);
    ASSERT_TRUE(cycle.Prepare(CycleKind::SendOnly));
    ASSERT_TRUE(cycle.Load(CycleKind::SendOnly));
    cycle.SendOutbox();
    EXPECT_EQ(problems.size(), 0) << (problems.isEmpty() ? "" : problems.at(0).at(0).toString().toStdString());
}

// The tray program's send step run once: what the server took from `sender`, by subject.
QHash<QString, SmtpDelivery> SendOutboxBySubject(const QString& sender) {
    // Deliveries are filtered by the sender, and each test makes its sender unique, so mail left
    // on the shared test server by other tests is not counted.
    RunSendStep();
    QHash<QString, SmtpDelivery> delivered;
    for (const SmtpDelivery& d : smtpDeliveriesFrom(sender))
        delivered.insert(EmailObject::fromBytes(d.data)->subject(), d);
    return delivered;
}

}  // namespace

// Each test gets a fresh EditorFixture and an in-memory password store. The store is installed as
// the keyring in SetUp and removed in TearDown, and the test servers are trusted while the fixture
// lives. Accounts are added with AddSendingAccount before a window is opened.
class EditorSend : public ::testing::Test {
protected:
    void SetUp() override {
        // Network set-up comes first, before any account, window or send cycle is used.
        MailNetInit();
        Keyring::install(keyring);
    }
    // The keyring is uninstalled so that nothing reads this fixture's password store after the
    // fixture is gone.
    void TearDown() override { Keyring::install(nullptr); }
    // The default account, sending through the test server over STARTTLS.
    qint64 AddSendingAccount(const QString& address) {
        const TestServers& s = TestServers::get();
        // Adds the row of the default sending account: the test server's host and user, the given
        // address, the STARTTLS port with SmtpSSL set, and a footer that the editor adds as the
        // signature "-- Me, at work". Returns the new row's ID.
        const qint64 id = f.root.exec(
            QStringLiteral("insert into SMTP_Account (AccountName, smtp, UserName, EMail, SmtpPort, SecurePassword, "
                           "SmtpSSL, Footer, \"Default\") values ('Me', ?, ?, ?, ?, 1, 1, ?, 1)"),
            {s.host, s.smtpUser, address, s.smtpStartTls, QStringLiteral("<p>-- Me, at work</p>")});
        // The password is stored under "smtp/" plus the account ID; for example, account 1 is
        // stored under "smtp/1".
        keyring->write(QStringLiteral("smtp/%1").arg(id), s.smtpPassword);
        return id;
    }

    // A new message filled in by `fill` and sent with the send button: it leaves the window.
    void SendFromNewEditor(const std::function<void(TEditorForm&)>& fill) {
        // "/nm" opens an empty new message.
        std::unique_ptr<TEditorForm> w = f.Open({QStringLiteral("/nm")});
        fill(*w);
        // Sends by clicking the real Send tool button, not by calling the menu slot.
        QTest::mouseClick(Child<QToolButton>(*w, "SendMailJvSpeedButton"), Qt::LeftButton);
        // A hidden window means the message went out. Otherwise the text of the last message box
        // explains why.
        ASSERT_TRUE(w->isHidden()) << f.box.lastText().toStdString();
    }
    // The tray's send step after `count` messages were sent without a word to the person: what the
    // server took, by subject.
    QHash<QString, SmtpDelivery> DeliveredBySubject(const QString& sender, int count) {
        // Sending must not have shown any message box, or its text is printed.
        EXPECT_EQ(f.box.count(), 0) << f.box.lastText().toStdString();
        const QHash<QString, SmtpDelivery> delivered = SendOutboxBySubject(sender);
        // One delivery per case; a subject that came twice, or a message that was lost, changes
        // the count.
        EXPECT_EQ(delivered.size(), count);
        return delivered;
    }

    // Provides the temporary store root (root), window opening (Open), and the scripted message
    // box (box), which records each text it shows and gives back the answer set in advance.
    EditorFixture f;
    // Shared with the global keyring while the test runs; AddSendingAccount writes the SMTP
    // password into it.
    std::shared_ptr<MemoryPasswordStore> keyring = std::make_shared<MemoryPasswordStore>();
    // Lets the send cycle accept the test servers' certificates for as long as the fixture lives.
    TrustTestServers trust;
};

TEST_F(EditorSend, AReplyGoesToTheOutboxAndTheTraySendsItWithItsAttachments) {
    // A sender address unique to this run, so only this test's deliveries are picked up from the
    // server.
    const QString sender = uniqueTestName(QStringLiteral("reply")) + QStringLiteral("@example.org");
    const qint64 account = AddSendingAccount(sender);
    const qint64 question = f.StoreMessage(1, kQuestion);
    // The file name contains a space, which must survive into the stored row and the delivered
    // attachment.
    const QString attachment = f.root.dir() + QStringLiteral("/menu card.pdf");
    QFile pdf(attachment);
    ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
    pdf.write("%PDF-1.4 menu");
    pdf.close();

    // "/rp=" followed by an ID opens a reply to that stored message.
    std::unique_ptr<TEditorForm> w = f.Open({QStringLiteral("/rp=%1").arg(question)});
    ASSERT_FALSE(w->Terminated());
    // The answered message keeps its HTML below one header and one signature.
    EXPECT_EQ(EditorProbe::eval(*w->Editor(), QStringLiteral("document.querySelector('table:not([id]) td b').textContent"))
                  .toString(),
              QStringLiteral("lunch"));
    EXPECT_EQ(EditorFixture::CountInText(*w, QStringLiteral("Original Message:")), 1);
    EXPECT_EQ(EditorFixture::CountInText(*w, QStringLiteral("-- Me, at work")), 1);
    const QString text = w->Editor()->bodyText();
    // The order in the body is the signature, then the quotation header, then the quoted text.
    EXPECT_LT(text.indexOf(QStringLiteral("-- Me, at work")), text.indexOf(QStringLiteral("Original Message:")));
    EXPECT_LT(text.indexOf(QStringLiteral("Original Message:")), text.indexOf(QStringLiteral("Shall we have")));

    typeInto(*w, QStringLiteral("Yes, at noon."));
    auto file = std::make_unique<TFileAttachement>();
    file->Path = attachment;
    file->FileName = QStringLiteral("menu card.pdf");
    // The attachment's ownership moves to the window.
    w->AddAttachmentItem(std::move(file));
    w->MenuItemSendMailClick();
    EXPECT_EQ(f.box.count(), 0) << f.box.lastText().toStdString();
    EXPECT_TRUE(w->isHidden());  // sent: the window closed without a question

    // Folder type 2 is the outbox. The columns are read by position: 0 ID, 1 UID, 2 Subject, 3
    // Attachements, 4 FromSMTPID, 5 Recipients, 6 Mail.
    QSqlQuery out = MailStore::run(f.root.db(), QStringLiteral("select ID, UID, Subject, Attachements, FromSMTPID, Recipients, Mail "
                                                               "from Mail where ID_Folder=?"),
                                   {f.FolderOfType(2)});
    ASSERT_TRUE(out.next());
    EXPECT_EQ(out.value(2).toString(), QStringLiteral("Re: Lunch?"));
    // The row flags one attachment, yet the stored raw mail has none. The file is recorded in the
    // Attachements table by UID, and it is added when the message is delivered, as the check on
    // the delivered copy shows.
    EXPECT_EQ(out.value(3).toInt(), 1);
    EXPECT_EQ(out.value(4).toLongLong(), account);
    // Recipients are stored as a list in which each address ends with a semicolon.
    EXPECT_EQ(out.value(5).toString(), QStringLiteral("bob@example.org;"));
    const std::unique_ptr<EmailObject> stored = EmailObject::fromBytes(out.value(6).toByteArray());
    EXPECT_EQ(stored->numAttachments(), 0);
    // No priority was chosen, so the normal value 3 is written.
    EXPECT_EQ(stored->header(QStringLiteral("X-Priority")), QStringLiteral("3"));
    EXPECT_EQ(stored->mailer(), QStringLiteral("Nuvix by Morvane"));
    EXPECT_TRUE(stored->htmlBody().contains(QStringLiteral("Yes, at noon.")));
    // A local file the received mail pointed at is never carried out with the reply.
    EXPECT_TRUE(stored->htmlBody().contains(QStringLiteral("file:///etc/hostname")));
    // Nothing was packed as a related part, so the local file URL stays only a reference in the
    // HTML and its content does not travel.
    EXPECT_FALSE(out.value(6).toByteArray().contains("multipart/related"));
    EXPECT_TRUE(stored->plainTextBody().contains(QStringLiteral("Yes, at noon.")));
    EXPECT_EQ(f.root.scalar(QStringLiteral("select FileName from Attachements where UID=?"), {out.value(1)}).toString(),
              QStringLiteral("menu card.pdf"));
    // The outbox holds exactly this one message.
    EXPECT_FALSE(out.next());
    // Releases the open query before the next queries run on the same database.
    out.finish();
    // The answered message is marked as replied to.
    EXPECT_EQ(f.root.scalar(QStringLiteral("select Replyed from Mail where ID=?"), {question}).toInt(), 1);
    // bob was no contact: he is one now.
    EXPECT_EQ(f.root.scalar(QStringLiteral("select count(*) from Contacts where EMail='bob@example.org'")).toInt(), 1);

    // The tray program's send step delivers it, attachment and all.
    ASSERT_NO_FATAL_FAILURE(RunSendStep());
    // Exactly one delivery from this sender: the reply.
    const QList<SmtpDelivery> sent = smtpDeliveriesFrom(sender);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].recipients, QStringList({QStringLiteral("bob@example.org")}));
    const std::unique_ptr<EmailObject> delivered = EmailObject::fromBytes(sent[0].data);
    EXPECT_EQ(delivered->subject(), QStringLiteral("Re: Lunch?"));
    ASSERT_EQ(delivered->numAttachments(), 1);
    EXPECT_EQ(delivered->attachmentFileName(0), QStringLiteral("menu card.pdf"));
    EXPECT_EQ(delivered->attachmentData(0), QByteArray("%PDF-1.4 menu"));
    EXPECT_TRUE(delivered->htmlBody().contains(QStringLiteral("lunch")));
    // After delivery the outbox is empty, and the message is now in the folder of type 5.
    EXPECT_EQ(countRows(f.root, QStringLiteral("ID_Folder=?"), {f.FolderOfType(2)}), 0);
    EXPECT_EQ(countRows(f.root, QStringLiteral("ID_Folder=?"), {f.FolderOfType(5)}), 1);
}

TEST_F(EditorSend, ADraftIsSavedReopenedAndReplaced) {
    AddSendingAccount(QStringLiteral("me@example.org"));
    std::unique_ptr<TEditorForm> w = f.Open({QStringLiteral("/nm")});
    // The recipient fields are QPlainTextEdit widgets; the subject is a QLineEdit.
    Child<QPlainTextEdit>(*w, "ToEdit")->setPlainText(QStringLiteral("ann@example.org"));
    Child<QLineEdit>(*w, "SubjectEdit")->setText(QStringLiteral("Draft one"));
    typeInto(*w, QStringLiteral("first words"));
    // "Send later" saves the message to the folder of type 3, the drafts, and closes the window.
    w->MenuItemSendLaterClick();
    ASSERT_TRUE(w->isHidden());
    const int drafts = f.FolderOfType(3);
    // Takes the ID of the only row in the drafts; a missing row would give 0, which fails the next
    // check.
    const qint64 draft = f.root.scalar(QStringLiteral("select ID from Mail where ID_Folder=?"), {drafts}).toLongLong();
    ASSERT_GT(draft, 0);

    // Reopened: the signature it was saved with is not added again.
    w = f.Open({QStringLiteral("/ed=%1").arg(draft)});
    // The title is built from the account name, 'Me'.
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Draft - From: Me"));
    EXPECT_EQ(Child<QLineEdit>(*w, "SubjectEdit")->text(), QStringLiteral("Draft one"));
    EXPECT_EQ(EditorFixture::CountInText(*w, QStringLiteral("-- Me, at work")), 1);
    EXPECT_EQ(EditorFixture::CountInText(*w, QStringLiteral("first words")), 1);
    typeInto(*w, QStringLiteral("more"));
    w->MenuItemSendLaterClick();  // replaces the draft
    ASSERT_TRUE(w->isHidden());
    // An invalid result means no row, so the old draft row was deleted and not only moved.
    EXPECT_FALSE(f.root.scalar(QStringLiteral("select ID from Mail where ID=?"), {draft}).isValid());
    const qint64 second = f.root.scalar(QStringLiteral("select ID from Mail where ID_Folder=?"), {drafts}).toLongLong();
    // The drafts hold one row, the new one; its ID was read just before this check.
    EXPECT_EQ(countRows(f.root, QStringLiteral("ID_Folder=?"), {drafts}), 1);

    // Sending an opened draft keeps the draft.
    w = f.Open({QStringLiteral("/ed=%1").arg(second)});
    // Reopening the saved draft still shows the signature exactly once.
    EXPECT_EQ(EditorFixture::CountInText(*w, QStringLiteral("-- Me, at work")), 1);
    w->MenuItemSendMailClick();
    ASSERT_TRUE(w->isHidden());
    // Sending the reopened draft leaves the draft row in place and adds one message to the outbox.
    EXPECT_EQ(countRows(f.root, QStringLiteral("ID_Folder=?"), {drafts}), 1);
    EXPECT_EQ(countRows(f.root, QStringLiteral("ID_Folder=?"), {f.FolderOfType(2)}), 1);
    EXPECT_EQ(f.box.count(), 0) << f.box.lastText().toStdString();
}

TEST_F(EditorSend, TextBeyondLatin1RoundTrips) {
    AddSendingAccount(QStringLiteral("me@example.org"));
    struct Case {
        const char* subject;
        const char* body;
        const char* charset;
    };
    // The first case fits in Latin-1 and is expected to be stored as iso-8859-1; the Greek and
    // Japanese text of the second case needs utf-8.
    const Case cases[] = {
        {"Grüße", "Schöne Grüße", "iso-8859-1"},
        {"Ωμέγα 日本 — ok", "Καλημέρα 日本語のテキスト", "utf-8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.subject);
        std::unique_ptr<TEditorForm> w = f.Open({QStringLiteral("/nm")});
        Child<QPlainTextEdit>(*w, "ToEdit")->setPlainText(QStringLiteral("ann@example.org"));
        Child<QLineEdit>(*w, "SubjectEdit")->setText(QString::fromUtf8(c.subject));
        // The body is inserted as HTML at the caret rather than typed, so no keyboard focus is
        // needed.
        w->Editor()->caretToStart();
        w->Editor()->insertHtml(QStringLiteral("<p>%1</p>").arg(QString::fromUtf8(c.body)));
        w->MenuItemSendMailClick();
        ASSERT_TRUE(w->isHidden());
        // "order by ID desc" takes the newest row, because the outbox keeps the earlier case's
        // message: the second pass finds two rows.
        QSqlQuery q = MailStore::run(f.root.db(), QStringLiteral("select Subject, Mail from Mail where ID_Folder=? order by ID desc"),
                                     {f.FolderOfType(2)});
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString(), QString::fromUtf8(c.subject));
        const std::unique_ptr<EmailObject> stored = EmailObject::fromBytes(q.value(1).toByteArray());
        EXPECT_EQ(stored->subject(), QString::fromUtf8(c.subject));
        EXPECT_TRUE(stored->htmlBody().contains(QString::fromUtf8(c.body)));
        EXPECT_TRUE(stored->plainTextBody().contains(QString::fromUtf8(c.body)));
        // The charset name is compared in lower case, so the case of the label written in the
        // message does not matter.
        EXPECT_EQ(stored->bodyCharset().toLower(), QString::fromUtf8(c.charset));
    }
}

// Before any account is set up, what the person wrote is kept as a draft when they close the
// window; sending it says why it cannot go and keeps the window.
TEST_F(EditorSend, WithoutAnAccountADraftIsKeptAndSendingSaysWhy) {
    std::unique_ptr<TEditorForm> w = f.Open({QStringLiteral("/nm")});
    Child<QPlainTextEdit>(*w, "ToEdit")->setPlainText(QStringLiteral("ann@example.org"));
    Child<QLineEdit>(*w, "SubjectEdit")->setText(QStringLiteral("Before the account"));
    typeInto(*w, QStringLiteral("kept words"));
    // With no account in the store, sending stops with a message and puts nothing in the outbox.
    w->MenuItemSendMailClick();
    EXPECT_EQ(f.box.lastText(), QStringLiteral("There is no sending account to send this message from"));
    EXPECT_FALSE(w->isHidden());
    EXPECT_EQ(countRows(f.root, QStringLiteral("ID_Folder=?"), {f.FolderOfType(2)}), 0);

    // The box's answer is set before the close, which asks the question and gets Yes.
    f.box.answer(MsgResult::Yes);
    w->close();
    EXPECT_EQ(f.box.lastText(), QStringLiteral("Do you want to save the mail to \"Draft\"?"));
    ASSERT_TRUE(w->isHidden());
    // The draft is found by its subject in the folder of type 3.
    const qint64 draft = f.root.scalar(QStringLiteral("select ID from Mail where ID_Folder=? and Subject='Before the account'"),
                                       {f.FolderOfType(3)}).toLongLong();
    ASSERT_GT(draft, 0);
    w = f.Open({QStringLiteral("/ed=%1").arg(draft)});
    // Only the start of the To field is compared.
    EXPECT_TRUE(Child<QPlainTextEdit>(*w, "ToEdit")->toPlainText().startsWith(QStringLiteral("ann@example.org")));
    EXPECT_EQ(EditorFixture::CountInText(*w, QStringLiteral("kept words")), 1);
}

TEST_F(EditorSend, ChecksBeforeSendingAndTheCloseQuestion) {
    AddSendingAccount(QStringLiteral("me@example.org"));
    const int outbox = f.FolderOfType(2);
    const int drafts = f.FolderOfType(3);

    std::unique_ptr<TEditorForm> w = f.Open({QStringLiteral("/nm")});
    // Cc alone is no recipient.
    Child<QPlainTextEdit>(*w, "CCEdit")->setPlainText(QStringLiteral("cc@example.org"));
    w->MenuItemSendMailClick();
    EXPECT_EQ(f.box.lastText(), QStringLiteral("Message missing recipients"));
    EXPECT_FALSE(w->isHidden());
    // No subject: No keeps the window, OK sends.
    Child<QPlainTextEdit>(*w, "ToEdit")->setPlainText(QStringLiteral("ann@example.org"));
    // No is given to the missing-subject question, so the window stays and nothing is queued.
    f.box.answer(MsgResult::No);
    w->MenuItemSendMailClick();
    EXPECT_EQ(f.box.lastText(), QStringLiteral("Message missing Subject, OK?"));
    EXPECT_FALSE(w->isHidden());
    EXPECT_EQ(countRows(f.root, QStringLiteral("ID_Folder=?"), {outbox}), 0);
    f.box.answer(MsgResult::Ok);
    w->MenuItemSendMailClick();
    EXPECT_TRUE(w->isHidden());
    // With OK the message is queued with an empty subject.
    EXPECT_EQ(countRows(f.root, QStringLiteral("ID_Folder=? and Subject=''"), {outbox}), 1);

    // Untouched: closes without a question.
    int shown = f.box.count();
    // A new window that was not changed closes with no new message box, as the unchanged count
    // shows.
    w = f.Open({QStringLiteral("/nm")});
    w->close();
    EXPECT_TRUE(w->isHidden());
    EXPECT_EQ(f.box.count(), shown);

    // A typed subject or recipient and a removed attachment are unsaved work as typed text is:
    // Cancel keeps the window with them.
    const qint64 forwarded = f.StoreMessage(1, kQuestion, {{QStringLiteral("menu.pdf"), QByteArray("%PDF")}});
    // Each change names what it edits, the start argument of the window, and the edit made; the
    // attachment case starts as "/fw=" followed by the ID, a forward of a message with one
    // attachment.
    struct Change {
        const char* what;
        QString start;
        std::function<void(TEditorForm&)> make;
    };
    const Change changes[] = {
        {"subject", QStringLiteral("/nm"), [](TEditorForm& t) { QTest::keyClicks(Child<QLineEdit>(t, "SubjectEdit"), "Plans"); }},
        {"to", QStringLiteral("/nm"), [](TEditorForm& t) { QTest::keyClicks(Child<QPlainTextEdit>(t, "ToEdit"), "bo"); }},
        {"bcc", QStringLiteral("/nm"), [](TEditorForm& t) { QTest::keyClicks(Child<QPlainTextEdit>(t, "BCCEdit"), "x"); }},
        {"attachment removed", QStringLiteral("/fw=%1").arg(forwarded),
         [](TEditorForm& t) {
             // Selects the forwarded attachment, the first item in the list, and deletes it
             // through the attachment list.
             Child<QListWidget>(t, "AttachMentJvListView")->item(0)->setSelected(true);
             t.AttachmentList()->DeleteSelectedAttachments();
         }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        // Assigning the new window destroys the one from the previous pass.
        w = f.Open({c.start});
        c.make(*w);
        // The count is taken after the change, so exactly one new box is expected from leaving.
        shown = f.box.count();
        f.box.answer(MsgResult::Cancel);
        // Leaving through the menu asks the same save question as closing the window.
        w->MenuItemExitClick();
        ASSERT_EQ(f.box.count(), shown + 1);
        EXPECT_EQ(f.box.lastText(), QStringLiteral("Do you want to save the mail to \"Draft\"?"));
        EXPECT_FALSE(w->isHidden());
        // No discards the change and closes, so no draft is saved by these cases.
        f.box.answer(MsgResult::No);
        w->close();
    }
    // None of the cases left a draft behind.
    EXPECT_EQ(countRows(f.root, QStringLiteral("ID_Folder=?"), {drafts}), 0);

    // Typed text: Cancel keeps the window, No closes without saving.
    w = f.Open({QStringLiteral("/nm")});
    // The text is typed with real key events, so the window counts as changed.
    typeInto(*w, QStringLiteral("hello"));
    f.box.answer(MsgResult::Cancel);
    w->close();
    EXPECT_EQ(f.box.lastText(), QStringLiteral("Do you want to save the mail to \"Draft\"?"));
    EXPECT_FALSE(w->isHidden());
    f.box.answer(MsgResult::No);
    w->close();
    EXPECT_TRUE(w->isHidden());
    EXPECT_EQ(countRows(f.root, QStringLiteral("ID_Folder=?"), {drafts}), 0);

    // Only a file attached: the question comes; Yes saves the draft as it is, unchecked.
    w = f.Open({QStringLiteral("/nm")});
    // The only change is an attached file; registryFile gives a file that exists in the store
    // root.
    auto file = std::make_unique<TFileAttachement>();
    file->Path = f.root.registryFile();
    file->FileName = QStringLiteral("registry.json");
    w->AddAttachmentItem(std::move(file));
    shown = f.box.count();
    f.box.answer(MsgResult::Yes);
    w->close();
    // The question came once and, with Yes, the window closed.
    EXPECT_EQ(f.box.count(), shown + 1);
    EXPECT_TRUE(w->isHidden());
    // The draft was saved with its attachment flag set, although it has neither a recipient nor a
    // subject: saving a draft runs none of the send checks.
    EXPECT_EQ(countRows(f.root, QStringLiteral("ID_Folder=? and Attachements=1"), {drafts}), 1);
}



TEST_F(EditorSend, WhatAPersonTypesIsDelivered) {
    const QString sender = uniqueTestName(QStringLiteral("typed")) + QStringLiteral("@example.org");
    AddSendingAccount(sender);
    // The threaded message that the reply later answers.
    const qint64 lunch = f.StoreMessage(1, kThreaded);

    // A new message, every field typed with the keyboard and Tab, sent with the Send button.
    std::unique_ptr<TEditorForm> w = f.Open({QStringLiteral("/nm")});
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    // A new message starts with the focus in the To field.
    ASSERT_EQ(focused(), Child<QWidget>(*w, "ToEdit"));
    QTest::keyClicks(focused(), QStringLiteral("ann@example.org"));
    // The Tab order has two stops between To and Subject, so three Tabs are needed.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(focused(), Qt::Key_Tab);
    ASSERT_EQ(focused(), Child<QWidget>(*w, "SubjectEdit"));
    QTest::keyClicks(focused(), QStringLiteral("Typed by hand"));
    // One Tab from the subject moves the focus into the page.
    QTest::keyClick(focused(), Qt::Key_Tab);
    ASSERT_TRUE(pageHasFocus(*w));
    typeKeys(*w, QStringLiteral("Hello Ann, these words were typed."));
    QTest::mouseClick(Child<QToolButton>(*w, "SendMailJvSpeedButton"), Qt::LeftButton);
    ASSERT_TRUE(w->isHidden()) << f.box.lastText().toStdString();

    // A reply: a click at the top of the message, words typed, some made bold with the tool bar.
    w = f.Open({QStringLiteral("/rp=%1").arg(lunch)});
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    // Clicks near the top of the reply, above the quotation, as a person does before writing.
    clickIntoMessage(*w, 8);
    typeKeys(*w, QStringLiteral("Yes, "));
    // A click and the next key take different ways into the page: the test waits for the
    // click to arrive, as a person's next key comes later anyway.
    const auto bold = [&] {
        QTest::mouseClick(Child<QToolButton>(*w, "ToolButtonBold"), Qt::LeftButton);
        return EditorProbe::eval(*w->Editor(), QStringLiteral("document.queryCommandState('bold')")).toBool();
    };
    ASSERT_TRUE(bold());
    typeKeys(*w, QStringLiteral("noon"));
    ASSERT_FALSE(bold());
    typeKeys(*w, QStringLiteral(" works."));
    QTest::mouseClick(Child<QToolButton>(*w, "SendMailJvSpeedButton"), Qt::LeftButton);
    ASSERT_TRUE(w->isHidden()) << f.box.lastText().toStdString();
    EXPECT_EQ(f.box.count(), 0) << f.box.lastText().toStdString();

    ASSERT_NO_FATAL_FAILURE(RunSendStep());
    const QList<SmtpDelivery> sent = smtpDeliveriesFrom(sender);
    // Two deliveries, the new message and the reply, in no fixed order, so the two are swapped
    // when the first is not the new one.
    ASSERT_EQ(sent.size(), 2);
    std::unique_ptr<EmailObject> fresh = EmailObject::fromBytes(sent[0].data);
    std::unique_ptr<EmailObject> reply = EmailObject::fromBytes(sent[1].data);
    if (fresh->subject() != QStringLiteral("Typed by hand"))
        std::swap(fresh, reply);
    EXPECT_EQ(fresh->subject(), QStringLiteral("Typed by hand"));
    EXPECT_EQ(fresh->toAddr(0), QStringLiteral("ann@example.org"));
    EXPECT_TRUE(fresh->plainTextBody().contains(QStringLiteral("Hello Ann, these words were typed."))) << fresh->plainTextBody().toStdString();
    EXPECT_TRUE(fresh->htmlBody().contains(QStringLiteral("Hello Ann, these words were typed."))) << fresh->htmlBody().toStdString();
    // A new message answers nothing, so it has no In-Reply-To.
    EXPECT_TRUE(fresh->header(QStringLiteral("In-Reply-To")).isEmpty());

    const QString plain = reply->plainTextBody();
    const QString html = reply->htmlBody();
    EXPECT_EQ(reply->subject(), QStringLiteral("Re: Lunch?"));
    for (const char* word : {"Yes,", "noon", "works."})
        EXPECT_TRUE(plain.contains(QLatin1String(word)) && html.contains(QLatin1String(word))) << word << "\n" << html.toStdString();
    // In the plain text, the typed words come before the quotation header, which comes before the
    // quoted text.
    EXPECT_LT(plain.indexOf(QStringLiteral("works.")), plain.indexOf(QStringLiteral("Original Message:"))) << plain.toStdString();
    EXPECT_LT(plain.indexOf(QStringLiteral("Original Message:")), plain.indexOf(QStringLiteral("Shall we have lunch")))
        << plain.toStdString();
    // Only "noon" was typed while bold was on, so it alone is wrapped in <b>.
    EXPECT_TRUE(html.contains(QStringLiteral("<b>noon</b>"))) << html.toStdString();
    // The quotation header is well-formed, with the sender's address in its link.
    EXPECT_TRUE(html.contains(QStringLiteral("href=\"mailto:bob@example.org\">bob@example.org</a>"))) << html.toStdString();
    // An empty mailto link, or a stray "<i=", would show a quotation header built from missing or
    // broken parts.
    EXPECT_FALSE(html.contains(QStringLiteral("href=\"mailto:\"")));
    EXPECT_FALSE(html.contains(QStringLiteral("<i=")));
    // Threaded under the message it answers.
    EXPECT_EQ(reply->header(QStringLiteral("In-Reply-To")).trimmed(), QStringLiteral("<lunch.1@example.org>"));
    EXPECT_EQ(reply->header(QStringLiteral("References")).simplified(),
              QStringLiteral("<start.0@example.org> <lunch.1@example.org>"));
}

TEST_F(EditorSend, AnswersAndTheirDraftsCarryTheThread) {
    AddSendingAccount(QStringLiteral("me@example.org"));
    const qint64 lunch = f.StoreMessage(1, kThreaded);
    // A hostile header: only well-formed identifiers go on.
    QByteArray odd = kThreaded;
    // The References now hold one valid identifier and three that are not: "<bad id@x>" has a
    // space, "junk" has no angle brackets, and "<no-at-sign>" has no @.
    odd.replace("References: <start.0@example.org>", "References: <ok.1@example.org> <bad id@x> junk <no-at-sign>");
    odd.replace("<lunch.1@example.org>", "<odd.2@example.org>");
    const qint64 oddOne = f.StoreMessage(1, odd);
    const QString thread = QStringLiteral("<start.0@example.org> <lunch.1@example.org>");

    // Parses the newest row, by ID, in the folder of the given type.
    auto lastStored = [&](int folderType) {
        return EmailObject::fromBytes(
            f.root.scalar(QStringLiteral("select Mail from Mail where ID_Folder=? order by ID desc"), {f.FolderOfType(folderType)})
                .toByteArray());
    };
    struct Case {
        QString start;
        QString inReplyTo, references;
    };
    const Case cases[] = {
        {QStringLiteral("/rp=%1").arg(lunch), QStringLiteral("<lunch.1@example.org>"), thread},
        {QStringLiteral("/ra=%1").arg(lunch), QStringLiteral("<lunch.1@example.org>"), thread},
        {QStringLiteral("/fw=%1").arg(lunch), QStringLiteral("<lunch.1@example.org>"), thread},
        {QStringLiteral("/rp=%1").arg(oddOne), QStringLiteral("<odd.2@example.org>"),
         QStringLiteral("<ok.1@example.org> <odd.2@example.org>")},
        {QStringLiteral("/nm"), QString(), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start.toStdString());
        std::unique_ptr<TEditorForm> w = f.Open({c.start});
        Child<QPlainTextEdit>(*w, "ToEdit")->setPlainText(QStringLiteral("ann@example.org"));
        Child<QLineEdit>(*w, "SubjectEdit")->setText(QStringLiteral("Thread"));
        w->MenuItemSendMailClick();
        ASSERT_TRUE(w->isHidden());
        const std::unique_ptr<EmailObject> stored = lastStored(2);
        // An absent header is compared as an empty string.
        EXPECT_EQ(stored->header(QStringLiteral("In-Reply-To")).trimmed(), c.inReplyTo);
        EXPECT_EQ(stored->header(QStringLiteral("References")).simplified(), c.references);
    }

    // A reply kept as a draft and sent later keeps its place in the thread.
    std::unique_ptr<TEditorForm> w = f.Open({QStringLiteral("/rp=%1").arg(lunch)});
    // The reply is saved as a draft without any change.
    w->MenuItemSendLaterClick();
    ASSERT_TRUE(w->isHidden());
    // The draft's ID is read from the drafts folder, which holds only this reply.
    const qint64 draft = f.root.scalar(QStringLiteral("select ID from Mail where ID_Folder=?"), {f.FolderOfType(3)}).toLongLong();
    w = f.Open({QStringLiteral("/ed=%1").arg(draft)});
    // Sending the reopened draft must give the same In-Reply-To and References as a direct reply.
    w->MenuItemSendMailClick();
    ASSERT_TRUE(w->isHidden());
    const std::unique_ptr<EmailObject> sent = lastStored(2);
    EXPECT_EQ(sent->header(QStringLiteral("In-Reply-To")).trimmed(), QStringLiteral("<lunch.1@example.org>"));
    EXPECT_EQ(sent->header(QStringLiteral("References")).simplified(), thread);
    EXPECT_EQ(f.box.count(), 0) << f.box.lastText().toStdString();
}

TEST_F(EditorSend, AThemeChosenFromTheMenuIsInTheDeliveredMessage) {
    const QString sender = uniqueTestName(QStringLiteral("theme")) + QStringLiteral("@example.org");
    AddSendingAccount(sender);
    // An 8x8 picture in one colour, saved as PNG into memory; the theme row stores it as the
    // theme's image.
    QImage sky(8, 8, QImage::Format_RGB32);
    sky.fill(QColor(0x80, 0xC0, 0xFF));
    QByteArray png;
    QBuffer buffer(&png);
    // QImage::save opens the buffer itself for writing.
    sky.save(&buffer, "PNG");
    // A rule as earlier versions stored it, with empty values.
    f.root.exec(QStringLiteral("insert into Themes (Mood, Name, Info, CSS, Image) values (?,?,?,?,?)"),
                {QStringLiteral("Calm"), QStringLiteral("Sky"),
                 QStringLiteral("[Author]\r\nName=a\r\n\r\n[Version]\r\nVer=1\r\n\r\n[Image]\r\nName=sky.png\r\n\r\n"),
                 QStringLiteral("body {  background-color: #FFEECC; background-repeat: no-repeat;background-position: center "
                                "center;font-family: ;font-size: 14pt; background-attachment: scroll;left: auto; clip:  "
                                "rect(   ); font-style: Italic; color: #123456;font-weight: bold}"),
                 png});

    std::unique_ptr<TEditorForm> w = f.Open({QStringLiteral("/nm")});
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    Child<QPlainTextEdit>(*w, "ToEdit")->setPlainText(QStringLiteral("ann@example.org"));
    Child<QLineEdit>(*w, "SubjectEdit")->setText(QStringLiteral("Sky"));
    // Themes -> Calm -> Sky, chosen with the keyboard in the drop-down.
    bool chosen = false;
    // Clicking the arrow button opens the drop-down in its own event loop and returns only when
    // the drop-down closes. The keys are therefore sent from a zero-delay timer that runs inside
    // that loop.
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 10000));
        QWidget* moods = QApplication::activePopupWidget();
        // Down selects the first mood, Calm, and Right opens its submenu. The next wait lasts
        // until a different popup, the submenu, is active.
        QTest::keyClick(moods, Qt::Key_Down);
        QTest::keyClick(moods, Qt::Key_Right);
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activePopupWidget() != moods; }, 10000));
        // Down and Return in the submenu pick its first theme, Sky.
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Down);
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Return);
        chosen = true;
    });
    QTest::mouseClick(Child<QToolButton>(*w, "ThemesJvArrowButton"), Qt::LeftButton);
    // Waits until the timer has made the choice, for up to 20 seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return chosen; }, 20000));
    // The body shows it at once.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // rgb(255, 238, 204) is the computed form of the theme's #FFEECC: FF is 255, EE is 238
            // and CC is 204.
            return EditorProbe::eval(*w->Editor(), QStringLiteral("getComputedStyle(document.body).backgroundColor")).toString() ==
                   QStringLiteral("rgb(255, 238, 204)");
        },
        20000));
    // #123456 gives 0x12 = 18, 0x34 = 52 and 0x56 = 86.
    EXPECT_EQ(EditorProbe::eval(*w->Editor(), QStringLiteral("getComputedStyle(document.body).color")).toString(),
              QStringLiteral("rgb(18, 52, 86)"));
    w->MenuItemSendMailClick();
    ASSERT_TRUE(w->isHidden()) << f.box.lastText().toStdString();

    ASSERT_NO_FATAL_FAILURE(RunSendStep());
    const QList<SmtpDelivery> sent = smtpDeliveriesFrom(sender);
    ASSERT_EQ(sent.size(), 1);
    const std::unique_ptr<EmailObject> delivered = EmailObject::fromBytes(sent[0].data);
    const QString html = delivered->htmlBody();
    for (const char* part : {"background-color: #FFEECC", "color: #123456", "font-size: 14pt", "font-weight: bold"})
        EXPECT_TRUE(html.contains(QLatin1String(part))) << part << "\n" << html.toStdString();
    // The theme's empty font-family and clip declarations are left out of the delivered HTML,
    // while the declarations that have values are kept.
    EXPECT_FALSE(html.contains(QStringLiteral("font-family: ;")));
    EXPECT_FALSE(html.contains(QStringLiteral("clip")));
    // The picture travels with the message as the body's background.
    EXPECT_TRUE(html.contains(QStringLiteral("background=\"cid:"))) << html.toStdString();
    EXPECT_TRUE(sent[0].data.contains("image/png"));
}

// What a person chooses for a message besides its text reaches the server: the priority from the
// drop-down, the return-receipt request from the check box or the Message menu, and a picture put
// into the text with Insert Picture, which travels inside the message.
TEST_F(EditorSend, ChosenPriorityReceiptAndPictureReachTheServer) {
    const QString sender = uniqueTestName(QStringLiteral("options")) + QStringLiteral("@example.org");
    AddSendingAccount(sender);
    // The file name has a space and a '#', both of which need encoding in a URL, so picturesShown
    // must decode the src to find the file.
    const QString picture = f.root.dir() + QStringLiteral("/red dot #1.png");
    // A 3x2 picture; its saved bytes are read back in order to compare them with what the receiver
    // unpacks.
    QImage dot(3, 2, QImage::Format_RGB32);
    dot.fill(QColor(200, 40, 40));
    ASSERT_TRUE(dot.save(picture, "PNG"));
    QFile pictureFile(picture);
    ASSERT_TRUE(pictureFile.open(QIODevice::ReadOnly));
    const QByteArray pictureBytes = pictureFile.readAll();

    // Makes a step that triggers the window's QAction with the given object name.
    auto trigger = [](const char* item) { return [item](TEditorForm& w) { Child<QAction>(w, item)->trigger(); }; };
    struct Case {
        QString subject;
        std::function<void(TEditorForm&)> choose;
        // Expected values: 1 for high, 3 for normal, 5 for low.
        QString priority;  // X-Priority as delivered
        bool receipt;
        bool picture;
    };
    const Case cases[] = {
        {QStringLiteral("nothing chosen"), [](TEditorForm&) {}, QStringLiteral("3"), false, false},
        {QStringLiteral("high"), trigger("PopupMenuItemHighPrio"), QStringLiteral("1"), false, false},
        {QStringLiteral("low"), trigger("PopupMenuItemLow"), QStringLiteral("5"), false, false},
        {QStringLiteral("high, then normal again"),
         [&](TEditorForm& w) {
             trigger("PopupMenuItemHighPrio")(w);
             trigger("PopupMenuItemNormal")(w);
         },
         QStringLiteral("3"), false, false},
        {QStringLiteral("receipt from the check box"),
         [](TEditorForm& w) { QTest::mouseClick(Child<QCheckBox>(w, "ReturnReceiptCheckBox"), Qt::LeftButton); },
         QStringLiteral("3"), true, false},
        {QStringLiteral("receipt from the menu, high"),
         [&](TEditorForm& w) {
             trigger("MenuItemRequestReadReceipt")(w);
             trigger("PopupMenuItemHighPrio")(w);
         },
         QStringLiteral("1"), true, false},
        {QStringLiteral("receipt asked and taken back"),
         [&](TEditorForm& w) {
             // Triggering the receipt item twice takes the request back, so no receipt is
             // expected.
             trigger("MenuItemRequestReadReceipt")(w);
             trigger("MenuItemRequestReadReceipt")(w);
         },
         QStringLiteral("3"), false, false},
        {QStringLiteral("picture"),
         [&](TEditorForm& w) {
             typeInto(w, QStringLiteral("The dot:"));
             // Refreshes the editor state before Insert Picture is used; ChooseFileInNextDialog
             // makes the next file dialog return the picture's path.
             w.Editor()->refreshState();
             ChooseFileInNextDialog(picture);
             QTest::mouseClick(Child<QToolButton>(w, "ToolButtonInsertPicture"), Qt::LeftButton);
             ASSERT_TRUE(QTest::qWaitFor(
                 [&] { return EditorProbe::eval(*w.Editor(), QStringLiteral("document.images.length")).toInt() == 1; }, 20000));
         },
         QStringLiteral("3"), false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.subject.toStdString());
        // Each case gets its own window, filled in and sent with the Send button.
        SendFromNewEditor([&](TEditorForm& w) {
            Child<QPlainTextEdit>(w, "ToEdit")->setPlainText(QStringLiteral("ann@example.org"));
            Child<QLineEdit>(w, "SubjectEdit")->setText(c.subject);
            c.choose(w);
        });
    }
    // One send step delivers all the cases at once, collected by subject.
    const QHash<QString, SmtpDelivery> delivered = DeliveredBySubject(sender, int(std::size(cases)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.subject.toStdString());
        ASSERT_TRUE(delivered.contains(c.subject));
        const QByteArray data = delivered.value(c.subject).data;
        const std::unique_ptr<EmailObject> m = EmailObject::fromBytes(data);
        EXPECT_EQ(m->header(QStringLiteral("X-Priority")), c.priority);
        // A receipt is asked for at the sender's own address.
        EXPECT_EQ(m->returnReceiptAddress(), c.receipt ? sender : QString());
        // The picture must come back byte for byte from the unpacked message, and cases without a
        // picture must show none.
        EXPECT_EQ(picturesShown(data), c.picture ? QList<QByteArray>{pictureBytes} : QList<QByteArray>{});
        // "file:" appears nowhere, so the picture is carried inside the message and not linked to
        // the sender's disk.
        EXPECT_FALSE(data.contains("file:")) << data.left(4000).toStdString();
        EXPECT_EQ(m->numAttachments(), 0);  // the picture is part of the text, no attachment
    }
}


// Names beyond ASCII go out as RFC 2047 encoded-words, whether the recipients are contacts
// chosen by name or typed as "name <address>": the server offered no SMTPUTF8, so the header
// must be 7-bit. A name that fits the headers' Latin-1 is written in it, any other in UTF-8, in
// words of at most 75 characters; the receiver reads every name back.
TEST_F(EditorSend, NamesBeyondAsciiAreSentAsEncodedWords) {
    const QString sender = uniqueTestName(QStringLiteral("names")) + QStringLiteral("@example.org");
    AddSendingAccount(sender);
    const QString lukasz = QString::fromUtf8("Łukasz Żółć");
    const QString anna = QString::fromUtf8("Anna Müller");
    const QString longName = QString::fromUtf8("Zażółćgęśląjaźń Zażółćgęśląjaźńzażółćgęśląjaźń");
    // The contacts get record IDs 101 and 102.
    int record = 100;
    for (const auto& [first, last, address] :
         {std::tuple{QString::fromUtf8("Łukasz"), QString::fromUtf8("Żółć"), QStringLiteral("lukasz@example.org")},
          std::tuple{QStringLiteral("Anna"), QString::fromUtf8("Müller"), QStringLiteral("anna@example.org")}})
        f.root.exec(QStringLiteral("insert into Contacts (RecordID, ResourceID, FirstName, LastName, EMail) values (?, 1, ?, ?, ?)"),
                    {++record, first, last, address});
    struct Case {
        QString subject, to, cc, bcc;
    };
    // First case: Łukasz and Anna are given by name alone and found among the contacts; the long
    // name comes with an address; the Bcc is Anna's name with a different address. Second case:
    // both names are typed with their addresses, and there is no Bcc.
    const Case cases[] = {
        {QStringLiteral("contacts by name"), lukasz + QStringLiteral("; ") + longName + QStringLiteral(" <long@example.org>"),
         anna, anna + QStringLiteral(" <anna.bcc@example.org>")},
        {QStringLiteral("typed with their addresses"), lukasz + QStringLiteral(" <lukasz@example.org>"),
         anna + QStringLiteral(" <anna@example.org>"), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.subject.toStdString());
        SendFromNewEditor([&](TEditorForm& w) {
            Child<QPlainTextEdit>(w, "ToEdit")->setPlainText(c.to);
            Child<QPlainTextEdit>(w, "CCEdit")->setPlainText(c.cc);
            Child<QPlainTextEdit>(w, "BCCEdit")->setPlainText(c.bcc);
            Child<QLineEdit>(w, "SubjectEdit")->setText(c.subject);
        });
    }
    const QHash<QString, SmtpDelivery> delivered = DeliveredBySubject(sender, int(std::size(cases)));

    for (const Case& c : cases) {
        SCOPED_TRACE(c.subject.toStdString());
        ASSERT_TRUE(delivered.contains(c.subject));
        const SmtpDelivery d = delivered.value(c.subject);
        // The header block runs up to and including the first CRLF of the blank line that ends it,
        // which is why 2 is added to its position.
        const QByteArray header = d.data.left(d.data.indexOf("\r\n\r\n") + 2);
        EXPECT_TRUE(std::all_of(header.begin(), header.end(), [](char ch) { return static_cast<unsigned char>(ch) < 0x80; }))
            << header.toStdString();
        // After trimming, no header line is longer than 78 characters.
        for (const QByteArray& line : header.split('\n'))
            EXPECT_LE(line.trimmed().size(), 78) << line.toStdString();
        // For each "=?", the search skips the charset's closing '?' and the encoding's '?', then
        // finds the closing "?=". The encoded word from "=?" to "?=" must be at most 75
        // characters, for example "=?UTF-8?B?...?=".
        for (qsizetype at = header.indexOf("=?"); at >= 0; at = header.indexOf("=?", at + 2)) {
            const qsizetype end = header.indexOf("?=", header.indexOf('?', header.indexOf('?', at + 2) + 1) + 1);
            EXPECT_LE(end + 2 - at, 75) << header.mid(at, end + 2 - at).toStdString();
        }
        const std::unique_ptr<EmailObject> m = EmailObject::fromBytes(d.data);
        EXPECT_EQ(m->toName(0), lukasz);
        EXPECT_EQ(m->toAddr(0), QStringLiteral("lukasz@example.org"));
        // The receiver decodes the Cc back to the name and the contact's address.
        EXPECT_EQ(m->header(QStringLiteral("Cc")), anna + QStringLiteral(" <anna@example.org>"));
        // Latin-1 holds Anna's name; Łukasz's needs UTF-8.
        EXPECT_TRUE(header.contains("Cc: Anna =?iso-8859-1?")) << header.toStdString();
        EXPECT_TRUE(header.contains("To: =?UTF-8?") || header.contains("To: =?utf-8?")) << header.toStdString();
        QStringList recipients = {QStringLiteral("lukasz@example.org"), QStringLiteral("anna@example.org")};
        // Only the first case has a Bcc and the long name, so only there are the second To entry
        // and four envelope recipients expected.
        if (!c.bcc.isEmpty()) {
            EXPECT_EQ(m->toName(1), longName);
            EXPECT_EQ(m->toAddr(1), QStringLiteral("long@example.org"));
            recipients = {QStringLiteral("lukasz@example.org"), QStringLiteral("long@example.org"),
                          QStringLiteral("anna@example.org"), QStringLiteral("anna.bcc@example.org")};
        }
        // The envelope lists the To, then the Cc, then the Bcc addresses, in that order.
        EXPECT_EQ(d.recipients, recipients);
    }
}
