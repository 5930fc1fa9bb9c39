/*
 * Serves the mail list as a flat table. Rows live in a TMailRowTable in the order they were read,
 * and a separate order maps shown rows to records. A load runs BeginLoad, then the caller fills
 * the table, then EndLoad, which may leave blocks of 128 rows pending for a filler that reads them
 * on first access. Sort fills every pending row, sorts prepared keys in place and remaps
 * persistent indexes. RowOf finds rows by message ID, either by binary search or through an index
 * built on first use.
 */
#include "MailListModel.h"

#include "uGeneralUtils.h"

#include <algorithm>
#include <exception>

TMailListModel::TMailListModel(QObject* parent) : QAbstractTableModel(parent) {}

// A flat table: only the invalid root parent has rows.
int TMailListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_table.Size()); }

int TMailListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant TMailListModel::data(const QModelIndex& index, int role) const {
    // Out-of-range indexes give an empty QVariant for every role.
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    switch (role) {
    case Qt::DisplayRole: {
        const QString text = GetCellText(index.row(), index.column());
        // An empty cell text is given as a null QVariant rather than an empty string.
        return text.isEmpty() ? QVariant() : QVariant(text);
    }
    case Qt::DecorationRole: {
        const int image = GetImageIndex(index.row(), index.column());
        // GetImageIndex returns -1 for no image, which falls outside the list and gives no
        // decoration.
        return image >= 0 && image < m_images.size() ? QVariant(m_images[image]) : QVariant();
    }
    case ImageIndexRole:
        return GetImageIndex(index.row(), index.column());
    case TagRole:
        return m_columns[size_t(index.column())].Tag;
    default:
        return {};
    }
}

QVariant TMailListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return {};
    const TMailColumn& column = m_columns[size_t(section)];
    switch (role) {
    case Qt::DisplayRole:
        return column.Text;
    case Qt::DecorationRole:
        return column.ImageIndex >= 0 && column.ImageIndex < m_headerImages.size()
                   ? QVariant(m_headerImages[column.ImageIndex])
                   : QVariant();
    case ImageIndexRole:
        return column.ImageIndex;
    case TagRole:
        return column.Tag;
    default:
        return {};
    }
}

void TMailListModel::ClearColumns() {
    // Guarded so that an empty model never signals a removal of columns 0 to -1.
    if (m_columns.empty())
        return;
    beginRemoveColumns({}, 0, columnCount() - 1);
    m_columns.clear();
    endRemoveColumns();
}

void TMailListModel::AddColumn(const TMailColumn& column) {
    beginInsertColumns({}, columnCount(), columnCount());
    m_columns.push_back(column);
    endInsertColumns();
}

void TMailListModel::SetColumnText(int index, const QString& text) {
    // No headerDataChanged signal is sent when the text is unchanged or the index is out of range.
    if (index < 0 || index >= columnCount() || m_columns[size_t(index)].Text == text)
        return;
    m_columns[size_t(index)].Text = text;
    emit headerDataChanged(Qt::Horizontal, index, index);
}

void TMailListModel::SetColumnImage(int index, int imageIndex) {
    if (index < 0 || index >= columnCount() || m_columns[size_t(index)].ImageIndex == imageIndex)
        return;
    m_columns[size_t(index)].ImageIndex = imageIndex;
    emit headerDataChanged(Qt::Horizontal, index, index);
}

namespace {
constexpr size_t kBlockRows = 128;  // a few screens of rows: one statement fills them
}

// Opens a model reset that stays open until EndLoad, so views do not read the table while the
// caller writes it. Only the filler and the ID index are cleared, not the memory.
TMailRowTable& TMailListModel::BeginLoad() {
    beginResetModel();
    m_table.Clear();
    m_order.clear();
    m_rowOfRecord.clear();
    m_filler = {};
    m_blockPending.clear();
    m_recordsByIdValid = false;
    return m_table;
}

void TMailListModel::EndLoad(TRowFiller filler) {
    m_filler = std::move(filler);
    // One flag for each block of 128 rows, rounded up: 300 rows give (300 + 127) / 128 = 3 blocks.
    // Without a filler, nothing is pending.
    m_blockPending.assign(m_filler ? (m_table.Size() + kBlockRows - 1) / kBlockRows : 0, true);
    endResetModel();
}

