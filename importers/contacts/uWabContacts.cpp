/*
 * Turns address book entries into contact fields in two steps. ContactFromProperties names each
 * property from the ID table and renders its value as text by type; it keeps dates as QDateTime
 * and marks which values are address book text. MapWabProperty then copies the named text items
 * and the two date items into a TContactRecord. The name table is built once on first use.
 * GetWabFileList supplies the files to open, with the default address book first.
 */
#include "uWabContacts.h"

#include "store/DayNumbers.h"
#include "uGeneralUtils.h"
#include "uRegUtils.h"

#include <QHash>
#include <QStringDecoder>
#include <QtEndian>
#include <cstring>

namespace {

// One row of the name table: a property ID and its name.
struct PropName {
    quint16 id;
    const char* name;
};

// The published names of the address book properties, by property ID.
constexpr PropName PropNames[] = {
    {0x0FFF, "ENTRYID"}, {0x0FFE, "OBJECT_TYPE"}, {0x0FFD, "ICON"}, {0x0FFC, "MINI_ICON"},
    {0x0FFB, "STORE_ENTRYID"}, {0x0FFA, "STORE_RECORD_KEY"}, {0x0FF9, "RECORD_KEY"},
    {0x0FF8, "MAPPING_SIGNATURE"}, {0x0FF7, "ACCESS_LEVEL"}, {0x0FF6, "INSTANCE_KEY"}, {0x0FF5, "ROW_TYPE"},
    {0x0FF4, "ACCESS"}, {0x3000, "ROWID"}, {0x3001, "DISPLAY_NAME"}, {0x3002, "ADDRTYPE"},
    {0x3003, "EMAIL_ADDRESS"}, {0x3004, "COMMENT"}, {0x3005, "DEPTH"}, {0x3006, "PROVIDER_DISPLAY"},
    {0x3007, "CREATION_TIME"}, {0x3008, "LAST_MODIFICATION_TIME"}, {0x3009, "RESOURCE_FLAGS"},
    {0x300A, "PROVIDER_DLL_NAME"}, {0x300B, "SEARCH_KEY"}, {0x300C, "PROVIDER_UID"}, {0x300D, "PROVIDER_ORDINAL"},
    {0x3600, "CONTAINER_FLAGS"}, {0x3601, "FOLDER_TYPE"}, {0x3602, "CONTENT_COUNT"}, {0x3603, "CONTENT_UNREAD"},
    {0x3604, "CREATE_TEMPLATES"}, {0x3605, "DETAILS_TABLE"}, {0x3607, "SEARCH"}, {0x3609, "SELECTABLE"},
    {0x360A, "SUBFOLDERS"}, {0x360B, "STATUS"}, {0x360C, "ANR"}, {0x360D, "CONTENTS_SORT_ORDER"},
    {0x360E, "CONTAINER_HIERARCHY"}, {0x360F, "CONTAINER_CONTENTS"}, {0x3610, "FOLDER_ASSOCIATED_CONTENTS"},
    {0x3611, "DEF_CREATE_DL"}, {0x3612, "DEF_CREATE_MAILUSER"}, {0x3613, "CONTAINER_CLASS"},
    {0x3614, "CONTAINER_MODIFY_VERSION"}, {0x3615, "AB_PROVIDER_ID"}, {0x3616, "DEFAULT_VIEW_ENTRYID"},
    {0x3617, "ASSOC_CONTENT_COUNT"}, {0x3900, "DISPLAY_TYPE"}, {0x3902, "TEMPLATEID"},
    {0x3904, "PRIMARY_CAPABILITY"}, {0x39FF, "7BIT_DISPLAY_NAME"}, {0x3A00, "ACCOUNT"},
    {0x3A01, "ALTERNATE_RECIPIENT"}, {0x3A02, "CALLBACK_TELEPHONE_NUMBER"}, {0x3A03, "CONVERSION_PROHIBITED"},
    {0x3A04, "DISCLOSE_RECIPIENTS"}, {0x3A05, "GENERATION"}, {0x3A06, "GIVEN_NAME"},
    {0x3A07, "GOVERNMENT_ID_NUMBER"}, {0x3A08, "BUSINESS_TELEPHONE_NUMBER"}, {0x3A09, "HOME_TELEPHONE_NUMBER"},
    {0x3A0A, "INITIALS"}, {0x3A0B, "KEYWORD"}, {0x3A0C, "LANGUAGE"}, {0x3A0D, "LOCATION"},
    {0x3A0E, "MAIL_PERMISSION"}, {0x3A0F, "MHS_COMMON_NAME"}, {0x3A10, "ORGANIZATIONAL_ID_NUMBER"},
    {0x3A11, "SURNAME"}, {0x3A12, "ORIGINAL_ENTRYID"}, {0x3A13, "ORIGINAL_DISPLAY_NAME"},
    {0x3A14, "ORIGINAL_SEARCH_KEY"}, {0x3A15, "POSTAL_ADDRESS"}, {0x3A16, "COMPANY_NAME"}, {0x3A17, "TITLE"},
    {0x3A18, "DEPARTMENT_NAME"}, {0x3A19, "OFFICE_LOCATION"}, {0x3A1A, "PRIMARY_TELEPHONE_NUMBER"},
    {0x3A1B, "BUSINESS2_TELEPHONE_NUMBER"}, {0x3A1C, "MOBILE_TELEPHONE_NUMBER"},
    {0x3A1D, "RADIO_TELEPHONE_NUMBER"}, {0x3A1E, "CAR_TELEPHONE_NUMBER"}, {0x3A1F, "OTHER_TELEPHONE_NUMBER"},
    {0x3A20, "TRANSMITABLE_DISPLAY_NAME"}, {0x3A21, "PAGER_TELEPHONE_NUMBER"}, {0x3A22, "USER_CERTIFICATE"},
    {0x3A23, "PRIMARY_FAX_NUMBER"}, {0x3A24, "BUSINESS_FAX_NUMBER"}, {0x3A25, "HOME_FAX_NUMBER"},
    {0x3A26, "COUNTRY"}, {0x3A27, "LOCALITY"}, {0x3A28, "STATE_OR_PROVINCE"}, {0x3A29, "STREET_ADDRESS"},
    {0x3A2A, "POSTAL_CODE"}, {0x3A2B, "POST_OFFICE_BOX"}, {0x3A2C, "TELEX_NUMBER"}, {0x3A2D, "ISDN_NUMBER"},
    {0x3A2E, "ASSISTANT_TELEPHONE_NUMBER"}, {0x3A2F, "HOME2_TELEPHONE_NUMBER"}, {0x3A30, "ASSISTANT"},
    {0x3A40, "SEND_RICH_INFO"}, {0x3A41, "WEDDING_ANNIVERSARY"}, {0x3A42, "BIRTHDAY"}, {0x3A43, "HOBBIES"},
    {0x3A44, "MIDDLE_NAME"}, {0x3A45, "DISPLAY_NAME_PREFIX"}, {0x3A46, "PROFESSION"},
    {0x3A47, "PREFERRED_BY_NAME"}, {0x3A48, "SPOUSE_NAME"}, {0x3A49, "COMPUTER_NETWORK_NAME"},
    {0x3A4A, "CUSTOMER_ID"}, {0x3A4B, "TTYTDD_PHONE_NUMBER"}, {0x3A4C, "FTP_SITE"}, {0x3A4D, "GENDER"},
    {0x3A4E, "MANAGER_NAME"}, {0x3A4F, "NICKNAME"}, {0x3A50, "PERSONAL_HOME_PAGE"},
    {0x3A51, "BUSINESS_HOME_PAGE"}, {0x3A52, "CONTACT_VERSION"}, {0x3A53, "CONTACT_ENTRYIDS"},
    {0x3A54, "CONTACT_ADDRTYPES"}, {0x3A55, "CONTACT_DEFAULT_ADDRESS_INDEX"}, {0x3A56, "CONTACT_EMAIL_ADDRESSES"},
    {0x3A57, "COMPANY_MAIN_PHONE_NUMBER"}, {0x3A58, "CHILDRENS_NAMES"}, {0x3A59, "HOME_ADDRESS_CITY"},
    {0x3A5A, "HOME_ADDRESS_COUNTRY"}, {0x3A5B, "HOME_ADDRESS_POSTAL_CODE"},
    {0x3A5C, "HOME_ADDRESS_STATE_OR_PROVINCE"}, {0x3A5D, "HOME_ADDRESS_STREET"},
    {0x3A5E, "HOME_ADDRESS_POST_OFFICE_BOX"}, {0x3A5F, "OTHER_ADDRESS_CITY"}, {0x3A60, "OTHER_ADDRESS_COUNTRY"},
    {0x3A61, "OTHER_ADDRESS_POSTAL_CODE"}, {0x3A62, "OTHER_ADDRESS_STATE_OR_PROVINCE"},
    {0x3A63, "OTHER_ADDRESS_STREET"}, {0x3A64, "OTHER_ADDRESS_POST_OFFICE_BOX"},
    {0x3A70, "USER_X509_CERTIFICATE"}, {0x3A71, "SEND_INTERNET_ENCODING"}, {0x0C15, "RECIPIENT_TYPE"},
};
// The build fails if rows are added or removed without updating this count.
static_assert(std::size(PropNames) == 141);

// The table is a function-local static, so it is built once on the first call, and C++ makes that
// first build thread-safe.
const QHash<quint16, QString>& nameTable() {
    static const QHash<quint16, QString> table = [] {
        QHash<quint16, QString> t;
        for (const PropName& p : PropNames)
            if (!t.contains(p.id))  // the first entry for an ID names it
                t.insert(p.id, QString::fromLatin1(p.name));
        return t;
    }();
    return table;
}

// Upper-case hexadecimal without leading zeros; for example 0x3A1F gives "3A1F".
QString hex(quint64 v) { return QString::number(v, 16).toUpper(); }

// Seconds between 1601-01-01 and 1970-01-01.
constexpr qint64 FileTimeEpochOffset = 11644473600LL;

}  // namespace

