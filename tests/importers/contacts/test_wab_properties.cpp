// Address book properties: names, value texts, the mapping onto a contact, and the files to read.
#include "FakeWab.h"
#include "TempRoot.h"
#include "settings/Registry.h"
#include "store/DayNumbers.h"
#include "uGeneralUtils.h"
#include "uWabContacts.h"

#include <gtest/gtest.h>

namespace {

// Builds a property holding only `tag`; the other fields keep their defaults, so each case sets
// just the value its type reads.
TWabProperty prop(quint32 tag) {
    TWabProperty p;
    p.tag = tag;
    return p;
}

// 100-ns intervals since 1601 for a UTC moment.
quint64 fileTime(const QDateTime& utc) { return quint64(utc.toMSecsSinceEpoch() + 11644473600000LL) * 10000; }

}  // namespace

TEST(WabProperties, NamesAndValueTexts) {
    struct Case {
        TWabProperty p;
        const char* name;
        QString text;
    };
    // Starts from `prop(tag)` and lets `set` fill the one value field the case needs, so each
    // table row stays a single expression.
    auto with = [](quint32 tag, auto set) {
        TWabProperty p = prop(tag);
        set(p);
        return p;
    };
    // The date is taken at local midnight and stored as UTC file time, so the expected text holds
    // only if the value comes back to the same local day.
    const QDateTime birthday(QDate(1970, 5, 17), QTime(0, 0), Qt::LocalTime);
    // The expected results show the tag layout: 0x8005001E names as "[8005]" from its upper half,
    // and 0x3A54101E reports "Unknown type 101E" from its lower half. A 4-byte binary 01 02 03 04
    // prints as 04030201, while 16 bytes print only their size.
    const std::vector<Case> cases = {
        {FakeWab::text(0x8005001E, "named"), "[8005]", "named"},
        {with(0x0FF90102, [](TWabProperty& p) { p.bytes = QByteArray("\x01\x02\x03\x04", 4); }), "RECORD_KEY",
         "[Binary - Size: 4 bytes] (04030201)"},
        {with(0x0FFF0102, [](TWabProperty& p) { p.bytes = QByteArray(16, '\xAB'); }), "ENTRYID", "[Binary - Size: 16 bytes]"},
        {with(0x0FFF0102, [](TWabProperty& p) { p.bytes = QByteArray("\x0A\0\0\0", 4); }), "ENTRYID",
         "[Binary - Size: 4 bytes] (0000000A)"},
        {prop(0x3A54101E), "CONTACT_ADDRTYPES", "[Unknown type 101E]"},
        {prop(0x3001001F), "DISPLAY_NAME", "[Unknown type 1F]"},
        {FakeWab::number(0x3A4D0002, -2), "GENDER", "-2"},
        {FakeWab::number(0x0FFE0003, 6), "OBJECT_TYPE", "6"},
        {FakeWab::number(0x0C150003, -70000), "RECIPIENT_TYPE", "-70000"},
        {FakeWab::number(0x3A40000B, 1), "SEND_RICH_INFO", "1"},
        {FakeWab::number(0x3A71000A, 0x8004010F), "SEND_INTERNET_ENCODING", ""},
        {with(0x3A000004, [](TWabProperty& p) { p.real = 1.5; }), "ACCOUNT", "1.5"},
        {with(0x3A000005, [](TWabProperty& p) { p.real = 0.1; }), "ACCOUNT", "0.1"},
        {FakeWab::text(0x3A11001E, "M\xFCller"), "SURNAME", QStringLiteral(u"Müller")},
        {with(TagBirthday, [&](TWabProperty& p) { p.fileTime = fileTime(birthday.toUTC()); }), "BIRTHDAY",
         DateToText(DateTimeToDays(birthday))},
        {prop(0x39FF001E), "7BIT_DISPLAY_NAME", ""},
    };
    // The tag is streamed in hex on failure so that a failing row can be found in the table.
    for (const Case& c : cases) {
        EXPECT_EQ(PropTagName(c.p), QString::fromLatin1(c.name)) << std::hex << c.p.tag;
        EXPECT_EQ(PropValueText(c.p), c.text) << std::hex << c.p.tag;
    }
}

