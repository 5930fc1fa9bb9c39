#pragma once
// Small value routines shared by the mail list and the folder view: the text of a stored date
// and the orders the list sorts by. Every comparer returns only a sign (-1, 0 or 1) except
// CompareIntValues, whose callers use only the sign as well.
#include <QString>

// The empty text for NoDate; otherwise the system locale's short date, a blank and its long time
// (without the time-zone name); the time is left out when the value is exactly midnight.
QString DateToText(double dateTime);

// False sorts before true.
int CompareBoolValues(bool first, bool second);
// Ordinal by UTF-16 unit, letter case significant ("Zed" before "apple").
int CompareTextValues(const QString& first, const QString& second);
// Dates: NoDate sorts before every real date.
int CompareFloatValues(double first, double second);
// The sign of first minus second, without the overflow a plain difference can have.
int CompareIntValues(qint64 first, qint64 second);

