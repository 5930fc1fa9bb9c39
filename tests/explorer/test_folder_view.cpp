// The mail panel of the folder view with real QtWebEngine: the preview, the read mark after a
// while on screen, the read-receipt question, attachments, and reloading on the notification.
#include "ViewFixture.h"

#include "AttachmentStrip.h"
#include "MailComponent.h"
#include "Rollout.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QSet>
#include <QSplitter>
#include <QCollator>

namespace {

QByteArray FileText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

QStringList ListedNames(const TFrameBrowser* frame) {
    QStringList names;
    for (int i = 0; i < frame->AttachMentJvListView()->count(); ++i)
        names << frame->AttachMentJvListView()->item(i)->text();
    return names;
}

}  // namespace

class FolderView : public ViewFixture {};

TEST_F(FolderView, PreviewShowsTheMessageItsHeadersAndAttachmentsAndMarksItReadAfterAWhile) {
    TestMessage m;
    m.to = "bob@example.org, \"Carl, C.\" <carl@example.org>";
    m.subject = "Re: a<b and c>d";
    m.html = "<p>Hello <b>preview</b> text</p>";
    const qint32 a = Store(InBox, m);
    for (const char* name : {"b.pdf", "A.doc", "Zeta.png", "_x.bin"})
        Attach(a, name, "1234");
    Open(InBox, 1);
    EXPECT_EQ(FileText(env.srvBox() + "nuvix.not"), "READ");  // the tray resets its new-mail icon

    ASSERT_TRUE(SelectAndWait(a));
    EXPECT_TRUE(PageText().contains("Hello preview text")) << PageText().toStdString();
    EXPECT_EQ(view->Label("LabelFromTxt")->text(), m.from);
    EXPECT_EQ(view->Label("LabelSubjectTxt")->text(), m.subject);
    EXPECT_EQ(view->Label("LabelSubjectTxt")->textFormat(), Qt::PlainText);
    EXPECT_EQ(view->Label("LabelToTxt")->text(), "bob@example.org;carl@example.org");
    EXPECT_FALSE(view->Label("LabelDateTxt")->text().trimmed().isEmpty());
    EXPECT_EQ(view->FrameBrowser()->AttachmentsJvRollout()->Caption(), "Attachments (4)");
    QStringList expected{"b.pdf", "A.doc", "Zeta.png", "_x.bin"};
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    std::sort(expected.begin(), expected.end(), [&](const QString& x, const QString& y) { return collator.compare(x, y) < 0; });
    EXPECT_EQ(ListedNames(view->FrameBrowser()), expected);
    EXPECT_FALSE(IsRead(a));
    EXPECT_FALSE(TakeShellNotice());

    // After 2.5 seconds on screen it is read, shown so at once, and every view is told. The
    // delay is shortened from here on where the test waits for it to pass.
    EXPECT_EQ(view->TimerReadMail()->interval(), 2500);
    view->TimerReadMail()->setInterval(kShortDelay);
    ASSERT_TRUE(WaitFor([&] { return IsRead(a); }, 6000));
    EXPECT_TRUE(view->Record(a)->Read);
    EXPECT_TRUE(TakeShellNotice());

    // A message without attachments empties the strip; one shown too briefly stays unread.
    const qint32 b = Store(InBox), c = Store(InBox), d = Store(InBox);
    view->SHLStShellNotificationFolderChange();
    view->TimerReadMail()->setInterval(2500);
    ASSERT_TRUE(SelectAndWait(b));
    EXPECT_EQ(view->FrameBrowser()->AttachmentsJvRollout()->Caption(), "Attachments");
    ASSERT_TRUE(SelectAndWait(c));  // b was on screen for less than the 2.5 seconds
    view->TimerReadMail()->setInterval(kShortDelay);
    ASSERT_TRUE(WaitFor([&] { return IsRead(c); }, 6000));
    EXPECT_FALSE(IsRead(b));

    // Opening the list's menu keeps the message shown unread: were its timer still running, the
    // shortened delay would mark it read before the wait ends.
    view->TimerReadMail()->setInterval(2500);
    ASSERT_TRUE(SelectAndWait(d));
    emit view->PopupMenuMailListView()->aboutToShow();
    view->TimerReadMail()->setInterval(kShortDelay);
    LetReadDelayPass();
    EXPECT_FALSE(IsRead(d));
    EXPECT_EQ(box.count(), 0);
}

