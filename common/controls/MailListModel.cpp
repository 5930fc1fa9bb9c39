#include "MailListModel.h"

#include "uGeneralUtils.h"

#include <algorithm>
#include <exception>
#include <numeric>

TMailListModel::TMailListModel(QObject* parent) : QAbstractTableModel(parent) {}

int TMailListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

int TMailListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant TMailListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    switch (role) {
    case Qt::DisplayRole: {
        const QString text = GetCellText(index.row(), index.column());
        return text.isEmpty() ? QVariant() : QVariant(text);
    }
    case Qt::DecorationRole: {
        const int image = GetImageIndex(index.row(), index.column());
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

void TMailListModel::SetRows(std::vector<TMailNodeData> rows) { SetPendingRows(std::move(rows), {}); }

void TMailListModel::SetPendingRows(std::vector<TMailNodeData> rows, TRowFiller filler) {
    beginResetModel();
    m_rows = std::move(rows);
    m_filler = std::move(filler);
    m_blockPending.assign(m_filler ? (m_rows.size() + kBlockRows - 1) / kBlockRows : 0, true);
    m_rowOfIdValid = false;
    endResetModel();
}

const TMailNodeData& TMailListModel::Node(int row) const {
    if (m_filler)
        FillBlockOf(row);
    return m_rows[size_t(row)];
}

TMailNodeData& TMailListModel::Node(int row) {
    if (m_filler)
        FillBlockOf(row);
    return m_rows[size_t(row)];
}

void TMailListModel::FillBlockOf(int row) const {
    const size_t block = size_t(row) / kBlockRows;
    if (block >= m_blockPending.size() || !m_blockPending[block])
        return;
    m_blockPending[block] = false;
    std::vector<TMailNodeData*> rows;
    for (size_t i = block * kBlockRows; i < std::min(m_rows.size(), (block + 1) * kBlockRows); ++i)
        rows.push_back(&m_rows[i]);
    Fill(std::move(rows));
}

void TMailListModel::FillAll() const {
    if (!m_filler)
        return;
    std::vector<TMailNodeData*> rows;
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_blockPending[i / kBlockRows])
            rows.push_back(&m_rows[i]);
    Fill(std::move(rows));
    // Every row now holds its values: the rows may move (a sort) without their blocks.
    m_blockPending.clear();
    m_filler = {};
}

// A row the store cannot give (the store has gone, or the message with it) keeps its ID and shows
// empty cells; the list is read again at the next search or change.
void TMailListModel::Fill(std::vector<TMailNodeData*> rows) const {
    try {
        m_filler(std::move(rows));
    } catch (const std::exception& e) {
        qWarning("The mail list could not read its rows: %s", e.what());
    }
}

int TMailListModel::RowOf(qint32 mailId) const {
    if (!m_rowOfIdValid) {
        m_rowOfId.clear();
        m_rowOfId.reserve(qsizetype(m_rows.size()));
        for (size_t row = m_rows.size(); row-- > 0;)
            m_rowOfId.insert(m_rows[row].ID, int(row));  // going backwards, the first row wins
        m_rowOfIdValid = true;
    }
    return m_rowOfId.value(mailId, -1);
}

void TMailListModel::RowChanged(int row) {
    if (row >= 0 && row < rowCount() && columnCount() > 0)
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void TMailListModel::SetFolderType(int folderType) {
    if (folderType == m_folderType)
        return;
    m_folderType = folderType;
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::DisplayRole});
}

double TMailListModel::DateOf(const TMailNodeData& node) const {
    switch (m_folderType) {
    case 2:
    case 3:
    case 5:
        return node.CreateDate;
    case 4:
        return node.DeleteDate;
    default:
        return node.ReceiveDate;
    }
}

QString TMailListModel::GetCellText(int row, int column) const {
    const TMailNodeData& node = Node(row);
    switch (m_columns[size_t(column)].Tag) {
    case tagFrom:
        return node.From;
    case tagSubject:
        return node.Subject;
    case tagDate:
        return DateToText(DateOf(node));
    case tagFolder:
        return node.FolderName;
    default:
        return QString();
    }
}

int TMailListModel::GetImageIndex(int row, int column) const {
    const TMailNodeData& node = Node(row);
    switch (m_columns[size_t(column)].Tag) {
    case tagPriority:
        return node.Priority == 1 ? imgHighPriority : node.Priority == 5 ? imgLowPriority : -1;
    case tagAttachment:
        return node.HasAttachments ? imgAttachment : -1;
    case tagHtml:
        return node.HasHtml ? imgHtml : -1;
    default:
        return -1;
    }
}

