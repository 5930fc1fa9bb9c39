// The attachment list: files added from the dialog, by a drop and by the list's routine (folders
// and missing files refused), deleted, saved into a folder and exported for a drag, with names
// chosen by a message kept inside the folder and off the user's files.
#include "EditorFixture.h"
#include "MailComponent.h"
#include "ModalDialogs.h"
#include "AttachmentStrip.h"

#include <QAction>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QTextDocument>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

QString Write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

QByteArray Read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList Names(QListWidget* list) {
    QStringList names;
    for (int i = 0; i < list->count(); ++i)
        names << list->item(i)->text();
    return names;
}

void Select(QListWidget* list, const QStringList& names) {
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setSelected(names.contains(list->item(i)->text()));
}

QMap<QString, bool> PopupStates(TAttachmentStrip* a) {
    a->AttachmentPopupMenuPopup();
    QMap<QString, bool> states;
    for (QAction* action : a->AttachmentPopupMenu()->actions())
        states[action->text()] = action->isEnabled();
    return states;
}

// Drops the URLs on the list as the desktop would; whether the drop was taken.
bool Drop(QListWidget* list, const QList<QUrl>& urls) {
    QMimeData data;
    data.setUrls(urls);
    const QPoint at = list->viewport()->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list->viewport(), &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list->viewport(), &drop);
    return drop.isAccepted();
}

}  // namespace

TEST(AttachmentList, FilesAddedDeletedAndThePopupFollowsTheSelection) {
    EditorFixture f;
    f.AddAccount(QStringLiteral("Work"), true);
    const QString dir = f.root.dir() + QStringLiteral("/files/");
    const QString readOnly = Write(dir + "readonly.txt", "kept as it is");
    QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ReadGroup);
    std::unique_ptr<TEditorForm> w = f.Open({QStringLiteral("/nm")});
    TAttachmentStrip* a = w->AttachmentList();
    auto* list = Child<QListWidget>(*w, "AttachMentJvListView");
    auto* caption = Child<QToolButton>(*w, "AttachmentsJvRolloutButton");
    EXPECT_EQ(PopupStates(a), (QMap<QString, bool>{{"Add...", true}, {"Delete", false}, {"Save to...", false}}));

    // From the open dialog ("Attach." on the main toolbar).
    OnNextModal<QFileDialog>([&](QFileDialog* d) {
        d->selectFile(Write(dir + "Zeta.pdf", "%PDF-z"));
        static_cast<QDialog*>(d)->accept();  // as the dialog's own button does
    });
    Child<QToolButton>(*w, "AttachJvSpeedButton")->click();
    EXPECT_EQ(Names(list), QStringList({"Zeta.pdf"}));

    // A read-only file is attached untouched; a file listed before is not listed twice; the list
    // reads in alphabetical order whatever the case.
    a->AddFiles({Write(dir + "alpha.pdf", "%PDF-a"), readOnly, dir + "Zeta.pdf"});
    EXPECT_EQ(Names(list), QStringList({"alpha.pdf", "readonly.txt", "Zeta.pdf"}));
    EXPECT_EQ(caption->text(), QStringLiteral("Attachments (3)"));
    EXPECT_EQ(Read(readOnly), QByteArray("kept as it is"));
    EXPECT_FALSE(QFileInfo(readOnly).isWritable() && QFileInfo(readOnly).permissions() & QFile::WriteOwner);
    QList<int> sizes;
    for (TMailAttachement* m : w->Attachments())
        sizes << static_cast<TFileAttachement*>(m)->Size;
    EXPECT_EQ(sizes, QList<int>({6, 13, 6}));

    // A folder or a missing file is refused with a message, and ends that addition.
    QDir().mkpath(dir + "folder");
    for (const QString& bad : {dir + "folder", dir + "missing.txt"}) {
        SCOPED_TRACE(bad.toStdString());
        const int before = f.box.count();
        a->AddFiles({Write(dir + "b.txt", "b"), bad, Write(dir + "c.txt", "c")});
        ASSERT_EQ(f.box.count(), before + 1);
        EXPECT_TRUE(f.box.lastText().contains(QDir::toNativeSeparators(bad)));
        EXPECT_EQ(f.box.shown().back().icon, MsgIcon::Error);
    }
    EXPECT_EQ(Names(list), QStringList({"alpha.pdf", "b.txt", "readonly.txt", "Zeta.pdf"}));

    // Dropped files: local files only; a drop without one is not taken.
    EXPECT_TRUE(Drop(list, {QUrl::fromLocalFile(Write(dir + "dropped.txt", "d")), QUrl("https://example.org/x.txt")}));
    EXPECT_FALSE(Drop(list, {QUrl("https://example.org/y.txt")}));
    EXPECT_EQ(Names(list), QStringList({"alpha.pdf", "b.txt", "dropped.txt", "readonly.txt", "Zeta.pdf"}));

    // Delete: nothing selected changes nothing; the Delete key removes the selected items only.
    list->clearSelection();
    a->DeleteSelectedAttachments();
    EXPECT_EQ(list->count(), 5);
    Select(list, {"b.txt", "readonly.txt"});
    EXPECT_EQ(PopupStates(a), (QMap<QString, bool>{{"Add...", true}, {"Delete", true}, {"Save to...", true}}));
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_EQ(Names(list), QStringList({"alpha.pdf", "dropped.txt", "Zeta.pdf"}));
    EXPECT_EQ(caption->text(), QStringLiteral("Attachments (3)"));
    EXPECT_TRUE(QFileInfo::exists(dir + "b.txt"));  // the files themselves stay
    Select(list, {"alpha.pdf", "dropped.txt", "Zeta.pdf"});
    a->DeleteSelectedAttachments();
    EXPECT_EQ(caption->text(), QStringLiteral("Attachments"));
    EXPECT_EQ(PopupStates(a), (QMap<QString, bool>{{"Add...", true}, {"Delete", false}, {"Save to...", false}}));
}

