#include "TempRoot.h"
#include "core/CaseMap.h"
#include "core/NuvixError.h"
#include "files/AtomicFile.h"
#include "store/DayNumbers.h"
#include "store/MailStore.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <utility>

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
    // only a letter apart or one a prefix of another, the empty one, one too long to keep and
    // long ones that fill what is kept, so that all are dropped and mapped again.
    const QString big = QString(5 << 20, u'ö');
    QStringList texts{QString(), QString::fromUtf8("ärger"), QString::fromUtf8("ärgeR"), QString::fromUtf8("ärge")};
    for (int i = 0; i < 12; ++i)
        texts << QString::fromUtf8("wort %1 ß").arg(i);
    texts << big;
    for (int i = 0; i < 3; ++i)
        texts << QString(3 << 20, QChar(u'a' + i)) + u'ß';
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
    EXPECT_EQ(env.scalar("select group_concat(UIDL) from (select UIDL from UID order by UIDL)").toString(), "joined,kept");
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

// While a window searches, its connection reads through a map and keeps the pages beyond the map
// in a larger cache; the last reading to end gives the connection its own settings back, and a
// nested one changes nothing.
TEST(MailStore, MappedReadingGivesTheConnectionItsSettingsBack) {
    TempRoot env;
    sqlite3* h = MailStore::nativeHandle(env.db());
    ASSERT_NE(h, nullptr);
    MailStore::run(env.db(), "PRAGMA cache_size=-3000");
    const auto settings = [&] {
        return std::pair(MailStore::pragmaValue(h, "PRAGMA cache_size"), MailStore::pragmaValue(h, "PRAGMA mmap_size"));
    };
    const auto own = settings();
    EXPECT_EQ(own, std::pair(-3000, 0));
    {
        const MailStore::MappedReading outer(env.db());
        const auto reading = settings();
        EXPECT_EQ(reading.first, -MailStore::MappedReadingCacheKb);
        EXPECT_GT(reading.second, 0);
        {
            const MailStore::MappedReading inner(env.db());
            EXPECT_EQ(settings(), reading);
        }
        EXPECT_EQ(settings(), reading);
        QSqlQuery q = MailStore::run(env.db(), "select count(*) from Folder");
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toInt(), 7);
    }
    EXPECT_EQ(settings(), own);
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

namespace {
// A store directory and migration scripts of its own, written as files.
struct Migration {
    TempRoot env{false};
    QString dir = env.dir() + QStringLiteral("/store");
    QStringList scripts;

    void add(const QByteArray& sql) {
        const QString path = env.dir() + QStringLiteral("/script-%1.sql").arg(scripts.size() + 1);
        AtomicFile::write(path, sql);
        scripts << path;
    }
    bool run(int upTo) { return MailStore::createOrUpgrade(dir, scripts.mid(0, upTo)); }
    int version() {
        QSqlDatabase db = MailStore::connection(dir);
        return MailStore::schemaVersion(db);
    }
    QVariant scalar(const QString& sql) {
        QSqlQuery q = MailStore::run(MailStore::connection(dir), sql);
        return q.next() ? q.value(0) : QVariant();
    }
    ~Migration() { MailStore::closeConnection(); }
};

const QByteArray kVersion1 = "CREATE TABLE Note (ID INTEGER PRIMARY KEY, Text TEXT);\nPRAGMA user_version=1;\n";
const QByteArray kVersion2 = "ALTER TABLE Note ADD COLUMN Kind INTEGER DEFAULT 7;\nPRAGMA user_version=2;\n";
}  // namespace

TEST(StoreMigration, CreatesThenUpgradesInPlaceKeepingRows) {
    Migration m;
    m.add(kVersion1);
    m.add(kVersion2);
    EXPECT_TRUE(m.run(1));
    EXPECT_EQ(m.version(), 1);
    MailStore::run(MailStore::connection(m.dir), "insert into Note (Text) values ('kept')");
    MailStore::closeConnection();  // the setup runs while no program has the store open

    EXPECT_FALSE(m.run(2));
    EXPECT_FALSE(m.run(2));  // again: nothing left to do
    EXPECT_EQ(m.version(), 2);
    EXPECT_EQ(m.scalar("select Text || Kind from Note").toString(), "kept7");
    EXPECT_EQ(m.scalar("pragma journal_mode").toString(), "wal");
}

TEST(StoreMigration, AFailedStepChangesNothing) {
    struct Case {
        const char* name;
        QByteArray second;  // the script that makes version 2
        bool missing;       // named, but not there
    };
    const Case cases[] = {
        {"refused statement after a good one", "ALTER TABLE Note ADD COLUMN Kind INTEGER;\nCREATE TABLE Note (x);\nPRAGMA user_version=2;\n", false},
        {"script that does not set its version", "ALTER TABLE Note ADD COLUMN Kind INTEGER;\n", false},
        {"script that cannot be read", {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Migration m;
        m.add(kVersion1);
        if (c.missing)
            m.scripts << m.env.dir() + QStringLiteral("/none.sql");
        else
            m.add(c.second);

        // An existing store stays at its version with its rows and columns.
        ASSERT_TRUE(m.run(1));
        MailStore::run(MailStore::connection(m.dir), "insert into Note (Text) values ('kept')");
        MailStore::closeConnection();
        EXPECT_THROW(m.run(2), StoreError);
        EXPECT_EQ(m.version(), 1);
        EXPECT_EQ(m.scalar("select count(*) from pragma_table_info('Note')").toInt(), 2);
        EXPECT_EQ(m.scalar("select Text from Note").toString(), "kept");
        MailStore::closeConnection();

        // A store this run would have made is not left behind.
        const QString fresh = m.env.dir() + QStringLiteral("/fresh");
        EXPECT_THROW(MailStore::createOrUpgrade(fresh, m.scripts), StoreError);
        EXPECT_FALSE(QFile::exists(MailStore::databaseFile(fresh)));
    }
}

TEST(StoreMigration, AStoreOfANewerVersionIsRefusedUntouched) {
    Migration m;
    m.add(kVersion1);
    m.add(kVersion2);
    ASSERT_TRUE(m.run(2));
    MailStore::closeConnection();
    EXPECT_THROW(m.run(1), StoreError);
    EXPECT_EQ(m.version(), 2);
}
