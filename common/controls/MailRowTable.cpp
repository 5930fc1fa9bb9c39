/*
 * Stores the mail list's rows in flat arrays. Each row has an ID and a slot that is either Pending
 * or the place of its TMailRowValues record, and every From and Subject text sits in one shared
 * buffer of two-byte units that records point into by offset and length. Rows are appended by Add
 * or AddPending, pending ones get their values later through Set or ValuesToChange, and Record,
 * From and Subject read them back. A TMailRowText holds a raw pointer into the text buffer, so it
 * is good only until the next text is added, since growing the buffer may move it.
 */
#include "MailRowTable.h"

#include "core/NuvixError.h"

#include <QLatin1String>
#include <QStringView>
#include <cstring>
#include <limits>

namespace {
// Shared by every pending row: its texts have length 0 and its folder name index is 0, so such a
// row reads as empty strings and the empty folder name.
const TMailRowValues EmptyValues;
}

QString TMailRowText::ToString() const {
    if (length == 0)
        return QString();
    return wide ? QString(static_cast<const QChar*>(data), qsizetype(length))
                : QString::fromLatin1(static_cast<const char*>(data), qsizetype(length));
}

// A mixed pair compares the wide side against the Latin-1 side. When only b is wide, the call is
// made from b's side and negated so the sign still means a against b.
int CompareRowTexts(const TMailRowText& a, const TMailRowText& b) {
    int r;
    if (!a.wide && !b.wide) {
        // ASCII: the bytes order as their UTF-16 units do.
        const quint32 n = std::min(a.length, b.length);
        r = n > 0 ? std::memcmp(a.data, b.data, n) : 0;  // an empty text may have no buffer behind it
        if (r == 0)
            r = (a.length > b.length) - (a.length < b.length);
    } else if (a.wide && b.wide) {
        r = QStringView(static_cast<const char16_t*>(a.data), a.length)
                .compare(QStringView(static_cast<const char16_t*>(b.data), b.length), Qt::CaseSensitive);
    } else if (a.wide) {
        r = QStringView(static_cast<const char16_t*>(a.data), a.length)
                .compare(QLatin1String(static_cast<const char*>(b.data), qsizetype(b.length)), Qt::CaseSensitive);
    } else {
        r = -QStringView(static_cast<const char16_t*>(b.data), b.length)
                 .compare(QLatin1String(static_cast<const char*>(a.data), qsizetype(a.length)), Qt::CaseSensitive);
    }
    // Folds any magnitude to -1, 0 or 1.
    return (r > 0) - (r < 0);
}

void TMailRowTable::Clear() {
    m_ids.clear();
    m_slots.clear();
    m_values.clear();
    m_text.clear();
    m_idsAscending = true;
    // Keeps entry 0, the empty name that FolderNameIndex and the empty values use for no folder,
    // and drops the rest; the hash is cleared with it, so new names are numbered from 1 again.
    m_folderNames.resize(1);
    m_folderIndex.clear();
}

void TMailRowTable::AddPending(qint32 id) {
    // Only a fall below the previous ID clears the flag, so equal IDs keep it; once false it stays
    // false until Clear.
    if (!m_ids.empty() && id < m_ids[m_ids.size() - 1])
        m_idsAscending = false;
    m_ids.push_back(id);
    m_slots.push_back(Pending);
}

void TMailRowTable::Add(qint32 id, const TMailRowValues& values) {
    AddPending(id);
    // The new record goes at the end of m_values, so slots follow the order in which values
    // arrive, not the row order.
    m_slots[m_slots.size() - 1] = quint32(m_values.size());
    m_values.push_back(values);
}

void TMailRowTable::Set(size_t row, const TMailRowValues& values) {
    // A pending row takes a new record at the end, while a filled one is overwritten in place, so
    // a row never owns more than one record.
    if (m_slots[row] == Pending) {
        m_slots[row] = quint32(m_values.size());
        m_values.push_back(values);
    } else {
        m_values[m_slots[row]] = values;
    }
}

