// Once the window is on screen: browse mode for the viewed message, the default-client question
// against the desktop's own files and the setting, and the answer buttons of a viewed message,
// which start the editor as a new process.
#include "EditorFixture.h"
#include "ModalDialogs.h"
#include "settings/Registry.h"
#include "uDefQuestionDlg.h"
#include "uDefaultClient.h"
#include "uRegUtils.h"
#include "uViewModeActions.h"

#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <optional>

namespace {

const QByteArray kMessage =
    "From: Bob <bob@example.org>\r\nTo: ann@example.org\r\nSubject: Hello\r\nMIME-Version: 1.0\r\n"
    "Content-Type: text/html; charset=utf-8\r\n\r\n<html><body><p>Hello <a href=\"https://example.org/\">there</a></p></body></html>\r\n";

enum class Answer { Yes, No, Escape };
struct Reply {
    Answer answer;
    bool doNotAskAgain;
};

// Asks the question as the timer does, answering a dialog that comes with `reply` (or, when none
// is expected, with No so the test goes on). Returns how many dialogs came.
int Ask(TEditorForm& form, std::optional<Reply> reply) {
    int shown = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<TDefaultClientForm*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        ++shown;
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Default Client"));
        EXPECT_FALSE(dialog->findChild<QCheckBox*>("CheckBoxAskAgain")->isChecked());
        if (!reply) {
            dialog->reject();
            return;
        }
        dialog->findChild<QCheckBox*>("CheckBoxAskAgain")->setChecked(reply->doNotAskAgain);
        if (reply->answer == Answer::Yes)
            dialog->findChild<QPushButton*>("ButtonYes")->click();
        else if (reply->answer == Answer::No)
            dialog->findChild<QPushButton*>("ButtonNo")->click();
        else
            QTest::keyClick(dialog, Qt::Key_Escape);
    });
    watch.start(5);
    form.ViewModeActions()->AskDefaultClientQuestion();
    return shown;
}

// A stand-in editor program that writes its arguments, one line per start, into `log`.
QString FakeEditor(const QString& dir, const QString& log) {
    const QString path = dir + QStringLiteral("/fake-editor");
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(QStringLiteral("#!/bin/sh\necho \"$@\" >> '%1'\n").arg(log).toUtf8());
    f.close();
    f.setPermissions(f.permissions() | QFile::ExeOwner);
    return path;
}

QStringList Lines(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void SetEditorPath(const QString& path) {
    TRegistry reg;
    reg.OpenKey(QStringLiteral("\\Software\\Morvane\\Nuvix"), false);
    reg.WriteString(QStringLiteral("Editor"), path);
}

}  // namespace

TEST(ViewModeActions, BrowseModeAfterShowingAndTheAnswerButtonsStartTheEditor) {
    EditorFixture f;
    f.AddAccount(QStringLiteral("Work"), true);
    const qint64 id = f.StoreMessage(1, kMessage);
    const QString log = f.root.dir() + QStringLiteral("/started.txt");
    const QString editor = FakeEditor(f.root.dir(), log);
    SetEditorPath(editor);

    std::unique_ptr<TEditorForm> view = f.Open({QStringLiteral("/pr=%1").arg(id)});
    std::unique_ptr<TEditorForm> compose = f.Open({QStringLiteral("/nm")});
    for (TEditorForm* w : {view.get(), compose.get()}) {
        QTimer* timer = w->ViewModeActions()->Timer1();
        EXPECT_EQ(timer->interval(), 500);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !timer->isActive(); }, 5000));
        EXPECT_EQ(w->Editor()->browseMode(), w == view.get());
    }

    const QString n = QString::number(id);
    Child<QToolButton>(*view, "JvSpeedButton15")->click();
    Child<QToolButton>(*view, "JvSpeedButton14")->click();
    Child<QToolButton>(*view, "JvSpeedButton1")->click();
    const QStringList expected = {"/rp=" + n, "/ra=" + n, "/fw=" + n};
    // Each is a process of its own; they may end in any order.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Lines(log).size() == 3; }, 10000));
    QStringList started = Lines(log);
    started.sort();
    QStringList sortedExpected = expected;
    sortedExpected.sort();
    EXPECT_EQ(started, sortedExpected);
    EXPECT_TRUE(view->isVisible());  // the viewing window stays
    EXPECT_EQ(f.box.count(), 0);

    // No editor program: a message, and nothing is started.
    SetEditorPath(f.root.dir() + QStringLiteral("/no-such-editor"));
    Child<QToolButton>(*view, "JvSpeedButton15")->click();
    ASSERT_EQ(f.box.count(), 1);
    EXPECT_EQ(f.box.lastText(), QStringLiteral("Mail editor is missing"));
    EXPECT_EQ(f.box.shown().back().icon, MsgIcon::Error);
    // The editor back, the next answer starts it: once that start is written down, one that the
    // failed answer made would have been too.
    SetEditorPath(editor);
    Child<QToolButton>(*view, "JvSpeedButton1")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Lines(log).size() >= 4; }, 10000));
    EXPECT_EQ(Lines(log).mid(3), QStringList({"/fw=" + n}));
}