void TMailListModel::Clear() {
    // An empty load: no rows, no filler, no pending blocks.
    BeginLoad();
    EndLoad();
}

const TMailRowValues& TMailListModel::ValuesOf(int row) const {
    // Fills the row's block before reading it; once FillAll has cleared the filler, reads go
    // straight to the table.
    if (m_filler)
        FillBlockOf(row);
    return m_table.Values(RecordOf(row));
}

TMailRowValues& TMailListModel::ValuesToChange(int row) {
    if (m_filler)
        FillBlockOf(row);
    return m_table.ValuesToChange(RecordOf(row));
}

TMailNodeData TMailListModel::Node(int row) const {
    if (m_filler)
        FillBlockOf(row);
    return m_table.Record(RecordOf(row));
}

bool TMailListModel::IsRead(int row) const { return ValuesOf(row).Has(TMailRowValues::Read); }
quint32 TMailListModel::ColorOf(int row) const { return ValuesOf(row).Color(); }
void TMailListModel::SetRead(int row, bool read) { ValuesToChange(row).Set(TMailRowValues::Read, read); }
void TMailListModel::SetColor(int row, quint32 color) { ValuesToChange(row).SetColor(color); }
void TMailListModel::SetReturnReceipt(int row, bool asked) {
    ValuesToChange(row).Set(TMailRowValues::ReturnReceipt, asked);
}

size_t TMailListModel::RowBytes() const {
    // The vector<bool> keeps one bit for each block, so its capacity is divided by 8 to give
    // bytes.
    return m_table.Bytes() + m_order.bytes() + m_rowOfRecord.bytes() + m_keys.bytes() +
           m_recordsById.bytes() + m_blockPending.capacity() / 8;
}

// While rows are pending the rows are in the table's order: a sort fills every row first.
void TMailListModel::FillBlockOf(int row) const {
    // Row 200 is in block 1, which covers records 128 to 255 (fewer in the last block). Rows equal
    // records here because no sort has happened while blocks are pending.
    const size_t block = size_t(row) / kBlockRows;
    if (block >= m_blockPending.size() || !m_blockPending[block])
        return;
    // The block is marked done before filling, so a fill that throws is not tried again on every
    // read.
    m_blockPending[block] = false;
    std::vector<quint32> records;
    for (size_t i = block * kBlockRows; i < std::min(m_table.Size(), (block + 1) * kBlockRows); ++i)
        records.push_back(quint32(i));
    Fill(std::move(records));
}

void TMailListModel::FillAll() const {
    // Without a filler nothing is pending, so there is nothing to gather.
    if (!m_filler)
        return;
    std::vector<quint32> records;
    // Every pending record is gathered into one call to the filler.
    for (size_t i = 0; i < m_table.Size(); ++i)
        if (m_blockPending[i / kBlockRows])
            records.push_back(quint32(i));
    Fill(std::move(records));
    // Every row now holds its values: the rows may move (a sort) without their blocks.
    m_blockPending.clear();
    m_filler = {};
}

// A row the store cannot give (the store has gone, or the message with it) keeps its ID and shows
// empty cells; the list is read again at the next search or change.
void TMailListModel::Fill(std::vector<quint32> records) const {
    try {
        // Exceptions from the filler are logged and swallowed, so a paint or a sort goes on with
        // the rows as they stand.
        m_filler(m_table, std::move(records));
    } catch (const std::exception& e) {
        qWarning("The mail list could not read its rows: %s", e.what());
    }
}

