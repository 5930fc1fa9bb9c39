#include "core/CaseMap.h"

#include <gtest/gtest.h>

TEST(CaseMap, OneCodePointToOne) {
    struct Case { const char* in; const char* upper; };
    const Case cases[] = {
        {"abc", "ABC"}, {"straße", "STRAßE"}, {"ärger", "ÄRGER"}, {"ſ", "S"}, {"ǆ", "Ǆ"}, {"𐐨x", "𐐀X"}, {"", ""},
    };
    for (const Case& c : cases) {
        const QString in = QString::fromUtf8(c.in);
        const QString up = CaseMap::upper(in);
        EXPECT_EQ(up, QString::fromUtf8(c.upper)) << c.in;
        EXPECT_EQ(up.size(), in.size()) << c.in;
    }
    EXPECT_TRUE(CaseMap::sameIgnoringCase("Nuvix", "NUVIX"));
    EXPECT_FALSE(CaseMap::sameIgnoringCase("Nuvix", "Nuvi"));
}
