#pragma once
// Date-time columns hold day numbers counted from 1899-12-30 in local time (the fraction is the
// time of day). These two helpers are the only conversion between them and QDateTime.
#include <QDateTime>

inline constexpr double NoDate = -100000.0;

double DateTimeToDays(const QDateTime& moment);
// The fraction is rounded to the nearest millisecond; a full day carries into the next date.
QDateTime DaysToDateTime(double days);