TEST_F(FolderView, SelectionRestingLessThanTheDelayIsNotShownAndRefreshesKeepTheSelection) {
    const qint32 a = Store(InBox), b = Store(InBox), c = Store(InBox);
    Open(InBox, 1);
    QList<qint32> shown;  // the message of each page that finished loading, in order
    QObject::connect(view->FrameBrowser(), &TFrameBrowser::NavigateComplete, view.get(),
                     [&] { shown << view->FrameBrowser()->MailId(); });
    Select(a);
    Select(b);  // within the 70 ms: only b is shown
    ASSERT_TRUE(WaitFor([&] { return shown.contains(b); }));
    EXPECT_EQ(shown, QList<qint32>({b}));
    EXPECT_EQ(view->FrameBrowser()->MailId(), b);
    EXPECT_EQ(view->CurrentMail(), b);
    const QString page = view->MailWorkDir();  // each showing prepares its page in a new one

    // Another process writes the notification: the new message shows, the selection stays.
    const qint32 d = Store(InBox);
    QProcess::execute("/bin/sh", {"-c", QString("date > '%1'").arg(ShellNotice())});
    ASSERT_TRUE(WaitFor([&] { return RowOf(d) >= 0; }, 10000));
    EXPECT_EQ(view->MailListView()->SelectedIds(), QList<qint32>({b}));
    EXPECT_EQ(view->MailListView()->Node(view->MailListView()->currentIndex().row()).ID, b);
    EXPECT_EQ(view->CurrentMail(), b);
    ASSERT_TRUE(WaitFor([&] { return ShowingSettled(); }));
    EXPECT_EQ(view->MailWorkDir(), page);  // a reload shows nothing again
    EXPECT_EQ(shown, QList<qint32>({b}));

    // The current message moved away elsewhere: the view no longer points at it.
    env.exec("update Mail set ID_Folder=? where ID=?", {Sent, b});
    view->SHLStShellNotificationFolderChange();
    EXPECT_EQ(RowOf(b), -1);
    EXPECT_FALSE(view->CurrentMail().has_value());
    EXPECT_GE(RowOf(c), 0);
}

TEST_F(FolderView, ReadReceiptIsAskedUntilOneIsStored) {
    env.exec("insert into SMTP_Account (AccountName, EMail, \"Default\") values ('me', 'me@example.org', 1)");
    TestMessage m;
    m.receipt = true;
    m.from = "\"Ann\" <ann@example.org>";
    m.extraHeaders = "Disposition-Notification-To: receipts@example.org\r\n";
    TestMessage own = m;  // asks for the notice at the sender's own address
    own.extraHeaders = "Disposition-Notification-To: Ann <ann@example.org>\r\n";
    const qint32 a = Store(InBox, m), other = Store(InBox), ownRequest = Store(InBox, own);
    Open(InBox, 1);
    // The notice goes elsewhere than the sender's own address: the question says where.
    const QString question =
        "The sender of this message has asked to be notified when you \r\nread this message.\r\nThe notice would go to "
        "receipts@example.org, which is not the sender's address.\r\nDo you wish to send it?";

    box.answer(MsgResult::No);
    ASSERT_TRUE(SelectAndWait(a));
    ASSERT_TRUE(WaitFor([&] { return box.count() == 1; }, 5000));
    EXPECT_EQ(box.shown()[0].text, question);
    EXPECT_EQ(box.shown()[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(env.scalar("select count(*) from Mail where ID_Folder=?", {OutBox}).toInt(), 0);
    view->SHLStShellNotificationFolderChange();  // a reload asks nothing
    ASSERT_TRUE(WaitFor([&] { return ShowingSettled(); }));
    EXPECT_EQ(box.count(), 1);

    ASSERT_TRUE(SelectAndWait(other));
    box.answer(MsgResult::Yes);
    ASSERT_TRUE(SelectAndWait(a));
    ASSERT_TRUE(WaitFor([&] { return box.count() == 2; }, 5000));
    ASSERT_TRUE(WaitFor([&] { return env.scalar("select count(*) from Mail where ID_Folder=?", {OutBox}).toInt() == 1; }));
    // The receipt goes to the address the request names, never to a display name.
    const auto receipt = EmailObject::fromBytes(env.scalar("select Mail from Mail where ID_Folder=?", {OutBox}).toByteArray());
    ASSERT_EQ(receipt->numTo(), 1);
    EXPECT_EQ(receipt->toAddr(0), "receipts@example.org");
    EXPECT_EQ(env.scalar("select ReturnReceipt from Mail where ID=?", {a}).toInt(), 0);
    ASSERT_TRUE(SelectAndWait(other));
    ASSERT_TRUE(SelectAndWait(a));  // the question comes, if at all, before the page has loaded
    EXPECT_EQ(box.count(), 2);

    box.answer(MsgResult::No);
    ASSERT_TRUE(SelectAndWait(ownRequest));
    ASSERT_TRUE(WaitFor([&] { return box.count() == 3; }, 5000));
    EXPECT_EQ(box.shown()[2].text, "The sender of this message has asked to be notified when you \r\nread this message.\r\n"
                                   "Do you wish to notify the sender?");
}

// A name with characters that turn the direction of text ("bill\u202Etxt.exe" reads as a text
// file's) is listed without them, a row stored long ago too.
TEST_F(FolderView, AttachmentNamesAreListedWithoutDirectionTurns) {
    const qint32 a = Store(InBox);
    Attach(a, QString::fromUtf8("bill\u202Etxt.exe"), "MZ");
    Open(InBox, 1);
    ASSERT_TRUE(SelectAndWait(a));
    QListWidget* list = view->FrameBrowser()->AttachMentJvListView();
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), "billtxt.exe");
}

