#pragma once
// A folder view on a real store, offscreen, with real QtWebEngine in its preview. Folders of a
// fresh store: 1 root, 2 InBox, 3 OutBox, 4 Draft, 5 Deleted, 6 Sent, 7 Address Book.
#include "ScriptedMessageBox.h"
#include "TempRoot.h"
#include "PreviewBrowser.h"
#include "uHTMLBrowser.h"
#include "uMailGrain.h"
#include "uMailListView.h"

#include "store/DayNumbers.h"

#include <QDateTime>
#include <QEventLoop>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QUuid>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>
#include <gtest/gtest.h>

struct TestMessage {
    QString from = QStringLiteral("\"Ann Smith\" <ann@example.org>");
    QString to = QStringLiteral("bob@example.org");
    QString subject = QStringLiteral("Hello");
    QString html = QStringLiteral("<p>Hello <b>there</b></p>");
    QString extraHeaders;
    bool read = false;
    bool receipt = false;

    QByteArray Mime() const {
        return (QStringLiteral("From: %1\r\nTo: %2\r\nSubject: %3\r\nDate: Tue, 05 Mar 2024 14:30:00 +0000\r\n"
                               "MIME-Version: 1.0\r\n%4Content-Type: text/html; charset=utf-8\r\n\r\n"
                               "<html><body>%5</body></html>\r\n")
                    .arg(from, to, subject, extraHeaders, html))
            .toUtf8();
    }
};

class ViewFixture : public ::testing::Test {
protected:
    enum : int { Root = 1, InBox = 2, OutBox = 3, Draft = 4, Deleted = 5, Sent = 6, AddressBook = 7 };
    // ms; what a test shortens the view's delays to (reading, a stuck load) where it waits for them
    static constexpr int kShortDelay = 100;

    TempRoot env;
    ScriptedMessageBox box;
    std::unique_ptr<TMailListSxShellViewForm> view;

    qint32 Store(int folder, const TestMessage& m = {}) { return StoreMime(folder, m, m.Mime()); }
    // A message whose source is `mime`; the list shows the fields of `m`.
    qint32 StoreMime(int folder, const TestMessage& m, const QByteArray& mime) {
        const QString uid = QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
        const double received = DateTimeToDays(QDateTime(QDate(2024, 3, 5), QTime(14, 30)));
        return qint32(env.exec(
            "insert into Mail (UID, ID_Folder, \"From\", Subject, ReceiveDate, CreateDate, ReadDate, HasHTML, "
            "Attachements, ReturnReceipt, Mail) values (?, ?, ?, ?, ?, ?, ?, 1, 0, ?, ?)",
            {uid, folder, m.from, m.subject, received, received, m.read ? QVariant(received) : QVariant(), m.receipt ? 1 : 0,
             mime}));
    }
    QString UidOf(qint32 id) const { return env.scalar("select UID from Mail where ID=?", {id}).toString(); }
    qint64 Attach(qint32 mailId, const QString& name, const QByteArray& data) {
        env.exec("update Mail set Attachements = Attachements + 1 where ID=?", {mailId});
        return env.exec("insert into Attachements (UID, FileName, Size, Data) values (?, ?, ?, ?)",
                        {UidOf(mailId), name, data.size(), data});
    }

    static Shell::Item ItemOf(int id, int type) {
        return Shell::Item{Shell::ItemIdList{QUuid(), {TMailGrain{id, type}.ToBytes()}}, QString()};
    }
    void Open(int folderId, int type, QSize size = {900, 700}) {
        view = std::make_unique<TMailListSxShellViewForm>();
        view->resize(size);
        view->SxShellViewFormProcessItems(ItemOf(folderId, type));
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        QCoreApplication::processEvents();
    }
    int RowOf(qint32 id) const {
        TMailListModel* model = view->MailListView()->Model();
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->Node(row).ID == id)
                return row;
        return -1;
    }
    void Select(qint32 id) {
        TMailListView* list = view->MailListView();
        list->setCurrentIndex(list->Model()->index(RowOf(id), 0));
    }
    void SelectIds(const QList<qint32>& ids) {
        TMailListView* list = view->MailListView();
        list->clearSelection();
        for (qint32 id : ids)
            list->selectionModel()->select(list->Model()->index(RowOf(id), 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // Selects the message and waits until its preview has loaded.
    bool SelectAndWait(qint32 id, int ms = 30000) {
        QSignalSpy loaded(view->FrameBrowser(), &TFrameBrowser::NavigateComplete);
        Select(id);
        return WaitFor([&] { return view->FrameBrowser()->MailId() == id && loaded.count() > 0; }, ms);
    }
    static bool WaitFor(const std::function<bool()>& done, int ms = 30000) { return QTest::qWaitFor(done, ms); }
    // No showing is waiting for its timer or being prepared: whatever the view was asked to show
    // has reached the preview (its receipt question included).
    bool ShowingSettled() const { return !view->TimerDecodeMail()->isActive() && !view->PreviewPreparing(); }
    // Serves the event loop for a few times the view's read delay (shorten it first), so that a
    // read timer still running would have fired by the end.
    void LetReadDelayPass() {
        QTimer later;
        later.setSingleShot(true);
        later.setTimerType(Qt::PreciseTimer);
        QSignalSpy passed(&later, &QTimer::timeout);
        later.start(4 * view->TimerReadMail()->interval());
        ASSERT_TRUE(passed.wait(4 * view->TimerReadMail()->interval() + 30000));
    }
    // The preview's text as the page shows it.
    QString PageText() { return Evaluate(QStringLiteral("document.body ? document.body.innerText : ''")).toString(); }
    // Runs `script` in the preview outside the page's own world (the page runs none itself). The
    // answer may come after the wait gave up, even from the page's destructor: it never reaches
    // this frame's locals.
    QVariant Evaluate(const QString& script) {
        auto answer = std::make_shared<std::optional<QVariant>>();
        view->FrameBrowser()->HTMLBrowser()->page()->runJavaScript(script, QWebEngineScript::ApplicationWorld,
                                                                    [answer](const QVariant& v) { *answer = v; });
        WaitFor([&] { return answer->has_value(); }, 10000);
        return answer->value_or(QVariant());
    }
    bool IsRead(qint32 id) const { return !env.scalar("select ReadDate from Mail where ID=?", {id}).isNull(); }
    int FolderOf(qint32 id) const { return env.scalar("select ID_Folder from Mail where ID=?", {id}).toInt(); }
    QString ShellNotice() const { return env.shlBox() + "nuvix.not"; }
    bool TakeShellNotice() {
        const bool written = QFile::exists(ShellNotice());
        QFile::remove(ShellNotice());
        return written;
    }
};
