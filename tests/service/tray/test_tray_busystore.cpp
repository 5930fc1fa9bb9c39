// The tray with its real cycle while another program holds the store under an exclusive lock: the
// user-interface thread never waits for the store, the user reads in plain words why nothing was
// sent or received, and nothing is lost: once the store is free, the settings are read and the
// next cycle does it all.
#include "MemoryPasswordStore.h"
#include "ScriptedMessageBox.h"
#include "TempRoot.h"
#include "uDefaultClient.h"
#include "uSendReceiveCycle.h"
#include "uTrayForm.h"
#include "uTrayIcons.h"

#include "settings/Registry.h"
#include "store/MailStore.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

TEST(TrayBusyStore, AStoreAnotherProgramLocksIsWaitedForAwayFromTheUserInterface) {
    TempRoot root;
    ScriptedMessageBox box;
    SetServerAutostart(true);
    auto keyring = std::make_shared<MemoryPasswordStore>();
    Keyring::install(keyring);
    {
        TRegistry reg;
        reg.OpenKey(QStringLiteral("\\Software\\Morvane\\Nuvix\\Receive"), true);
        reg.WriteInteger(QStringLiteral("StoreWaitSeconds"), 2);
    }
    // An SMTP account whose password is still in its column, and a message in the outbox.
    root.exec(QStringLiteral("insert into SMTP_Account (smtp, UserName, PassWord, EMail, SmtpPort, SecurePassword, "
                             "SmtpSSL, \"Default\") values ('127.0.0.1', 'me', 'secret', 'me@example.org', 1, 1, 1, 1)"));
    const int outbox = root.scalar(QStringLiteral("select ID from Folder where FOLDER_TYPE=2")).toInt();
    root.exec(QStringLiteral("insert into Mail (UID, Subject, Mail, ID_Folder) values ('u1', 'Waiting', ?, ?)"),
              {QByteArray("From: me@example.org\r\nTo: ann@example.org\r\nSubject: Waiting\r\n\r\nHi.\r\n"), outbox});

    // An exclusive lock on a store in WAL mode is only had while no other connection is open:
    // the other program took it before the tray started.
    MailStore::closeConnection();
    const QString holderName = QStringLiteral("another program");
    QSqlDatabase holder = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), holderName);
    holder.setDatabaseName(MailStore::databaseFile(root.storeDir()));
    ASSERT_TRUE(holder.open());
    QSqlQuery q(holder);
    for (const char* sql : {"PRAGMA locking_mode=EXCLUSIVE", "BEGIN EXCLUSIVE", "COMMIT"})
        ASSERT_TRUE(q.exec(QLatin1String(sql))) << sql << ": " << q.lastError().text().toStdString();

    // The user-interface thread goes on serving its events all the while.
    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { longestGap = std::max(longestGap, sinceTick.restart()); });
    sinceTick.start();
    ticker.start(20);

    // At start-up, without the settings, there is no automatic cycle yet, and no word of it.
    QElapsedTimer starting;
    starting.start();
    TMailServerForm form(std::make_shared<TSendReceiveCycle>());
    form.FormCreate();
    EXPECT_LT(starting.elapsed(), 1500);
    EXPECT_FALSE(form.TimerEnabled());
    EXPECT_EQ(box.count(), 0) << box.lastText().toStdString();
    QSignalSpy ended(&form, &TMailServerForm::CycleEnded);
    QSignalSpy icons(&form, &TMailServerForm::IconChanged);

    // A cycle waits for the store on its own thread, then says why it did nothing.
    form.SendReceiveActionExecute();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ended.isEmpty(); }, 60000));
    ticker.stop();
    EXPECT_LT(longestGap, 1500) << "the user-interface thread waited for the store";
    ASSERT_EQ(box.count(), 1) << box.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(box.lastText(), QStringLiteral("Another program kept the mail store busy for more than 2 seconds, so no "
                                             "mail was sent or received this time. Nothing is lost: it is tried again "
                                             "next time."));
    EXPECT_TRUE(icons.isEmpty()) << "no step ran";

    holder.close();
    holder = QSqlDatabase();
    QSqlDatabase::removeDatabase(holderName);

    // Nothing was lost: the message waits in the outbox, the password in its column. The
    // settings are read once the store is free, and the next cycle runs its steps (the server
    // is not there: tried again quietly next time).
    EXPECT_EQ(root.scalar(QStringLiteral("select ID_Folder from Mail where UID='u1'")).toInt(), outbox);
    EXPECT_EQ(root.scalar(QStringLiteral("select PassWord from SMTP_Account")).toString(), QStringLiteral("secret"));
    form.SettingsRetry()->start(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.TimerEnabled(); }, 10000));
    form.SendReceiveActionExecute();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended.size() == 2; }, 60000));
    EXPECT_EQ(box.count(), 1) << box.lastText().toStdString();
    EXPECT_TRUE(icons.contains(QVariantList{TrayIcons::Sending}));
    EXPECT_TRUE(icons.contains(QVariantList{TrayIcons::Receiving}));
    EXPECT_TRUE(form.TimerEnabled());
    EXPECT_EQ(root.scalar(QStringLiteral("select ID_Folder from Mail where UID='u1'")).toInt(), outbox);
    const QString key = QStringLiteral("smtp/") + root.scalar(QStringLiteral("select ID from SMTP_Account")).toString();
    EXPECT_EQ(keyring->read(key), QStringLiteral("secret")) << "moved to the keyring";
    Keyring::install(nullptr);
}

}  // namespace