int TMailListModel::RowOf(qint32 mailId) const {
    // Ties between duplicate IDs are settled by the lowest shown row, found through RowOfRecord.
    const size_t n = m_table.Size();
    const auto idOf = [&](quint32 record) { return m_table.Id(record); };
    // Every record with this ID, the first of them in the row order wins.
    int best = -1;
    const auto consider = [&](size_t record) {
        const int row = RowOfRecord(record);
        if (best < 0 || row < best)
            best = row;
    };
    // With IDs ascending in table order, a lower-bound binary search finds the first record with
    // the ID. For IDs 3, 5, 5, 8 and ID 5, the search stops at record 1, and records 1 and 2 are
    // considered.
    if (m_table.IdsAscending()) {
        size_t lo = 0, hi = n;
        while (lo < hi) {
            const size_t mid = lo + (hi - lo) / 2;
            if (m_table.Id(mid) < mailId)
                lo = mid + 1;
            else
                hi = mid;
        }
        for (; lo < n && m_table.Id(lo) == mailId; ++lo)
            consider(lo);
        return best;
    }
    // Otherwise an index of record numbers sorted by ID, ties by record, is built once after a
    // load and reused until BeginLoad clears it.
    if (!m_recordsByIdValid) {
        m_recordsById.resize(n);
        for (size_t i = 0; i < n; ++i)
            m_recordsById[i] = quint32(i);
        std::sort(m_recordsById.begin(), m_recordsById.end(),
                  [&](quint32 a, quint32 b) { return idOf(a) < idOf(b) || (idOf(a) == idOf(b) && a < b); });
        m_recordsByIdValid = true;
    }
    // Finds the first indexed record whose ID is not less than mailId; the loop then takes every
    // record with that ID.
    auto it = std::lower_bound(m_recordsById.begin(), m_recordsById.end(), mailId,
                               [&](quint32 record, qint32 id) { return idOf(record) < id; });
    for (; it != m_recordsById.end() && idOf(*it) == mailId; ++it)
        consider(*it);
    return best;
}

void TMailListModel::RowChanged(int row) {
    // Repaints every column of the row; invalid rows and a model without columns send nothing.
    if (row >= 0 && row < rowCount() && columnCount() > 0)
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void TMailListModel::SetFolderType(int folderType) {
    if (folderType == m_folderType)
        return;
    m_folderType = folderType;
    // Only the date text depends on the folder type, so only DisplayRole is reported changed.
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::DisplayRole});
}

double TMailListModel::DateOf(const TMailRowValues& values) const {
    switch (m_folderType) {
    case 2:
    case 3:
    case 5:
        return values.CreateDate;
    case 4:
        return values.DeleteDate;
    default:
        return values.ReceiveDate;
    }
}

QString TMailListModel::GetCellText(int row, int column) const {
    // ValuesOf runs first even for the text columns, because it fills the row's pending block
    // before From, Subject or the folder name are read.
    const TMailRowValues& values = ValuesOf(row);
    const size_t record = RecordOf(row);
    switch (m_columns[size_t(column)].Tag) {
    case tagFrom:
        return m_table.From(record).ToString();
    case tagSubject:
        return m_table.Subject(record).ToString();
    case tagDate:
        return DateToText(DateOf(values));
    case tagFolder:
        return m_table.FolderName(record);
    default:
        return QString();
    }
}

int TMailListModel::GetImageIndex(int row, int column) const {
    const TMailRowValues& values = ValuesOf(row);
    switch (m_columns[size_t(column)].Tag) {
    case tagPriority:
        // Priority 1 shows the high mark and 5 the low mark; any other value shows none.
        return values.Priority == 1 ? imgHighPriority : values.Priority == 5 ? imgLowPriority : -1;
    case tagAttachment:
        return values.Has(TMailRowValues::HasAttachments) ? imgAttachment : -1;
    case tagHtml:
        return values.Has(TMailRowValues::HasHtml) ? imgHtml : -1;
    default:
        return -1;
    }
}

// Flags sort as 0 or 1; a tag without a numeric key gives 0 to every row.
double TMailListModel::NumericSortKey(const TMailRowValues& values, int tag) const {
    switch (tag) {
    case tagPriority:
        return values.Priority;
    case tagAttachment:
        return values.Has(TMailRowValues::HasAttachments) ? 1 : 0;
    case tagHtml:
        return values.Has(TMailRowValues::HasHtml) ? 1 : 0;
    case tagDate:
        return DateOf(values);
    case tagColor:
        return values.Color();
    default:
        return 0;
    }
}