TEST(WabProperties, EveryMappedPropertyLandsInItsField) {
    const QDateTime birthday(QDate(1980, 2, 29), QTime(0, 0), Qt::LocalTime);
    const QDateTime wedding(QDate(2005, 6, 1), QTime(0, 0), Qt::LocalTime);
    TWabProperty b = prop(TagBirthday);
    b.fileTime = fileTime(birthday.toUTC());
    TWabProperty w = prop(TagAnniversary);
    w.fileTime = fileTime(wedding.toUTC());
    // TagSurname appears twice; "Lee-Smith" comes last and is the one expected, and 0x3A44001E
    // must change no field.
    const std::vector<TWabProperty> props = {
        FakeWab::text(TagDisplayName, "Display"), FakeWab::text(TagGivenName, "Ann"), FakeWab::text(TagSurname, "Lee"),
        b, w, FakeWab::text(TagTitle, "Dr."), FakeWab::text(TagCompany, "ACME"), FakeWab::text(TagDepartment, "Sales"),
        FakeWab::text(TagStreet, "1 Main St"), FakeWab::text(TagLocality, "Springfield"), FakeWab::text(TagState, "IL"),
        FakeWab::text(TagPostalCode, "62701"), FakeWab::text(TagCountry, "USA"), FakeWab::text(TagComment, "note"),
        FakeWab::text(TagBusinessPhone, "111"), FakeWab::text(TagMobilePhone, "222"), FakeWab::text(TagHomePhone, "333"),
        FakeWab::text(TagBusinessFax, ""), FakeWab::text(TagEmail, "ann@example.org"), FakeWab::text(TagHomeCity, "Shelbyville"),
        FakeWab::text(TagHomePostalCode, "62565"), FakeWab::text(TagHomeState, "IN"), FakeWab::text(TagHomeStreet, "2 Elm St"),
        FakeWab::text(0x3A44001E, "ignored middle name"), FakeWab::text(TagSurname, "Lee-Smith"),  // later wins
    };
    TContactRecord c;
    QString display;
    // `display` is an out-parameter, because the display name has no field in TContactRecord.
    for (const TContactItem& item : ContactFromProperties(props))
        MapWabProperty(c, item, display);
    EXPECT_EQ(display, "Display");
    EXPECT_EQ(c.FirstName, "Ann");
    EXPECT_EQ(c.LastName, "Lee-Smith");
    EXPECT_DOUBLE_EQ(c.Birthdate, DateTimeToDays(birthday));
    EXPECT_DOUBLE_EQ(c.Anniversary, DateTimeToDays(wedding));
    // The fields are listed in the order of the input tags, so the four phones pair as business,
    // mobile, home and business fax. Custom1 to Custom4 take home city, postal code, state and
    // street.
    const QStringList fields = {c.Title, c.Company, c.Job_Position, c.Address, c.City, c.State, c.Zip, c.Country, c.Note,
                                c.Phone1, c.Phone2, c.Phone3, c.Phone4, c.EMail, c.Custom1, c.Custom2, c.Custom3, c.Custom4};
    EXPECT_EQ(fields, (QStringList{"Dr.", "ACME", "Sales", "1 Main St", "Springfield", "IL", "62701", "USA", "note", "111",
                                   "222", "333", "", "ann@example.org", "Shelbyville", "62565", "IN", "2 Elm St"}));
    // A phone type is set with its number, an empty number included.
    EXPECT_EQ((std::vector<int>{c.PhoneType1, c.PhoneType2, c.PhoneType3, c.PhoneType4}), (std::vector<int>{15, 7, 4, 16}));

    // A wide-only name fills nothing; names compare with their case.
    TContactRecord untouched;
    QString noDisplay;
    // A hand-built item with a lower-case name and no date, which must not reach FirstName.
    MapWabProperty(untouched, {QStringLiteral("given_name"), QStringLiteral("x"), std::nullopt}, noDisplay);
    // 0x3A06001F has type 1F, which NamesAndValueTexts shows as an unknown type, so its item fills
    // nothing.
    for (const TContactItem& item : ContactFromProperties({prop(0x3A06001F)}))
        MapWabProperty(untouched, item, noDisplay);
    EXPECT_TRUE(untouched.FirstName.isEmpty());
    // PhoneType1 stays 0, so neither item touched a phone slot.
    EXPECT_EQ(untouched.PhoneType1, 0);
}

TEST(WabProperties, FileListIsTheDefaultThenEveryWabFileNameKey) {
    TempRoot env;
    // Opens `path` with creation on, which makes the key even when it has no value; a value, when
    // given, is written as the key's unnamed default.
    auto key = [](const QString& path, const QString* value) {
        TRegistry reg;
        reg.OpenKey(path, true);
        if (value)
            reg.WriteString(QString(), *value);
    };
    const QString first = QStringLiteral("/home/ann/first.wab"), second = QStringLiteral("/home/ann/second.wab");
    const QString hidden = QStringLiteral("/not/searched.wab");
    key(QStringLiteral("\\Software\\Microsoft\\WAB\\WAB4\\Wab File Name"), &first);
    // This key sits beneath a matching key and holds `hidden`, which must not appear in the
    // result, so matches are not searched below one another.
    key(QStringLiteral("\\Software\\Microsoft\\WAB\\WAB4\\Wab File Name\\WAB FILE NAME"), &hidden);
    key(QStringLiteral("\\Software\\Other\\WAB FILE NAME"), &second);
    // The key name matches regardless of case but holds no default value, which yields the empty
    // entry at the end of the list.
    key(QStringLiteral("\\Software\\Zeta\\wab file name"), nullptr);  // no default value
    key(QStringLiteral("\\Software\\Zeta\\WAB File Names"), &hidden);  // another name
    // The list opens with one empty entry and then has one entry per matching key: `first`,
    // `second` and the empty value from the Zeta key. `hidden` appears nowhere.
    EXPECT_EQ(GetWabFileList(), (QStringList{QString(), first, second, QString()}));
}
