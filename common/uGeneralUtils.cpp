/*
 * Turns stored day-number dates into locale text and gives the sign comparers used for sorting.
 * Its one helper, TimeFormatWithoutZone, strips the zone from the locale's long time format before
 * DateToText uses it.
 */
#include "uGeneralUtils.h"

#include "store/DayNumbers.h"

#include <QLocale>

namespace {

// Qt's long time format ends in the zone name ("h:mm:ss AP t"); a stored date has no zone, so
// the unquoted "t" and the blanks before it are dropped.
QString TimeFormatWithoutZone(const QString& format) {
    QString result;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        // Text in single quotes is literal, so a "t" there is kept; the quotes themselves stay for
        // QLocale.
        if (c == u'\'') {
            quoted = !quoted;
            result += c;
            continue;
        }
        if (!quoted && c == u't') {
            // Example: "h:mm:ss AP t" gives "h:mm:ss AP".
            while (result.endsWith(u' '))
                result.chop(1);
            continue;
        }
        result += c;
    }
    return result.trimmed();
}

}  // namespace

QString DateToText(double dateTime) {
    if (dateTime == NoDate)
        return QString();
    const QDateTime moment = DaysToDateTime(dateTime);
    const QLocale locale = QLocale::system();
    QString text = locale.toString(moment.date(), locale.dateFormat(QLocale::ShortFormat));
    if (moment.time().msecsSinceStartOfDay() != 0)
        text += u' ' + locale.toString(moment.time(), TimeFormatWithoutZone(locale.timeFormat(QLocale::LongFormat)));
    return text;
}

int CompareBoolValues(bool first, bool second) {
    if (first == second)
        return 0;
    // When the values differ and second is true, first is false and sorts first.
    return second ? -1 : 1;
}

int CompareTextValues(const QString& first, const QString& second) {
    const int r = QString::compare(first, second, Qt::CaseSensitive);
    return (r > 0) - (r < 0);
}

int CompareFloatValues(double first, double second) {
    // A NaN is neither less nor greater, so it compares equal to everything.
    if (first < second)
        return -1;
    return first > second ? 1 : 0;
}

int CompareIntValues(qint64 first, qint64 second) { return (first > second) - (first < second); }