// Sorts the keys of the rows (m_keys, one a row in the present order), each holding the row it
// comes from, which settles ties: rows that compare equal keep their order, in either direction
// (descending flips the comparison, not the result). One sort in place over keys taken out once:
// a folder of a million messages is sorted again at every reload, and going through the rows for
// each of the twenty million comparisons costs more than the comparisons themselves.
void TMailListModel::SortKeys(int tag, bool descending) {
    SortKey* begin = m_keys.begin();
    SortKey* end = m_keys.end();
    // Text keys hold a pointer and a length whose top bit marks UTF-16 text; the bit is masked off
    // again before comparing.
    if (tag == tagFrom || tag == tagSubject || tag == tagFolder) {
        constexpr quint32 wide = 1u << 31;
        const auto text = [](const SortKey& k) {
            return TMailRowText{k.text, k.length & ~wide, (k.length & wide) != 0};
        };
        // Multiplying by the sign reverses the order of texts while ties still fall to the earlier
        // position.
        const int sign = descending ? -1 : 1;
        std::sort(begin, end, [&](const SortKey& x, const SortKey& y) {
            const int c = sign * CompareRowTexts(text(x), text(y));
            return c < 0 || (c == 0 && x.position < y.position);
        });
    } else if (descending) {
        std::sort(begin, end, [](const SortKey& x, const SortKey& y) {
            return x.number > y.number || (x.number == y.number && x.position < y.position);
        });
    } else {
        std::sort(begin, end, [](const SortKey& x, const SortKey& y) {
            return x.number < y.number || (x.number == y.number && x.position < y.position);
        });
    }
}

void TMailListModel::Sort(int column, bool descending) {
    if (column < 0 || column >= columnCount())
        return;
    // Pending blocks are kept in table order, so every row is filled before rows can move.
    FillAll();
    const int tag = m_columns[size_t(column)].Tag;
    const bool textual = tag == tagFrom || tag == tagSubject || tag == tagFolder;
    // A column of any other tag compares every pair as equal: the rows keep their order.
    if (!textual && (tag < tagPriority || tag > tagColor))
        return;
    // The keys are built from the present order, so rows that compare equal keep the order the
    // previous sort left.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const size_t n = m_table.Size();
    // m_keys is reused from the last sort, so a resize normally takes no new memory.
    m_keys.resize(n);
    for (size_t row = 0; row < n; ++row) {
        SortKey& key = m_keys[row];
        const size_t record = RecordOf(int(row));
        key.position = quint32(row);
        if (textual) {
            const TMailRowText text = tag == tagFrom      ? m_table.From(record)
                                      : tag == tagSubject ? m_table.Subject(record)
                                                          : TMailRowText{};
            // Folder names are QStrings, whose data is UTF-16, so the wide bit is always set for
            // them.
            if (tag == tagFolder) {
                const QString& name = m_table.FolderName(record);
                key.text = name.utf16();
                key.length = quint32(name.size()) | 1u << 31;
            } else {
                // The key points into the table's text rather than copying it, so the table must
                // not change during the sort.
                key.text = text.data;
                key.length = text.length | (text.wide ? 1u << 31 : 0);
            }
        } else {
            key.number = NumericSortKey(m_table.Values(record), tag);
        }
    }
    SortKeys(tag, descending);
    // Each key's position becomes its record, then the keys give the rows their records: the
    // order before the sort is read while it is replaced.
    for (size_t i = 0; i < n; ++i)
        m_keys[i].position = quint32(RecordOf(int(m_keys[i].position)));
    // Each persistent index is mapped to its record before m_order is replaced, because the old
    // order is needed to read it.
    const QModelIndexList from = persistentIndexList();
    std::vector<size_t> recordOfPersistent;
    recordOfPersistent.reserve(size_t(from.size()));
    for (const QModelIndex& idx : from)
        recordOfPersistent.push_back(RecordOf(idx.row()));
    m_order.resize(n);
    m_rowOfRecord.resize(n);
    // m_rowOfRecord is the inverse of m_order: if row 0 shows record 4, record 4's row is 0.
    for (size_t i = 0; i < n; ++i) {
        m_order[i] = m_keys[i].position;
        m_rowOfRecord[m_order[i]] = quint32(i);
    }

    QModelIndexList to;
    to.reserve(from.size());
    // Each persistent index moves to the new row of the same record and keeps its column.
    for (qsizetype i = 0; i < from.size(); ++i)
        to.append(index(RowOfRecord(recordOfPersistent[size_t(i)]), from[i].column()));
    changePersistentIndexList(from, to);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void TMailListModel::SetImages(const QList<QIcon>& images) {
    m_images = images;
    // Only DecorationRole changes when the cell images are replaced.
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::DecorationRole});
}

void TMailListModel::SetHeaderImages(const QList<QIcon>& images) {
    // Every header section is reported changed, since any of them may show an image.
    m_headerImages = images;
    if (columnCount() > 0)
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}