// A property whose ID is not in the table gets its ID in brackets; for example ID 0x8005 gives
// "[8005]".
QString PropTagName(const TWabProperty& property) {
    return nameTable().value(property.id(), u'[' + hex(property.id()) + u']');
}

// A FILETIME counts 100-nanosecond steps since 1601. Dividing by 10000 gives milliseconds, and the
// epoch offset moves them to 1970. For example 116444736000000000 becomes 11644473600000 ms minus
// 11644473600000, which is 0, or 1970-01-01 UTC.
QDateTime FileTimeToLocal(quint64 fileTime) {
    const qint64 ms = qint64(fileTime / 10000) - FileTimeEpochOffset * 1000;
    const QDateTime utc = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
    return utc.isValid() ? utc.toLocalTime() : QDateTime();
}

QString PropValueText(const TWabProperty& p) {
    switch (p.type()) {
    // The stored integer is narrowed to the width of its type, so for a PT_I2 value 0xFFFF shows
    // as "-1".
    case PT_I2: return QString::number(qint16(p.integer));
    case PT_LONG: return QString::number(qint32(p.integer));
    // A PT_R4 value passes through float first, so the text shows float precision with up to 15
    // significant digits.
    case PT_R4: return QString::number(double(float(p.real)), 'g', 15);
    case PT_DOUBLE: return QString::number(p.real, 'g', 15);
    case PT_ERROR: return QString();
    // A boolean shows as the number held in its low 16 bits.
    case PT_BOOLEAN: return QString::number(quint16(p.integer));
    case PT_STRING8: {
        // The text ends at the first NUL byte, if there is one, before decoding; for example the
        // bytes "Ann\0xx" give "Ann".
        const qsizetype end = p.bytes.indexOf('\0');
        QStringDecoder decode("windows-1252");
        return decode(end < 0 ? p.bytes : p.bytes.left(end));
    }
    case PT_SYSTIME: {
        const QDateTime local = FileTimeToLocal(p.fileTime);
        // A date becomes text through its day number; a date out of range gives an empty text.
        return local.isValid() ? DateToText(DateTimeToDays(local)) : QString();
    }
    case PT_BINARY: {
        // Only a 4-byte value also shows its content, read little-endian and padded to 8 hex
        // digits; for example bytes 01 00 00 00 give "[Binary - Size: 4 bytes] (00000001)".
        const QString size = QStringLiteral("[Binary - Size: %1 bytes]").arg(p.bytes.size());
        if (p.bytes.size() != 4)
            return size;
        quint32 v = 0;
        // memcpy copies the bytes out, so the buffer need not be aligned for quint32.
        std::memcpy(&v, p.bytes.constData(), 4);
        v = qFromLittleEndian(v);
        return size + QStringLiteral(" (%1)").arg(hex(v), 8, QLatin1Char('0'));
    }
    // For example, type 0x1F gives "[Unknown type 1F]".
    default: return QStringLiteral("[Unknown type %1]").arg(hex(p.type()));
    }
}