TEST(AttachmentList, NamesFromAMessageStayInsideTheFolderAndOffTheUsersFiles) {
    EditorFixture f;
    f.AddAccount(QStringLiteral("Work"), true);
    const qint64 id = f.StoreMessage(1, "From: bob@example.org\r\nSubject: files\r\n\r\nbody\r\n",
                                     {{QStringLiteral("../../.profile"), QByteArray("sender's profile")},
                                      {QStringLiteral("report.pdf"), QByteArray("sender's report")},
                                      {QStringLiteral("<b>bold</b>.txt"), QByteArray("markup")}});
    std::unique_ptr<TEditorForm> w = f.Open({QStringLiteral("/fw=%1").arg(id)});
    auto* list = Child<QListWidget>(*w, "AttachMentJvListView");
    ASSERT_EQ(list->count(), 3);

    // The tip shows the name as written, never as markup.
    for (int i = 0; i < list->count(); ++i) {
        QTextDocument tip;
        tip.setHtml(list->item(i)->toolTip());
        EXPECT_EQ(tip.toPlainText(), list->item(i)->text());
    }

    // Saving into a folder (chosen in the folder dialog) keeps the user's file of the same name
    // and makes no hidden file, nor any file outside the folder.
    const QString home = f.root.dir() + QStringLiteral("/home/");
    const QString target = home + QStringLiteral("saved/");
    Write(target + "report.pdf", "the user's own report");
    list->selectAll();
    OnNextModal<QFileDialog>([&](QFileDialog* d) {
        d->setDirectory(target);
        static_cast<QDialog*>(d)->accept();  // as the dialog's own button does
    });
    w->AttachmentList()->Saveas1Click();
    EXPECT_EQ(Read(target + "report.pdf"), QByteArray("the user's own report"));
    EXPECT_EQ(Read(target + "report (2).pdf"), QByteArray("sender's report"));
    EXPECT_EQ(Read(target + "profile"), QByteArray("sender's profile"));
    EXPECT_EQ(QDir(target).entryList(QDir::Files | QDir::Hidden).size(), 4);
    EXPECT_EQ(QDir(home).entryList(QDir::Files | QDir::Hidden), QStringList());
    EXPECT_FALSE(QFileInfo::exists(f.root.dir() + QStringLiteral("/.profile")));

    // Dragging out: each item written into a folder of its own below the work directory, under
    // its own name, and reused by the next drag.
    std::unique_ptr<QMimeData> data(w->AttachmentList()->BuildDragData());
    ASSERT_TRUE(data);
    const QList<QUrl> urls = data->urls();
    ASSERT_EQ(urls.size(), 3);
    QStringList names;
    for (const QUrl& url : urls) {
        ASSERT_TRUE(url.isLocalFile());
        const QString file = url.toLocalFile();
        EXPECT_TRUE(file.startsWith(w->WorkDirectory + QStringLiteral("drag/"))) << file.toStdString();
        EXPECT_EQ(QFileInfo(file).dir().entryList(QDir::Files | QDir::Hidden).size(), 1);
        names << QFileInfo(file).fileName();
    }
    names.sort();
    EXPECT_EQ(names, QStringList({"b>.txt", "profile", "report.pdf"}));  // the part after the last separator
    Write(urls[0].toLocalFile(), "changed by the drop target");
    std::unique_ptr<QMimeData> again(w->AttachmentList()->BuildDragData());
    EXPECT_EQ(again->urls(), urls);
    EXPECT_EQ(Read(urls[0].toLocalFile()), QByteArray("changed by the drop target"));

    list->clearSelection();
    EXPECT_EQ(w->AttachmentList()->BuildDragData(), nullptr);
}

TEST(AttachmentList, TwoItemsOfOneNameAreDraggedOutEachUnderThatName) {
    EditorFixture f;
    f.AddAccount(QStringLiteral("Work"), true);
    MailComponentInit();
    auto email = NewEmail();
    email->setSubject(QStringLiteral("twins"));
    email->setHtmlBody(QStringLiteral("<p>two</p>"));
    email->addDataAttachment(QStringLiteral("same.txt"), "first");
    email->addDataAttachment(QStringLiteral("same.txt"), "second");
    const QString eml = f.root.dir() + QStringLiteral("/twins.eml");
    email->saveEml(eml);
    std::unique_ptr<TEditorForm> w = f.Open({eml});
    auto* list = Child<QListWidget>(*w, "AttachMentJvListView");
    ASSERT_EQ(list->count(), 2);
    list->selectAll();
    std::unique_ptr<QMimeData> data(w->AttachmentList()->BuildDragData());
    ASSERT_TRUE(data);
    QList<QByteArray> contents;
    for (const QUrl& url : data->urls()) {
        EXPECT_EQ(QFileInfo(url.toLocalFile()).fileName(), QStringLiteral("same.txt"));
        contents << Read(url.toLocalFile());
    }
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, QList<QByteArray>({"first", "second"}));
}
