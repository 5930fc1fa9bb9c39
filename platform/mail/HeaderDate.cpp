#include "HeaderDate.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace HeaderDate {
namespace {

constexpr int MaxOffset = 14 * 3600;  // the widest a time zone is

// The value unfolded, its comments (which nest, and may escape a character) made blanks, every
// run of blanks one blank.
QString withoutComments(const QByteArray& raw) {
    QString out;
    int depth = 0;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const char c = raw.at(i);
        if (c == '\\' && depth > 0) {
            ++i;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')' && depth > 0) {
            if (--depth == 0)
                out += u' ';
        } else if (depth == 0) {
            out += c == '\r' || c == '\n' || c == '\t' ? u' ' : QChar::fromLatin1(c);
        }
    }
    return out.simplified();
}

// The number (1-based) of the name in `names` that `word` spells out or shortens to three
// letters at least; 0 for none.
int nameNumber(const QString& word, const char* const* names, int count) {
    if (word.size() < 3)
        return 0;
    for (int i = 0; i < count; ++i)
        if (QLatin1String(names[i]).startsWith(word, Qt::CaseInsensitive))
            return i + 1;
    return 0;
}

int monthNumber(const QString& word) {
    static const char* const months[] = {"january", "february", "march",     "april",   "may",      "june",
                                         "july",    "august",   "september", "october", "november", "december"};
    return nameNumber(word, months, 12);
}

bool isDayName(const QString& word) {
    static const char* const days[] = {"monday", "tuesday", "wednesday", "thursday", "friday", "saturday", "sunday"};
    return nameNumber(word, days, 7) > 0;
}

// The zone's offset from UTC in seconds: "+hhmm", "+hh:mm", "GMT+hhmm", the names RFC 822 gave,
// and the military letters, which RFC 5322 reads as -0000 (their signs were written the wrong
// way round). None for anything else. An empty zone is UTC.
std::optional<int> zoneOffset(const QString& zone) {
    if (zone.isEmpty())
        return 0;
    static const QRegularExpression numeric(QStringLiteral("^(?:GMT|UTC|UT)? ?([+-]) ?(\\d{1,2}):?(\\d{2})?$"),
                                            QRegularExpression::CaseInsensitiveOption);
    if (const QRegularExpressionMatch m = numeric.match(zone); m.hasMatch()) {
        // "+0100" and "+01:00" name hours and minutes; a bare hour ("GMT+1") only after a name.
        if (m.captured(3).isEmpty() && !zone.at(0).isLetter())
            return std::nullopt;
        const int offset = m.captured(2).toInt() * 3600 + m.captured(3).toInt() * 60;
        if (m.captured(3).toInt() > 59 || offset > MaxOffset)
            return std::nullopt;
        return m.captured(1) == u'-' ? -offset : offset;
    }
    static const std::pair<const char*, int> names[] = {{"UT", 0},      {"UTC", 0},     {"GMT", 0},     {"Z", 0},
                                                        {"EST", -5},    {"EDT", -4},    {"CST", -6},    {"CDT", -5},
                                                        {"MST", -7},    {"MDT", -6},    {"PST", -8},    {"PDT", -7}};
    for (const auto& [name, hours] : names)
        if (zone.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return hours * 3600;
    if (zone.size() == 1 && zone.at(0).isLetter() && zone.at(0).toLower() != u'j' && zone.at(0).unicode() < 0x80)
        return 0;
    return std::nullopt;
}

int fullYear(const QString& digits) {
    const int year = digits.toInt();
    if (digits.size() == 2)
        return year < 50 ? 2000 + year : 1900 + year;
    if (digits.size() == 3)
        return 1900 + year;
    return year;
}

std::optional<QDateTime> moment(int year, int month, int day, int hour, int minute, int second, const QString& zone) {
    const QDate date(year, month, day);
    const std::optional<int> offset = zoneOffset(zone);
    if (!date.isValid() || !offset || hour > 23 || minute > 59 || second > 60)
        return std::nullopt;
    return QDateTime(date, QTime(hour, minute, std::min(second, 59)), QTimeZone(*offset));
}

}  // namespace

std::optional<QDateTime> parse(const QByteArray& rawValue) {
    const QString text = withoutComments(rawValue);
    if (text.isEmpty())
        return std::nullopt;
    static const QRegularExpression iso(
        QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})[T ](\\d{2}):(\\d{2})(?::(\\d{2})(?:[.,]\\d+)?)? ?(Z|[+-]\\d{2}:?\\d{2})?$"),
        QRegularExpression::CaseInsensitiveOption);
    if (const QRegularExpressionMatch m = iso.match(text); m.hasMatch())
        return moment(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt(),
                      m.captured(5).toInt(), m.captured(6).toInt(), m.captured(7));
    // [day-name ","] day month year hour ":" minute [":" second] [zone], blanks allowed around the
    // comma and the colons, dashes between day, month and year, dots in the time.
    static const QRegularExpression rfc(
        QStringLiteral("^(?:([A-Z]+) ?,? ?)?(\\d{1,2})(?: ?- ?| )([A-Z]+)(?: ?- ?| )(\\d{2,4}) "
                       "(\\d{1,2}) ?[:.] ?(\\d{2})(?: ?[:.] ?(\\d{2}))?(?: ?([AP])\\.?M\\.?)?(?: ?(.+))?$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = rfc.match(text);
    if (!m.hasMatch() || (!m.captured(1).isEmpty() && !isDayName(m.captured(1))))
        return std::nullopt;
    const int month = monthNumber(m.captured(3));
    int hour = m.captured(5).toInt();
    if (!m.captured(8).isEmpty()) {  // a 12-hour time
        if (hour < 1 || hour > 12)
            return std::nullopt;
        hour = hour % 12 + (m.captured(8).compare(QLatin1String("P"), Qt::CaseInsensitive) == 0 ? 12 : 0);
    }
    if (month == 0)
        return std::nullopt;
    return moment(fullYear(m.captured(4)), month, m.captured(2).toInt(), hour, m.captured(6).toInt(),
                  m.captured(7).toInt(), m.captured(9).trimmed());
}

}  // namespace HeaderDate