int TMailListModel::CompareNodes(const TMailNodeData& a, const TMailNodeData& b, int column) const {
    switch (m_columns[size_t(column)].Tag) {
    case tagPriority:
        return CompareIntValues(a.Priority, b.Priority);
    case tagAttachment:
        return CompareBoolValues(a.HasAttachments, b.HasAttachments);
    case tagHtml:
        return CompareBoolValues(a.HasHtml, b.HasHtml);
    case tagFrom:
        return CompareTextValues(a.From, b.From);
    case tagSubject:
        return CompareTextValues(a.Subject, b.Subject);
    case tagDate:
        return CompareFloatValues(DateOf(a), DateOf(b));
    case tagFolder:
        return CompareTextValues(a.FolderName, b.FolderName);
    case tagColor:
        return CompareIntValues(a.Color, b.Color);
    default:
        return 0;
    }
}

double TMailListModel::NumericSortKey(const TMailNodeData& node, int tag) const {
    switch (tag) {
    case tagPriority:
        return node.Priority;
    case tagAttachment:
        return node.HasAttachments ? 1 : 0;
    case tagHtml:
        return node.HasHtml ? 1 : 0;
    case tagDate:
        return DateOf(node);
    case tagColor:
        return node.Color;
    default:
        return 0;
    }
}

void TMailListModel::Sort(int column, bool descending) {
    if (column < 0 || column >= columnCount())
        return;
    FillAll();
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<int> order(m_rows.size());
    std::iota(order.begin(), order.end(), 0);
    // Descending flips the comparison inside the one stable sort, so ties keep their order
    // (sorting ascending and reversing would turn them around). The keys are taken out once:
    // a folder of 100,000 messages is sorted again at every reload, and going through the rows
    // for each of the million comparisons costs more than the comparisons themselves.
    const int tag = m_columns[size_t(column)].Tag;
    if (tag == tagFrom || tag == tagSubject || tag == tagFolder) {
        std::vector<const QString*> keys(m_rows.size());
        for (size_t i = 0; i < m_rows.size(); ++i)
            keys[i] = tag == tagFrom ? &m_rows[i].From : tag == tagSubject ? &m_rows[i].Subject : &m_rows[i].FolderName;
        const int sign = descending ? -1 : 1;
        std::stable_sort(order.begin(), order.end(), [&](int x, int y) {
            return sign * CompareTextValues(*keys[size_t(x)], *keys[size_t(y)]) < 0;
        });
    } else if (tag >= tagPriority && tag <= tagColor) {
        // The number each column orders by; false sorts before true, NoDate before every date.
        std::vector<double> keys(m_rows.size());
        for (size_t i = 0; i < m_rows.size(); ++i)
            keys[i] = NumericSortKey(m_rows[i], tag);
        if (descending)
            std::stable_sort(order.begin(), order.end(), [&](int x, int y) { return keys[size_t(x)] > keys[size_t(y)]; });
        else
            std::stable_sort(order.begin(), order.end(), [&](int x, int y) { return keys[size_t(x)] < keys[size_t(y)]; });
    }
    std::vector<int> newRowOf(m_rows.size());
    for (size_t i = 0; i < order.size(); ++i)
        newRowOf[size_t(order[i])] = int(i);
    // Rows move into place along the permutation's cycles: no second copy of the list is made.
    std::vector<bool> placed(m_rows.size(), false);
    for (size_t start = 0; start < m_rows.size(); ++start) {
        if (placed[start] || size_t(order[start]) == start) {
            placed[start] = true;
            continue;
        }
        TMailNodeData held = std::move(m_rows[start]);
        size_t at = start;
        for (;;) {
            placed[at] = true;
            const size_t from = size_t(order[at]);
            if (from == start) {
                m_rows[at] = std::move(held);
                break;
            }
            m_rows[at] = std::move(m_rows[from]);
            at = from;
        }
    }
    m_rowOfIdValid = false;

    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex& idx : from)
        to.append(index(newRowOf[size_t(idx.row())], idx.column()));
    changePersistentIndexList(from, to);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void TMailListModel::SetImages(const QList<QIcon>& images) {
    m_images = images;
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::DecorationRole});
}

void TMailListModel::SetHeaderImages(const QList<QIcon>& images) {
    m_headerImages = images;
    if (columnCount() > 0)
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}
