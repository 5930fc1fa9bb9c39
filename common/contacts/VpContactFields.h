#pragma once
// The contact fields the card grid and the edit dialog show, in order, with their captions, and
// the phone type codes of the address book.
#include <QString>
#include <array>

struct TVpContactField {
    const char* column;
    const char* caption;
};

inline constexpr std::array<TVpContactField, 16> VpContactFields{{
    {"FirstName", "First name"},
    {"LastName", "Last name"},
    {"Title", "Title"},
    {"Company", "Company"},
    {"Job_Position", "Position"},
    {"Address", "Address"},
    {"City", "City"},
    {"State", "State"},
    {"Zip", "Zip"},
    {"Country", "Country"},
    {"Phone1", "Phone 1"},
    {"Phone2", "Phone 2"},
    {"Phone3", "Phone 3"},
    {"Phone4", "Phone 4"},
    {"EMail", "EMail"},
    {"Note", "Note"},
}};

// The phone types (codes as the address book stores them in PhoneType1..4).
struct TVpPhoneType {
    int code;
    const char* caption;
};
inline constexpr std::array<TVpPhoneType, 5> VpPhoneTypes{{
    {0, "Phone"}, {4, "Home"}, {7, "Mobile"}, {15, "Business"}, {16, "Business Fax"}}};

inline QString PhoneTypeCaption(int code) {
    for (const TVpPhoneType& t : VpPhoneTypes)
        if (t.code == code)
            return QLatin1String(t.caption);
    return QStringLiteral("Phone");
}
