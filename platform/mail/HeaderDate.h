#pragma once
// The Date header as RFC 5322 writes it, its obsolete syntax included (comments and blanks
// around the colons of the time, two- and three-digit years, the old zone names, military zones
// read as -0000), and the forms real mailers write beside it: names of days and months in full,
// dashes between day, month and year, dots in the time, a 12-hour time, a zone written "+01:00"
// or "GMT+0100", and ISO 8601. GMime's parser reads the common forms too, but where it cannot
// read the time it gives midnight, and it misreads some zones.
#include <QByteArray>
#include <QDateTime>
#include <optional>

namespace HeaderDate {
// The moment the header's raw value names; none when it is not a date in one of those forms, or
// names a day or time that does not exist.
std::optional<QDateTime> parse(const QByteArray& rawValue);
}  // namespace HeaderDate