TEST_F(FolderView, AttachmentsAreSavedInsideTheChosenFolderAndDraggedAsTheirOwnFiles) {
    const qint32 a = Store(InBox);
    const qint64 evil = Attach(a, "../x", "evil");
    const qint64 first = Attach(a, "report.pdf", "first");
    const qint64 second = Attach(a, "report.pdf", "second");
    Open(InBox, 1);
    ASSERT_TRUE(SelectAndWait(a));
    TFrameBrowser* frame = view->FrameBrowser();
    ASSERT_EQ(frame->AttachMentJvListView()->count(), 3);  // one name, two rows: both listed
    frame->AttachMentJvListView()->selectAll();

    const QString out = env.dir() + "/out";
    QDir().mkpath(out);
    QFile keep(out + "/report.pdf");
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.write("keep");
    keep.close();
    TAttachmentStrip* strip = frame->AttachMentJvListView();
    strip->ChooseDirectory = [&](QWidget*) { return out; };
    strip->AttachmentPopupMenu()->findChild<QAction*>("Saveas1")->trigger();
    const QStringList saved = QDir(out).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    EXPECT_EQ(saved.size(), 4) << saved.join(',').toStdString();
    EXPECT_EQ(FileText(out + "/x"), "evil");
    EXPECT_FALSE(QFile::exists(env.dir() + "/x"));
    EXPECT_EQ(FileText(out + "/report.pdf"), "keep");  // never replaced
    QStringList contents;
    for (const QString& name : saved)
        contents << QString::fromLatin1(FileText(out + "/" + name));
    contents.sort();
    EXPECT_EQ(contents, QStringList({"evil", "first", "keep", "second"}));
    for (const QString& name : saved)
        EXPECT_FALSE(name.startsWith('.')) << name.toStdString();

    // A drag carries each attachment as its own exported file, in a folder of its own, exported once.
    std::unique_ptr<QMimeData> data(strip->BuildDragData());
    ASSERT_TRUE(data);
    ASSERT_EQ(data->urls().size(), 3);
    QMap<QByteArray, QString> dragged;  // content -> exported file
    QSet<QString> folders;
    for (const QUrl& url : data->urls()) {
        const QString path = url.toLocalFile();
        EXPECT_TRUE(path.startsWith(frame->WorkFolder())) << path.toStdString();
        dragged.insert(FileText(path), path);
        folders << QFileInfo(path).path();
    }
    EXPECT_EQ(folders.size(), 3);
    EXPECT_EQ(QFileInfo(dragged.value("evil")).fileName(), "x");
    EXPECT_EQ(QFileInfo(dragged.value("first")).fileName(), "report.pdf");
    EXPECT_EQ(QFileInfo(dragged.value("second")).fileName(), "report.pdf");
    QFile touched(dragged.value("first"));
    ASSERT_TRUE(touched.open(QIODevice::WriteOnly));
    touched.write("edited");
    touched.close();
    std::unique_ptr<QMimeData> again(strip->BuildDragData());
    EXPECT_EQ(again->urls(), data->urls());
    EXPECT_EQ(FileText(dragged.value("first")), "edited");
    // A double click opens the exported file with the desktop's program.
    QString opened;
    frame->OpenFile = [&](const QString& path) { opened = path; };
    for (int i = 0; i < strip->count(); ++i)
        if (strip->item(i)->text() == "../x")  // the caption keeps the message's name
            emit strip->itemDoubleClicked(strip->item(i));
    EXPECT_EQ(opened, dragged.value("evil"));
    EXPECT_EQ(box.count(), 0);

    // The strip folds; its splitter moves only while it is open.
    TRollout* rollout = frame->AttachmentsJvRollout();
    EXPECT_TRUE(rollout->Collapsed());
    EXPECT_FALSE(frame->AttachmentsdfsSplitter()->handle(1)->isEnabled());
    rollout->SetCollapsed(false);
    EXPECT_TRUE(frame->AttachmentsExpanded());
    EXPECT_TRUE(frame->AttachmentsdfsSplitter()->handle(1)->isEnabled());
    rollout->SetCollapsed(true);
    EXPECT_FALSE(frame->AttachmentsdfsSplitter()->handle(1)->isEnabled());
}

