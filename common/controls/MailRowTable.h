#pragma once
// The mail list's rows, kept compact for folders and searches of up to a million messages: the
// IDs in one array, the values a row shows in a record of 56 bytes, and the texts of every row in
// one buffer (a text of ASCII characters alone as bytes, any other as UTF-16). A row listed before
// its values are read (a search lists the IDs first) costs its ID and the place of its record.
// Clear keeps the memory, so a reload or a search that lists as many rows as the one before
// touches no fresh page.
#include "MailNodeData.h"
#include "PlainArray.h"

#include <QHash>
#include <QString>
#include <vector>

// What a row shows, as the table keeps it.
struct TMailRowValues {
    enum Flag : quint32 {
        HasHtml = 1u << 24,
        HasAttachments = 1u << 25,
        Read = 1u << 26,
        ReturnReceipt = 1u << 27,
        WideFrom = 1u << 28,     // From is kept as UTF-16
        WideSubject = 1u << 29,  // Subject is kept as UTF-16
    };
    static constexpr quint32 ColorBits = 0xFFFFFF;

    double ReceiveDate = NoDate;
    double CreateDate = NoDate;
    double DeleteDate = NoDate;
    // Where the texts begin in the table's text buffer (in units of two bytes), and their lengths
    // in characters.
    quint32 From = 0, FromLength = 0;
    quint32 Subject = 0, SubjectLength = 0;
    qint32 IdFolder = 0;
    qint32 Priority = 0;
    quint32 FolderName = 0;  // in the table's folder names; 0 for none
    quint32 ColorAndFlags = 0;  // the colour (0x00BBGGRR) in the low 24 bits, the flags above

    quint32 Color() const { return ColorAndFlags & ColorBits; }
    bool Has(Flag flag) const { return ColorAndFlags & flag; }
    void Set(Flag flag, bool on) { ColorAndFlags = on ? ColorAndFlags | flag : ColorAndFlags & ~quint32(flag); }
    void SetColor(quint32 color) { ColorAndFlags = (ColorAndFlags & ~ColorBits) | (color & ColorBits); }
};
static_assert(sizeof(TMailRowValues) == 56);

// A text of the table, as stored.
struct TMailRowText {
    const void* data = nullptr;
    quint32 length = 0;
    bool wide = false;

    QString ToString() const;
};
// The order of CompareTextValues (ordinal, case-sensitive; -1, 0 or 1) on the texts as stored.
int CompareRowTexts(const TMailRowText& a, const TMailRowText& b);

class TMailRowTable {
public:
    static constexpr quint32 Pending = 0xFFFFFFFF;

    void Clear();  // no rows; the memory stays for the next load
    size_t Size() const { return m_ids.size(); }
    qint32 Id(size_t row) const { return m_ids[row]; }
    // Whether the IDs never go down from one row to the next.
    bool IdsAscending() const { return m_idsAscending; }

    // A row whose values are read later (it shows its ID alone until then).
    void AddPending(qint32 id);
    void Add(qint32 id, const TMailRowValues& values);
    // Gives a row its values; its ID stays.
    void Set(size_t row, const TMailRowValues& values);
    bool IsPending(size_t row) const { return m_slots[row] == Pending; }
    // A pending row's values are the empty ones.
    const TMailRowValues& Values(size_t row) const;
    // For a change of a row's state (read, colour, receipt); a pending row gets the empty values.
    TMailRowValues& ValuesToChange(size_t row);

    // Stores a text for TMailRowValues: where it begins.
    quint32 AddAsciiText(const char* text, size_t length);
    quint32 AddWideText(const char16_t* text, size_t length);
    TMailRowText From(size_t row) const;
    TMailRowText Subject(size_t row) const;
    // The index of a folder name for TMailRowValues (each name is kept once).
    quint32 FolderNameIndex(const QString& name);
    const QString& FolderName(size_t row) const { return m_folderNames[Values(row).FolderName]; }

    // Everything the row holds, as one record.
    TMailNodeData Record(size_t row) const;
    // The memory the rows take, in bytes (not counting the room kept beyond them for larger loads).
    size_t Bytes() const;

private:
    quint32 AddTextUnits(const void* text, size_t bytes);
    TMailRowText TextAt(quint32 at, quint32 length, bool wide) const;

    TPlainArray<qint32> m_ids;
    TPlainArray<quint32> m_slots;  // the place of each row's values, or Pending
    TPlainArray<TMailRowValues> m_values;
    TPlainArray<char16_t> m_text;
    bool m_idsAscending = true;
    std::vector<QString> m_folderNames{QString()};
    QHash<QString, quint32> m_folderIndex;
};
