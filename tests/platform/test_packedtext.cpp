// The search's packed text copies: every text comes back byte for byte, copies kept as text by
// an older store read as they are, and a damaged copy reads as no text instead of crashing.
#include "TempRoot.h"
#include "store/MailStore.h"
#include "store/PackedText.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

TEST(PackedText, EveryTextComesBackAsItWas) {
    // The fixed seed makes the noise the same on every run. Random bytes barely compress, so this
    // case tests a packed form that is no smaller than its input.
    QByteArray noise(100000, Qt::Uninitialized);
    QRandomGenerator random(31);
    for (char& c : noise)
        c = char(random.bounded(256));
    const std::pair<const char*, QByteArray> cases[] = {
        {"empty", QByteArray("")},
        {"one letter", QByteArray("A")},
        {"umlauts and an emoji", QByteArray("GRÜSSE AUS MÜNCHEN \xf0\x9f\x93\xa7\r\n")},
        {"a NUL inside", QByteArray("AB\0CD", 5)},
        {"a megabyte of one line", QByteArray("INVOICE 42, PLEASE PAY. ").repeated(43000)},
        {"bytes that do not pack", noise},
    };
    for (const auto& [name, text] : cases) {
        const QByteArray packed = PackedText::Pack(text.constData(), text.size());
        // The output starts out non-empty, so an equal result shows that Unpack replaces its
        // output rather than appending to it.
        QByteArray back("left over");
        EXPECT_TRUE(PackedText::Unpack(packed.constData(), packed.size(), back)) << name;
        EXPECT_EQ(back, text) << name;
    }
    const QByteArray line = QByteArray("INVOICE 42, PLEASE PAY. ").repeated(43000);
    // The 24-byte line repeated 43000 times is 1,032,000 bytes, so the packed copy must stay under
    // 51,600 bytes.
    EXPECT_LT(PackedText::Pack(line.constData(), line.size()).size(), line.size() / 20);
}

TEST(PackedText, ADamagedCopyIsNoTextAndTheStoreReadsBothForms) {
    const QByteArray text = QByteArray("ZEPHYRINE IN DER ÜBERSICHT ").repeated(50);
    const QByteArray packed = PackedText::Pack(text.constData(), text.size());
    // Each copy changes one byte of a valid packed form, so only the stated length disagrees with
    // the data.
    QByteArray longer = packed, shorter = packed, huge = packed;
    longer[0] = char(longer[0] + 1);   // claims one byte more than it holds
    shorter[0] = char(shorter[0] - 1); // claims one byte less
    huge[3] = char(0x7f);              // claims far more than LZ4 can make of it
    const std::pair<const char*, QByteArray> damaged[] = {
        {"nothing", QByteArray("")},
        {"a length alone", packed.left(4)},
        {"cut short", packed.left(packed.size() / 2)},
        {"one byte more", longer},
        {"one byte less", shorter},
        {"a huge length", huge},
        {"text bytes", QByteArray("ZEPHYRINE")},
    };
    // env.scalar runs SQL against a temporary store, where the queries below call copy_text,
    // pack_text and text_holds.
    TempRoot env;
    for (const auto& [name, blob] : damaged) {
        // It starts non-empty so that the check below proves a failed Unpack clears its output.
        QByteArray out("left over");
        EXPECT_FALSE(PackedText::Unpack(blob.constData(), blob.size(), out)) << name;
        EXPECT_TRUE(out.isEmpty()) << name;
        // The SQL function gives NULL for the same damaged blobs, so a query sees no text rather
        // than an error.
        EXPECT_TRUE(env.scalar("select copy_text(?)", {blob}).isNull()) << name;
    }
    // Packed blobs decode to text, plain text passes through unchanged and NULL stays NULL. The
    // fourth row shows that another pack_text in the same query leaves the bound blob's result
    // alone.
    const struct {
        const char* sql;
        QVariant value;
        QVariant expected;
    } reads[] = {
        {"select copy_text(?)", packed, QString::fromUtf8(text)},
        {"select copy_text(pack_text(?))", QStringLiteral("Grüße"), QStringLiteral("Grüße")},
        {"select copy_text(?)", QStringLiteral("KEPT AS TEXT"), QStringLiteral("KEPT AS TEXT")},
        {"select copy_text(?) from (select pack_text('SOMETHING ELSE'))", packed, QString::fromUtf8(text)},
        {"select typeof(pack_text(?))", QStringLiteral("x"), QStringLiteral("blob")},
        {"select typeof(pack_text(?))", QVariant(), QStringLiteral("null")},
        {"select typeof(copy_text(?))", QVariant(), QStringLiteral("null")},
        {"select text_holds(copy_text(?), 'DER ÜBER')", packed, 1},
    };
    // Each row binds one value and compares whole QVariants, so the expected type matters: an int
    // for text_holds, a string for copy_text.
    for (const auto& r : reads)
        EXPECT_EQ(env.scalar(r.sql, {r.value}), r.expected) << r.sql;
}
