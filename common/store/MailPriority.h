#pragma once
// The Priority column of a message: 1 highest to 5 lowest, 3 normal.
#include <QString>

// From the "X-Priority" header's value: its first character when that is a digit, else 3 (also
// when there is no such header).
int PriorityFromHeader(const QString& value);
