#pragma once
// The mail list's rows and columns. Cell texts, cell images and the sort order come from the
// column's tag, never from its position. Sorting is in place and stable, so rows that compare
// equal keep the order the previous sort left (Qt's own sorting starts from scratch each time).
#include "MailNodeData.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QIcon>
#include <QList>
#include <functional>
#include <vector>

class TMailListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role { ImageIndexRole = Qt::UserRole + 1, TagRole };

    explicit TMailListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Columns.
    void ClearColumns();
    void AddColumn(const TMailColumn& column);
    const TMailColumn& Column(int index) const { return m_columns[size_t(index)]; }
    void SetColumnText(int index, const QString& text);
    void SetColumnImage(int index, int imageIndex);

    // Rows.
    void SetRows(std::vector<TMailNodeData> rows);
    // Fills the rows of the messages listed in `rows` (each with its ID alone).
    using TRowFiller = std::function<void(std::vector<TMailNodeData*>)>;
    // Rows that hold only their IDs: each block of them is filled by `filler` when a row of it is
    // first asked for (as it comes into view), every row before a sort.
    void SetPendingRows(std::vector<TMailNodeData> rows, TRowFiller filler);
    const TMailNodeData& Node(int row) const;
    TMailNodeData& Node(int row);
    qint32 IdOf(int row) const { return m_rows[size_t(row)].ID; }
    // The row of the message with this ID (the first one, should a select list it twice); -1 when
    // it is not listed. Commands on a selection look up each message: the index is made once after
    // each load or sort, not a scan of every row per message.
    int RowOf(qint32 mailId) const;
    void RowChanged(int row);

    void SetFolderType(int folderType);
    int FolderType() const { return m_folderType; }
    // The date a row shows in the date column: CreateDate for the outbox, drafts and sent items,
    // DeleteDate for deleted items, ReceiveDate otherwise.
    double DateOf(const TMailNodeData& node) const;

    QString GetCellText(int row, int column) const;
    int GetImageIndex(int row, int column) const;  // -1 for none
    int CompareNodes(const TMailNodeData& a, const TMailNodeData& b, int column) const;
    // What a column of a numeric order (every tag but the texts) sorts a row by.
    double NumericSortKey(const TMailNodeData& node, int tag) const;
    // Stable, in place; keeps persistent indexes (selection, current row) on their messages.
    void Sort(int column, bool descending);

    // The owner's image lists: cell images and header images, by index.
    void SetImages(const QList<QIcon>& images);
    void SetHeaderImages(const QList<QIcon>& images);
    const QList<QIcon>& HeaderImages() const { return m_headerImages; }

private:
    void FillBlockOf(int row) const;
    void FillAll() const;
    void Fill(std::vector<TMailNodeData*> rows) const;

    std::vector<TMailColumn> m_columns;
    // Filled in place when rows are pending, also by readers (a row shown is a row read).
    mutable std::vector<TMailNodeData> m_rows;
    // Pending rows: which blocks of them are still to be filled, and what fills them.
    mutable std::vector<bool> m_blockPending;
    mutable TRowFiller m_filler;
    // Row of each ID; made on the first look-up after the rows were loaded or moved, so loads and
    // sorts that nothing looks up after pay nothing for it.
    mutable QHash<qint32, int> m_rowOfId;
    mutable bool m_rowOfIdValid = false;
    QList<QIcon> m_images;
    QList<QIcon> m_headerImages;
    int m_folderType = 0;
};
