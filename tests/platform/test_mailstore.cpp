#include "TempRoot.h"
#include "core/CaseMap.h"
#include "core/NuvixError.h"
#include "store/DayNumbers.h"
#include "store/MailStore.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

TEST(MailStore, InstalledStoreHoldsItsRowsAndSettings) {
    TempRoot env;
    EXPECT_EQ(MailStore::schemaVersion(env.db()), MailStore::SchemaVersion);
    EXPECT_EQ(env.scalar("select FOLDER_TYPE from Folder where ID=1").toInt(), 0);
    for (int type : {1, 2, 3, 4, 5, 7})
        EXPECT_EQ(env.scalar("select count(*) from folder where FOLDER_TYPE=? and ID_PARENT=1", {type}).toInt(), 1) << type;
    EXPECT_EQ(env.scalar("select count(*) from Global where ID=1").toInt(), 1);
    EXPECT_EQ(env.scalar("pragma journal_mode").toString(), "wal");
    EXPECT_EQ(env.scalar("pragma synchronous").toInt(), 2);  // FULL
    // Running the installer again keeps the store.
    env.exec("insert into Mail (Subject, ID_Folder) values (?, 2)", {"kept"});
    EXPECT_FALSE(SetupRoot(env.root(), env.binDir()).storeCreated);
    EXPECT_EQ(env.scalar("select count(*) from mail").toInt(), 1);
}

TEST(MailStore, NamesIgnoreCaseAndDoubleQuotedTextIsNoString) {
    TempRoot env;
    env.exec("insert into MAIL (id_folder, SUBJECT) values (2, 'x')");
    EXPECT_EQ(env.scalar("select count(*) from mail where ID_FOLDER=2").toInt(), 1);
    // A stray double-quoted value is refused at prepare, not read as a string.
    EXPECT_THROW(MailStore::run(env.db(), "select * from mail where Subject=\"OFFER\""), StoreError);
}

TEST(MailStore, UpperMapsOneCodePointAtATime) {
    TempRoot env;
    EXPECT_EQ(env.scalar("select upper('straße ärger')").toString(), QString::fromUtf8("STRAßE ÄRGER"));
    EXPECT_TRUE(env.scalar("select upper(NULL)").isNull());
    EXPECT_EQ(env.scalar("select upper(12)").toString(), "12");
    EXPECT_EQ(env.scalar("select count(*) from (select 1) where upper(NULL) like '%%'").toInt(), 0);
    // Texts mapped once are kept for the next rule: many texts, each asked again and again, some
    // only a letter apart or one a prefix of another, the empty one and one too long to keep.
    const QString big = QString(5 << 20, u'ö');
    QStringList texts{QString(), QString::fromUtf8("ärger"), QString::fromUtf8("ärgeR"), QString::fromUtf8("ärge")};
    for (int i = 0; i < 12; ++i)
        texts << QString::fromUtf8("wort %1 ß").arg(i);
    texts << big;
    for (int round = 0; round < 3; ++round)
        for (const QString& text : texts)
            EXPECT_EQ(env.scalar("select upper(?)", {text.isNull() ? QStringLiteral("") : text}).toString(),
                      CaseMap::upper(text))
                << round << " " << text.left(20).toStdString();
}

TEST(MailStore, TransactionRollsBackUnlessCommitted) {
    TempRoot env;
    {
        MailStore::Transaction t(env.db());
        env.exec("insert into UID (UIDL, UserName) values ('a', 'u')");
    }
    EXPECT_EQ(env.scalar("select count(*) from UID").toInt(), 0);
    {
        MailStore::Transaction t(env.db());
        env.exec("insert into UID (UIDL, UserName) values ('a', 'u')");
        t.commit();
    }
    EXPECT_EQ(env.scalar("select count(*) from UID").toInt(), 1);
}

TEST(MailStore, ATransactionInsideAnotherIsASavepoint) {
    TempRoot env;
    {
        MailStore::Transaction outer(env.db());
        env.exec("insert into UID (UIDL, UserName) values ('kept', 'u')");
        {
            MailStore::Transaction inner(env.db());
            env.exec("insert into UID (UIDL, UserName) values ('undone', 'u')");
        }  // no commit: only its own work is undone
        {
            MailStore::Transaction inner(env.db());
            env.exec("insert into UID (UIDL, UserName) values ('joined', 'u')");
            inner.commit();
        }
        outer.commit();
    }
    EXPECT_EQ(env.scalar("select group_concat(UIDL) from (select UIDL from UID order by ID)").toString(), "kept,joined");
    {
        MailStore::Transaction outer(env.db());
        MailStore::Transaction inner(env.db());
        env.exec("insert into UID (UIDL, UserName) values ('lost', 'u')");
        inner.commit();
    }  // the outer one was never committed: everything inside it goes
    EXPECT_EQ(env.scalar("select count(*) from UID where UIDL='lost'").toInt(), 0);
}