TContact ContactFromProperties(const std::vector<TWabProperty>& properties) {
    TContact contact;
    for (const TWabProperty& p : properties) {
        // Only PT_STRING8 values are marked as text, so MapWabProperty ignores numbers, binaries
        // and unknown types.
        TContactItem item{PropTagName(p), PropValueText(p), std::nullopt, p.type() == PT_STRING8};
        if (p.type() == PT_SYSTIME) {
            // A date is kept only when valid, so an out-of-range birthday leaves the contact's
            // date unchanged.
            const QDateTime local = FileTimeToLocal(p.fileTime);
            if (local.isValid())
                item.Date = local;
        }
        contact.push_back(std::move(item));
    }
    return contact;
}

void MapWabProperty(TContactRecord& c, const TContactItem& item, QString& displayName) {
    const QString& n = item.Name;
    const QString& v = item.Value;
    // The date fields are checked before the text test because their items are never text; the
    // method returns either way, so their text is never copied.
    if (n == QLatin1String("BIRTHDAY") || n == QLatin1String("WEDDING_ANNIVERSARY")) {
        if (item.Date)
            (n == QLatin1String("BIRTHDAY") ? c.Birthdate : c.Anniversary) = DateTimeToDays(*item.Date);
        return;
    }
    if (!item.IsText)
        return;
    // The phone lambda writes the number and its type slot together.
    auto phone = [&](QString& number, int& type, int code) {
        number = v;
        type = code;
    };
    // Names must match exactly. DISPLAY_NAME only fills displayName, which StoreContact uses as a
    // fallback for the last name.
    if (n == QLatin1String("DISPLAY_NAME")) displayName = v;
    else if (n == QLatin1String("GIVEN_NAME")) c.FirstName = v;
    else if (n == QLatin1String("SURNAME")) c.LastName = v;
    else if (n == QLatin1String("TITLE")) c.Title = v;
    else if (n == QLatin1String("COMPANY_NAME")) c.Company = v;
    else if (n == QLatin1String("DEPARTMENT_NAME")) c.Job_Position = v;
    else if (n == QLatin1String("STREET_ADDRESS")) c.Address = v;
    else if (n == QLatin1String("LOCALITY")) c.City = v;
    else if (n == QLatin1String("STATE_OR_PROVINCE")) c.State = v;
    else if (n == QLatin1String("POSTAL_CODE")) c.Zip = v;
    else if (n == QLatin1String("COUNTRY")) c.Country = v;
    else if (n == QLatin1String("COMMENT")) c.Note = v;
    else if (n == QLatin1String("BUSINESS_TELEPHONE_NUMBER")) phone(c.Phone1, c.PhoneType1, ptBusiness);
    else if (n == QLatin1String("MOBILE_TELEPHONE_NUMBER")) phone(c.Phone2, c.PhoneType2, ptMobile);
    else if (n == QLatin1String("HOME_TELEPHONE_NUMBER")) phone(c.Phone3, c.PhoneType3, ptHome);
    else if (n == QLatin1String("BUSINESS_FAX_NUMBER")) phone(c.Phone4, c.PhoneType4, ptBusinessFax);
    else if (n == QLatin1String("EMAIL_ADDRESS")) c.EMail = v;
    else if (n == QLatin1String("HOME_ADDRESS_CITY")) c.Custom1 = v;
    else if (n == QLatin1String("HOME_ADDRESS_POSTAL_CODE")) c.Custom2 = v;
    else if (n == QLatin1String("HOME_ADDRESS_STATE_OR_PROVINCE")) c.Custom3 = v;
    else if (n == QLatin1String("HOME_ADDRESS_STREET")) c.Custom4 = v;
}

QStringList GetWabFileList() {
    // The empty name is prepended, so the default address book is read even when the registry
    // lists no files.
    return QStringList{QString()} + FindRegistryKeyValues(RegRoot::CurrentUser, QStringLiteral("WAB FILE NAME"));
}
