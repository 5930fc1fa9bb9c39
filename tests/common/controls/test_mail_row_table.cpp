// The mail list's compact rows: texts kept as bytes or UTF-16 come back as they went in, a row
// listed before its values shows empty ones, and a table emptied for the next load keeps nothing
// of the rows before.
#include "MailRowTable.h"
#include "uGeneralUtils.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TMailRowValues WithTexts(TMailRowTable& table, const QString& from, const QString& subject) {
    const auto store = [&](const QString& text, quint32& at, quint32& length, TMailRowValues::Flag wideFlag,
                           TMailRowValues& v) {
        const bool ascii = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
        const QByteArray bytes = text.toLatin1();
        at = ascii ? table.AddAsciiText(bytes.constData(), size_t(bytes.size()))
                   : table.AddWideText(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size()));
        length = quint32(text.size());
        v.Set(wideFlag, !ascii);
    };
    TMailRowValues v;
    store(from, v.From, v.FromLength, TMailRowValues::WideFrom, v);
    store(subject, v.Subject, v.SubjectLength, TMailRowValues::WideSubject, v);
    return v;
}

}  // namespace

TEST(MailRowTable, TextsComeBackAsStoredAndPendingRowsShowNothing) {
    TMailRowTable table;
    const QString texts[][2] = {{"odd", "x"}, {"Zoë", "Grüße"}, {"", "😀"}, {"even", ""}};
    for (int i = 0; i < 4; ++i)
        table.Add(10 + i, WithTexts(table, texts[i][0], texts[i][1]));
    table.AddPending(7);
    ASSERT_EQ(table.Size(), 5u);
    EXPECT_FALSE(table.IdsAscending());
    for (int i = 0; i < 4; ++i) {
        const TMailNodeData d = table.Record(size_t(i));
        EXPECT_EQ(d.ID, 10 + i);
        EXPECT_EQ(d.From, texts[i][0]) << i;
        EXPECT_EQ(d.Subject, texts[i][1]) << i;
    }
    EXPECT_TRUE(table.IsPending(4));
    const TMailNodeData pending = table.Record(4);
    EXPECT_EQ(pending.ID, 7);
    EXPECT_EQ(pending.From, QString());
    EXPECT_EQ(pending.ReceiveDate, NoDate);
    EXPECT_FALSE(pending.Read);

    // A change of state gives a pending row the empty values first; its ID stays.
    table.ValuesToChange(4).Set(TMailRowValues::Read, true);
    EXPECT_FALSE(table.IsPending(4));
    EXPECT_TRUE(table.Record(4).Read);
    EXPECT_EQ(table.Record(4).ID, 7);
    TMailRowValues later = WithTexts(table, "late", "filled");
    later.FolderName = table.FolderNameIndex("InBox");
    table.Set(4, later);
    EXPECT_EQ(table.Record(4).Subject, "filled");
    EXPECT_EQ(table.Record(4).FolderName, "InBox");
    EXPECT_EQ(table.FolderNameIndex("InBox"), later.FolderName);  // one entry a name
    EXPECT_EQ(table.FolderNameIndex(QString()), 0u);

    table.Clear();
    EXPECT_EQ(table.Size(), 0u);
    EXPECT_TRUE(table.IdsAscending());
    table.Add(1, WithTexts(table, "new", "rows"));
    EXPECT_EQ(table.Record(0).From, "new");
    EXPECT_EQ(table.Record(0).FolderName, QString());
    EXPECT_EQ(table.FolderNameIndex("Sent"), 1u);  // the first name again: the old ones are gone
}

// The texts order as CompareTextValues orders their strings, whether each is kept as bytes or as
// UTF-16.
TEST(MailRowTable, TextsCompareAsTheirStrings) {
    TMailRowTable table;
    const QString texts[] = {"", "a", "ab", "aB", "Ab", "abc", "é", "Zoë", "Zoe", "😀", "\uFFFD", "ab\u00E9"};
    for (const QString& text : texts)
        table.Add(1, WithTexts(table, text, QString()));
    for (size_t i = 0; i < std::size(texts); ++i)
        for (size_t j = 0; j < std::size(texts); ++j)
            EXPECT_EQ(CompareRowTexts(table.From(i), table.From(j)), CompareTextValues(texts[i], texts[j]))
                << texts[i].toStdString() << " / " << texts[j].toStdString();
}