TEST(MailStore, EachThreadHasItsOwnConnection) {
    TempRoot env;
    const QString mine = MailStore::connectionName();
    QString theirs;
    int count = -1;
    QThread* t = QThread::create([&] {
        theirs = MailStore::connectionName();
        QSqlQuery q = MailStore::run(MailStore::connection(env.storeDir()), "select count(*) from folder");
        q.next();
        count = q.value(0).toInt();
    });
    t->start();
    t->wait();
    delete t;
    EXPECT_NE(mine, theirs);
    EXPECT_EQ(count, 7);
    EXPECT_TRUE(env.db().isOpen());  // ours was not disturbed
}

TEST(DayNumbers, RoundTripAndRounding) {
    const QDateTime noon(QDate(2024, 2, 29), QTime(12, 0));
    EXPECT_DOUBLE_EQ(DateTimeToDays(QDateTime(QDate(1899, 12, 30), QTime(0, 0))), 0.0);
    EXPECT_DOUBLE_EQ(DateTimeToDays(QDateTime(QDate(1899, 12, 29), QTime(6, 0))), -1.25);
    EXPECT_EQ(DaysToDateTime(DateTimeToDays(noon)), noon);
    EXPECT_EQ(DaysToDateTime(-1.25), QDateTime(QDate(1899, 12, 29), QTime(6, 0)));
    // Every millisecond of a day survives the round trip (truncation would lose one in two).
    for (int ms = 0; ms < 86400000; ms += 86400000 / 997) {
        const QDateTime t(QDate(2023, 7, 1), QTime::fromMSecsSinceStartOfDay(ms));
        EXPECT_EQ(DaysToDateTime(DateTimeToDays(t)), t) << ms;
    }
    // Just short of midnight rounds into the next day.
    EXPECT_EQ(DaysToDateTime(45000.9999999999), QDateTime(QDate(1899, 12, 30).addDays(45001), QTime(0, 0)));
}

TEST(MailStore, TwoProcessesWritingLoseNothing) {
    TempRoot env;
    QProcess a, b;
    const QString writer = env.binDir() + "/store_writer";
    a.start(writer, {env.storeDir(), "a", "150"});
    b.start(writer, {env.storeDir(), "b", "150"});
    // This process reads meanwhile, as a folder view would.
    while (a.state() != QProcess::NotRunning || b.state() != QProcess::NotRunning) {
        env.scalar("select count(*) from UID");
        a.waitForFinished(5);
        b.waitForFinished(5);
    }
    ASSERT_EQ(a.exitCode(), 0) << a.readAllStandardError().toStdString();
    ASSERT_EQ(b.exitCode(), 0) << b.readAllStandardError().toStdString();
    for (const char* user : {"a", "b"}) {
        EXPECT_EQ(env.scalar("select count(*) from UID where UserName=?", {user}).toInt(), 150);
        // each transaction saw all of its own user's earlier rows
        EXPECT_EQ(env.scalar("select count(distinct UIDL) from UID where UserName=?", {user}).toInt(), 150);
    }
}

TEST(MailStore, AVersionOneStoreIsUpgradedInPlaceKeepingItsContacts) {
    TempRoot env(false);
    const QString dir = env.dir() + QStringLiteral("/old");
    QDir().mkpath(dir);
    {
        // A store as the first version made it.
        QFile script(QStringLiteral(":/nuvix/store/schema.sql"));
        ASSERT_TRUE(script.open(QIODevice::ReadOnly));
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("v1"));
        db.setDatabaseName(MailStore::databaseFile(dir));
        ASSERT_TRUE(db.open());
        QString text;
        for (const QString& line : QString::fromUtf8(script.readAll()).split(u'\n'))
            text += line.left(line.indexOf(QStringLiteral("--")) < 0 ? line.size() : line.indexOf(QStringLiteral("--"))) + u'\n';
        for (const QString& sql : text.split(u';', Qt::SkipEmptyParts))
            if (!sql.trimmed().isEmpty())
                ASSERT_TRUE(QSqlQuery(db).exec(sql)) << sql.toStdString();
        ASSERT_TRUE(QSqlQuery(db).exec("insert into Contacts (RecordID, LastName, JobPosition, Notes) values (5, 'Ann', 'Sales', 'note')"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("v1"));

    EXPECT_FALSE(MailStore::createOrUpgrade(dir));
    EXPECT_FALSE(MailStore::createOrUpgrade(dir));  // again: nothing left to do
    QSqlDatabase db = MailStore::connection(dir);
    EXPECT_EQ(MailStore::schemaVersion(db), MailStore::SchemaVersion);
    QSqlQuery q = MailStore::run(db, "select LastName, Job_Position, Note, Birthdate, PhoneType1, Custom4 from Contacts");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "Ann");
    EXPECT_EQ(q.value(1).toString(), "Sales");
    EXPECT_EQ(q.value(2).toString(), "note");
    EXPECT_TRUE(q.value(3).isNull());
    q.finish();
    MailStore::closeConnection();
}