const TMailRowValues& TMailRowTable::Values(size_t row) const {
    const quint32 slot = m_slots[row];
    return slot == Pending ? EmptyValues : m_values[slot];
}

TMailRowValues& TMailRowTable::ValuesToChange(size_t row) {
    if (m_slots[row] == Pending)
        Set(row, EmptyValues);
    // The reference points into m_values and is good only until another record is appended.
    return m_values[m_slots[row]];
}

quint32 TMailRowTable::AddTextUnits(const void* text, size_t bytes) {
    const size_t at = m_text.size();
    // Rounds up to whole units: 5 ASCII bytes take 3 units, and the sixth byte is zeroed below. As
    // a result every text starts on a two-byte boundary.
    const size_t units = (bytes + 1) / 2;
    // Where a text begins is kept in 32 bits of two-byte units: 8 GB of texts.
    if (at + units > std::numeric_limits<quint32>::max())
        throw StoreError(QStringLiteral("The list holds more text than it can show."));
    char16_t* room = m_text.extend(units);
    if (bytes > 0)
        std::memcpy(room, text, bytes);
    if (bytes % 2)
        reinterpret_cast<char*>(room)[bytes] = 0;
    // The offset is counted in units, not bytes, and is the value TMailRowValues keeps in From or
    // Subject.
    return quint32(at);
}

quint32 TMailRowTable::AddAsciiText(const char* text, size_t length) { return AddTextUnits(text, length); }

// The length is in UTF-16 units, so it is doubled to give bytes.
quint32 TMailRowTable::AddWideText(const char16_t* text, size_t length) { return AddTextUnits(text, length * 2); }

TMailRowText TMailRowTable::TextAt(quint32 at, quint32 length, bool wide) const {
    return {m_text.data() + at, length, wide};
}

TMailRowText TMailRowTable::From(size_t row) const {
    const TMailRowValues& v = Values(row);
    return TextAt(v.From, v.FromLength, v.Has(TMailRowValues::WideFrom));
}

TMailRowText TMailRowTable::Subject(size_t row) const {
    const TMailRowValues& v = Values(row);
    return TextAt(v.Subject, v.SubjectLength, v.Has(TMailRowValues::WideSubject));
}

quint32 TMailRowTable::FolderNameIndex(const QString& name) {
    if (name.isEmpty())
        return 0;
    auto known = m_folderIndex.constFind(name);
    if (known == m_folderIndex.constEnd()) {
        known = m_folderIndex.insert(name, quint32(m_folderNames.size()));
        m_folderNames.push_back(name);
    }
    return *known;
}

TMailNodeData TMailRowTable::Record(size_t row) const {
    const TMailRowValues& v = Values(row);
    TMailNodeData d;
    d.ID = m_ids[row];
    d.From = From(row).ToString();
    d.Subject = Subject(row).ToString();
    d.ReceiveDate = v.ReceiveDate;
    // v.FolderName indexes m_folderNames directly, and 0 yields the empty name.
    d.FolderName = m_folderNames[v.FolderName];
    d.CreateDate = v.CreateDate;
    d.DeleteDate = v.DeleteDate;
    d.IdFolder = v.IdFolder;
    d.HasHtml = v.Has(TMailRowValues::HasHtml);
    d.HasAttachments = v.Has(TMailRowValues::HasAttachments);
    d.Priority = v.Priority;
    d.Read = v.Has(TMailRowValues::Read);
    d.Color = v.Color();
    d.ReturnReceipt = v.Has(TMailRowValues::ReturnReceipt);
    return d;
}

size_t TMailRowTable::Bytes() const {
    size_t names = 0;
    for (const QString& name : m_folderNames)
        names += sizeof(QString) + size_t(name.size()) * 2;
    return m_ids.bytes() + m_slots.bytes() + m_values.bytes() + m_text.bytes() + names;
}
