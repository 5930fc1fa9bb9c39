#pragma once
// The store keeps multi-line texts with CR LF; text controls work with LF.
#include <QString>

inline QString WithLf(QString text) {
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

inline QString WithCrLf(const QString& text) { return WithLf(text).replace(QLatin1String("\n"), QLatin1String("\r\n")); }