TEST(ViewModeActions, DefaultClientQuestionFollowsTheSettingAndTheAnswer) {
    EditorFixture f;
    f.AddAccount(QStringLiteral("Work"), true);
    const QString mimeapps = f.root.dir() + QStringLiteral("/config/mimeapps.list");
    std::unique_ptr<TEditorForm> w = f.Open({QStringLiteral("/nm")});
    ASSERT_FALSE(IsDefaultMailClient());
    // The window's own question comes half a second after it shows; under load that can fall
    // inside a step below and ask a second time.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->ViewModeActions()->Timer1()->isActive(); }, 10000));

    struct Step {
        const char* what;
        int optionBefore;
        std::optional<Reply> reply;
        int dialogs;
        int optionAfter;
        bool defaultAfter;
    };
    const Step steps[] = {
        {"switched off", 0, std::nullopt, 0, 0, false},
        {"No, do not ask again", 1, Reply{Answer::No, true}, 1, 0, false},
        {"No, ask again", 1, Reply{Answer::No, false}, 1, 1, false},
        {"Esc counts as No and keeps the check box", 1, Reply{Answer::Escape, true}, 1, 0, false},
        {"Yes", 1, Reply{Answer::Yes, false}, 1, 1, true},
        {"already the default", 1, std::nullopt, 0, 1, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        SetShowDefOption(s.optionBefore);
        EXPECT_EQ(Ask(*w, s.reply), s.dialogs);
        EXPECT_EQ(GetShowDefOption(), s.optionAfter);
        EXPECT_EQ(IsDefaultMailClient(), s.defaultAfter);
    }
    EXPECT_EQ(f.box.count(), 0);

    // A missing or mistyped setting is an error shown in a box; no question is asked.
    QFile::remove(mimeapps);
    TRegistry reg;
    reg.OpenKey(QStringLiteral("\\Software\\Morvane\\Nuvix"), false);
    reg.WriteString(QStringLiteral("ShowDefOption"), QStringLiteral("1"));
    EXPECT_EQ(Ask(*w, std::nullopt), 0);
    reg.DeleteValue(QStringLiteral("ShowDefOption"));
    EXPECT_EQ(Ask(*w, std::nullopt), 0);
    ASSERT_EQ(f.box.count(), 2);
    EXPECT_EQ(f.box.shown().back().icon, MsgIcon::Error);
    EXPECT_TRUE(w->isVisible());
}

TEST(ViewModeActions, QuestionComesHalfASecondAfterTheWindowShows) {
    EditorFixture f;
    f.AddAccount(QStringLiteral("Work"), true);
    SetShowDefOption(1);
    bool asked = false;
    AnswerNextModal<TDefaultClientForm>(false, [&](TDefaultClientForm* d) {
        asked = true;
        d->findChild<QCheckBox*>("CheckBoxAskAgain")->setChecked(true);
    });
    std::unique_ptr<TEditorForm> w = f.Open({QStringLiteral("/nm")});
    // The answer is written before the question's handler returns to the event loop.
    ASSERT_TRUE(QTest::qWaitFor([&] { return asked && !w->ViewModeActions()->Timer1()->isActive(); }, 10000));
    EXPECT_EQ(GetShowDefOption(), 0);
    EXPECT_FALSE(IsDefaultMailClient());
    // Shown again, the window does not ask again.
    w->hide();
    w->show();
    EXPECT_FALSE(w->ViewModeActions()->Timer1()->isActive());
}

TEST(ViewModeActions, AnsweringTheDefaultClientQuestionNeverSendsOrSaves) {
    EditorFixture f;
    f.AddAccount(QStringLiteral("Work"), true);
    const qint64 note = f.StoreMessage(1, kMessage);
    SetShowDefOption(1);
    bool answered = false;
    // No, clicked with the mouse, as a person answers it.
    OnNextModal<TDefaultClientForm>([&](TDefaultClientForm* d) {
        auto* no = d->findChild<QPushButton*>("ButtonNo");
        QTest::mouseClick(no, Qt::LeftButton);
        answered = true;
    });
    std::unique_ptr<TEditorForm> w = f.Open({QStringLiteral("/rp=%1").arg(note)});
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered && !QApplication::activeModalWidget(); }, 20000));
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    // The person goes on writing where the window put the keyboard.
    QWidget* typing = QApplication::focusWidget();
    ASSERT_NE(typing, nullptr);
    QTest::keyClicks(typing, QStringLiteral("Yes thanks "));
    QTest::keyClick(typing, Qt::Key_Return);
    QTest::keyClick(typing, Qt::Key_Space);
    QTest::keyClick(typing, Qt::Key_Enter);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(f.root.scalar(QStringLiteral("select count(*) from Mail where ID_Folder in (?, ?)"),
                            {f.FolderOfType(2), f.FolderOfType(3)})
                  .toInt(),
              0);
    EXPECT_TRUE(w->Editor()->isAncestorOf(typing)) << typing->metaObject()->className();
    EXPECT_EQ(GetShowDefOption(), 1);
    EXPECT_EQ(f.box.count(), 0) << f.box.lastText().toStdString();
    f.box.answer(MsgResult::No);
    w->close();
}
