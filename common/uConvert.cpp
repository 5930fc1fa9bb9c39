/*
 * Decimal text to int: StrToInt relies on TryStrToInt and raises EConvertError whenever that
 * yields nothing.
 */
#include "uConvert.h"

std::optional<int> TryStrToInt(const QString& text) {
    bool ok = false;
    // The ok flag, not n, marks failure.
    const int n = text.toInt(&ok, 10);
    return ok ? std::optional<int>(n) : std::nullopt;
}

int StrToInt(const QString& text) {
    if (const std::optional<int> n = TryStrToInt(text))
        return *n;
    throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
}
