// Date texts and the orders the mail list sorts by.
#include "store/DayNumbers.h"
#include "uGeneralUtils.h"

#include <QCoreApplication>
#include <QLocale>
#include <QProcess>
#include <gtest/gtest.h>
#include <limits>

TEST(DateToText, NoDateIsEmptyAndMidnightShowsTheDateAlone) {
    // NoDate gives an empty text.
    EXPECT_EQ(DateToText(NoDate), QString());
    const QDate day(2024, 3, 5);
    const QString dateText = QLocale::system().toString(day, QLocale::ShortFormat);
    // At exactly midnight, only the locale's short date is shown, with no time.
    EXPECT_EQ(DateToText(DateTimeToDays(QDateTime(day, QTime(0, 0)))), dateText);
    // Half a millisecond before midnight rounds to midnight of the next day.
    const double almostMidnight = DateTimeToDays(QDateTime(day.addDays(1), QTime(0, 0))) - 0.4 / 86400000.0;
    EXPECT_EQ(DateToText(almostMidnight), QLocale::system().toString(day.addDays(1), QLocale::ShortFormat));
}

TEST(DateToText, ShowsDateAndLongTimeWithoutZone) {
    const QDateTime moment(QDate(2024, 3, 5), QTime(13, 45, 10));
    const QString text = DateToText(DateTimeToDays(moment));
    const QString dateText = QLocale::system().toString(moment.date(), QLocale::ShortFormat);
    // The text is the short date, one space, then the time.
    ASSERT_TRUE(text.startsWith(dateText + u' ')) << text.toStdString();
    // Only the minutes and seconds are checked, because whether the hour shows as 13 or 1 depends
    // on the locale.
    EXPECT_TRUE(text.contains(QStringLiteral("45:10"))) << text.toStdString();
    EXPECT_FALSE(text.endsWith(u' '));
    const QString zone = moment.timeZoneAbbreviation();
    // When the zone has no abbreviation, there is nothing to look for, and the check is skipped.
    if (!zone.isEmpty()) {
        EXPECT_FALSE(text.contains(zone)) << text.toStdString();
    }
}

TEST(Comparers, GiveOnlySignsInTheListOrders) {
    // Each comparer gives only -1, 0 or 1.
    EXPECT_EQ(CompareBoolValues(false, false), 0);
    EXPECT_EQ(CompareBoolValues(false, true), -1);
    EXPECT_EQ(CompareBoolValues(true, false), 1);

    // Comparison is by character code and case matters: "Z" is 0x5A and "a" is 0x61, so "Zed"
    // comes first.
    EXPECT_EQ(CompareTextValues(QStringLiteral("Zed"), QStringLiteral("apple")), -1);
    EXPECT_EQ(CompareTextValues(QStringLiteral("apple"), QStringLiteral("Zed")), 1);
    EXPECT_EQ(CompareTextValues(QStringLiteral("same"), QStringLiteral("same")), 0);
    // A prefix sorts before the longer text.
    EXPECT_EQ(CompareTextValues(QStringLiteral("a"), QStringLiteral("ab")), -1);
    EXPECT_EQ(CompareTextValues(QStringLiteral("\u00e9"), QStringLiteral("f")), 1);  // by code, not by locale

    // NoDate sorts below a real date.
    EXPECT_EQ(CompareFloatValues(NoDate, 1.0), -1);
    EXPECT_EQ(CompareFloatValues(45000.5, 45000.25), 1);
    EXPECT_EQ(CompareFloatValues(2.0, 2.0), 0);

    // A plain difference would overflow here and give the wrong sign.
    EXPECT_LT(CompareIntValues(std::numeric_limits<qint32>::min(), 1), 0);
    // 0xFFFFFF against -1 must be positive.
    EXPECT_GT(CompareIntValues(0xFFFFFF, -1), 0);
    EXPECT_EQ(CompareIntValues(5, 5), 0);
}

// The system locale is read once per process, so each locale runs in a child process of this
// test binary with LC_ALL and TZ set.
TEST(DateToText, ExactTextsInKnownLocales) {
    const QDateTime moment(QDate(2024, 3, 5), QTime(13, 45, 10));
    // When the variable is set, this process is the child. It checks the exact text it was given
    // and stops.
    if (qEnvironmentVariableIsSet("NUVIX_DATE_EXPECTED")) {
        EXPECT_EQ(DateToText(DateTimeToDays(moment)), qEnvironmentVariable("NUVIX_DATE_EXPECTED"));
        // The text at midnight must equal the part of the expected text before the first space,
        // which is the date alone.
        EXPECT_EQ(DateToText(DateTimeToDays(QDateTime(moment.date(), QTime(0, 0)))),
                  qEnvironmentVariable("NUVIX_DATE_EXPECTED").section(u' ', 0, 0));
        return;
    }
    // These are the expected texts for 13:45:10 on 5 March 2024 in each locale, with the zone set
    // to Europe/Berlin.
    const std::pair<const char*, const char*> cases[] = {
        {"en_US.UTF-8", "3/5/24 1:45:10 PM"},
        {"de_DE.UTF-8", "05.03.24 13:45:10"},
    };
    for (const auto& [locale, expected] : cases) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("LC_ALL", locale);
        env.insert("TZ", "Europe/Berlin");
        env.insert("NUVIX_DATE_EXPECTED", QString::fromUtf8(expected));
        child.setProcessEnvironment(env);
        // The child reruns this test binary with only this test selected.
        child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=DateToText.ExactTextsInKnownLocales"});
        ASSERT_TRUE(child.waitForFinished(60000));
        // Exit code 0 means the child's checks passed. Its output is shown when they do not.
        EXPECT_EQ(child.exitCode(), 0) << locale << "\n" << child.readAllStandardOutput().toStdString();
    }
}
