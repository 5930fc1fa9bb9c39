#include "CaseMap.h"

namespace {

template <typename Map>
QString mapCodePoints(const QString& text, Map map) {
    QString out = text;
    QChar* data = out.data();
    const qsizetype n = out.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = data[i].unicode();
        if (c < 0x80) {  // fast path for ASCII
            data[i] = QChar(map(char32_t(c)));
            continue;
        }
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(data[i + 1].unicode())) {
            const char32_t cp = QChar::surrogateToUcs4(c, data[i + 1].unicode());
            const char32_t m = map(cp);
            if (QChar::requiresSurrogates(m)) {
                data[i] = QChar(QChar::highSurrogate(m));
                data[i + 1] = QChar(QChar::lowSurrogate(m));
            }
            ++i;
            continue;
        }
        const char32_t m = map(char32_t(c));
        if (!QChar::requiresSurrogates(m))
            data[i] = QChar(char16_t(m));
    }
    return out;
}

}  // namespace

namespace CaseMap {

QString upper(const QString& text) {
    return mapCodePoints(text, [](char32_t c) { return QChar::toUpper(c); });
}

QString lower(const QString& text) {
    return mapCodePoints(text, [](char32_t c) { return QChar::toLower(c); });
}

bool sameIgnoringCase(const QString& a, const QString& b) {
    return a.size() == b.size() && upper(a) == upper(b);
}

}  // namespace CaseMap