TEST_F(FolderView, HeaderLabelsKeepCaptionsApartFromTheirValuesAndShowTheWholeDate) {
    TestMessage m;
    m.from = "\"Björn Ångström\" <bjorn.angstrom@example.org>";
    m.to = "\"Åsa Öberg\" <asa.oberg@example.org>";
    m.subject = "Årsmöte – protokoll och kallelse";
    const qint32 id = Store(InBox, m);
    const char* const names[][2] = {
        {"LabelFrom", "LabelFromTxt"}, {"LabelTo", "LabelToTxt"}, {"LabelDate", "LabelDateTxt"}, {"LabelSubject", "LabelSubjectTxt"}};
    for (const QSize size : {QSize(700, 500), QSize(1280, 800), QSize(1920, 1080)}) {
        SCOPED_TRACE(QString("%1x%2").arg(size.width()).arg(size.height()).toStdString());
        Open(InBox, 1);
        view->resize(size);
        ASSERT_TRUE(SelectAndWait(id));
        QCoreApplication::processEvents();
        const QWidget* panel = view->findChild<QWidget*>("Panel1");
        // Where each label's text is drawn.
        QList<QRect> drawn;
        for (const auto& pair : names)
            for (const char* name : pair) {
                const QLabel* label = view->Label(name);
                const int advance = label->fontMetrics().horizontalAdvance(label->text());
                EXPECT_TRUE(panel->rect().contains(label->geometry())) << name;
                EXPECT_GE(label->height(), label->fontMetrics().height()) << name;
                drawn << QRect(label->pos(), QSize(std::min(label->width(), advance), label->height()));
            }
        for (int i = 0; i < drawn.size(); ++i)
            for (int j = i + 1; j < drawn.size(); ++j)
                EXPECT_FALSE(drawn[i].intersects(drawn[j])) << names[i / 2][i % 2] << " and " << names[j / 2][j % 2];
        for (const auto& [caption, value] : names)
            EXPECT_LT(view->Label(caption)->x(), view->Label(value)->x()) << caption;
        const QLabel* date = view->Label("LabelDateTxt");
        EXPECT_FALSE(date->text().trimmed().isEmpty());
        EXPECT_GE(date->width(), date->fontMetrics().horizontalAdvance(date->text()));  // never cut
        EXPECT_EQ(view->Label("LabelFromTxt")->text(), m.from);
    }
}
