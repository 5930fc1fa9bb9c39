#include "core/CaseMap.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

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

// The store's upper() maps UTF-8 text directly. It must give exactly what mapping the engine's
// UTF-16 reading of the same bytes gives, malformed bytes included (the engine reads those as
// U+FFFD, a stray continuation byte as the code point of its value).
TEST(CaseMap, Utf8AsTheEngineReadsIt) {
    const QByteArray texts[] = {
        "abc", "straße", "ärger ÖL über", "ſ", "ǆ ǅ", "𐐨x", "ı i İ", "µ", "ﬁ", "", "mixed ASCII and Ünïcödé text",
        "\x80" "abc", "x\xB5y", "\xC0\xAF", "\xE2\x82", "\xED\xA0\x80", "\xF8\x88\x80\x80\x80", "\xEF\xBF\xBE",
        "\xF4\x8F\xBF\xBF", "\xF4\x90\x80\x80", "\xFF\xFE", "a\xC3", "\xC3\xA4\xC3", "\xE2\x82\xAC\xAC",
    };
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "select ?", -1, &st, nullptr), SQLITE_OK);
    for (const QByteArray& text : texts) {
        sqlite3_bind_text(st, 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
        const auto* utf16 = static_cast<const char16_t*>(sqlite3_column_text16(st, 0));
        const QString engine = QString::fromUtf16(utf16, sqlite3_column_bytes16(st, 0) / 2);
        sqlite3_reset(st);
        QByteArray mapped = "kept:";
        CaseMap::upperUtf8(text.constData(), text.size(), mapped);
        EXPECT_EQ(mapped, "kept:" + CaseMap::upper(engine).toUtf8()) << text.toHex().toStdString();
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
}
