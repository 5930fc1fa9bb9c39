// The statements the storing routine keeps: values bound as Qt's driver binds them, what a row
// gives back, the engine's errors, and a connection opened anew meanwhile.
#include "TempRoot.h"
#include "core/NuvixError.h"
#include "store/MailStore.h"
#include "store/StatementCache.h"

#include <QDateTime>
#include <QSqlQuery>
#include <gtest/gtest.h>

// Each value goes in twice, once through MailStore::run tagged 'driver' and once through the cache
// tagged 'cache'. The self-join counts pairs with equal type and equal value, and `is` also pairs
// two NULLs, so a count of 1 means the cache bound the value as the driver did.
TEST(StatementCache, BindsEveryValueAsTheDriverDoes) {
    TempRoot env;
    MailStore::run(env.db(), "create table T (Way TEXT, Name TEXT, V)");
    const QDateTime at(QDate(2026, 12, 16), QTime(5, 6, 7, 89), Qt::UTC);
    // Null and empty are tested apart for both texts and bytes. The explicit lengths (13 and 3)
    // keep the embedded NUL bytes, which would otherwise end the string.
    const std::pair<const char*, QVariant> cases[] = {
        {"no value", QVariant()},
        {"null text", QString()},
        {"empty text", QStringLiteral("")},
        {"text with a NUL, umlauts and an emoji", QString::fromUtf8("a\0b \xc3\xbc\xc3\x9f \xf0\x9f\x93\xa7", 13)},
        {"null bytes", QByteArray()},
        {"empty bytes", QByteArray("")},
        {"bytes", QByteArray("\0\xff\x01", 3)},
        {"int", 7},
        {"bool", true},
        {"large integer", qint64(1) << 40},
        {"double", 2.5},
        {"date and time", at},
        {"list of texts", QStringList{"x"}},
    };
    StatementCache cache;
    for (const auto& [name, value] : cases) {
        MailStore::run(env.db(), "insert into T (Way, Name, V) values ('driver', ?, ?)", {name, value});
        cache.exec(env.db(), "insert into T (Way, Name, V) values ('cache', ?, ?)", {name, value});
        EXPECT_EQ(env.scalar("select count(*) from T a join T b on a.Name = b.Name and a.Way = 'driver' and b.Way = "
                             "'cache' and typeof(a.V) = typeof(b.V) and a.V is b.V where a.Name = ?",
                             {name})
                      .toInt(),
                  1)
            << name;
    }
}

TEST(StatementCache, GivesTheFirstValueTheErrorsAndSurvivesANewConnection) {
    TempRoot env;
    MailStore::run(env.db(), "create table T (K INTEGER PRIMARY KEY, V)");
    StatementCache cache;
    // K is an INTEGER PRIMARY KEY, so the key of the new row is K itself, and exec is expected to
    // return it, here 41.
    EXPECT_EQ(cache.exec(env.db(), "insert into T (K, V) values (?, ?)", {41, QByteArray("\x01\x02", 2)}), 41);
    cache.exec(env.db(), "insert into T (K, V) values (?, ?)", {42, QVariant()});
    cache.exec(env.db(), "insert into T (K, V) values (?, ?)", {43, QStringLiteral("\xfc" "ber")});
    const QString value = QStringLiteral("select V from T where K = ?");
    // An invalid QVariant means no row. A valid but null one means a row whose V is NULL, as with
    // key 42 next.
    EXPECT_FALSE(cache.firstValue(env.db(), value, {40}).isValid());  // no row
    const QVariant null = cache.firstValue(env.db(), value, {42});
    EXPECT_TRUE(null.isValid());
    EXPECT_TRUE(null.isNull());
    EXPECT_EQ(cache.firstValue(env.db(), value, {41}).toByteArray(), QByteArray("\x01\x02", 2));
    EXPECT_EQ(cache.firstValue(env.db(), value, {43}).toString(), QStringLiteral("\xfc" "ber"));
    // The text is bound as a parameter and must match the stored text, so it is encoded the same
    // way both ways.
    EXPECT_EQ(cache.firstValue(env.db(), "select K from T where V = ?", {QStringLiteral("\xfc" "ber")}).toLongLong(), 43);

    // Key 41 already exists, and a text key cannot go in an INTEGER PRIMARY KEY. Both refusals
    // must come out as StoreError.
    EXPECT_THROW(cache.exec(env.db(), "insert into T (K, V) values (?, ?)", {41, 0}), StoreError);
    EXPECT_THROW(cache.exec(env.db(), "insert into T (K, V) values (?, ?)", {"a key", 0}), StoreError);
    // Nothing of a refused statement stays bound or locked: the next use of it works.
    EXPECT_EQ(cache.exec(env.db(), "insert into T (K, V) values (?, ?)", {44, 0}), 44);

    {
        QSqlQuery check = MailStore::prepare(env.db(), "select 1 from T where K = 44");
        // Asking the same prepared query twice must give the same answer, so the helper can be
        // called on one query again.
        EXPECT_TRUE(PreparedYieldsRow(check));
        EXPECT_TRUE(PreparedYieldsRow(check));
        QSqlQuery none = MailStore::prepare(env.db(), "select 1 from T where K = 45");
        EXPECT_FALSE(PreparedYieldsRow(none));
    }

    // After the connection is closed, the cache must not use statements of the old one. Both exec
    // and firstValue must work on whatever connection env.db() now gives.
    MailStore::closeConnection();
    EXPECT_EQ(cache.exec(env.db(), "insert into T (K, V) values (?, ?)", {45, 0}), 45);
    EXPECT_EQ(cache.firstValue(env.db(), value, {41}).toByteArray(), QByteArray("\x01\x02", 2));
    // Five rows: keys 41 to 45. The two refused inserts added none.
    EXPECT_EQ(env.scalar("select count(*) from T").toInt(), 5);
}
