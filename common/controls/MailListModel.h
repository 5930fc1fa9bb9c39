#pragma once
// The mail list's rows and columns. Cell texts, cell images and the sort order come from the
// column's tag, never from its position. Sorting is in place and stable, so rows that compare
// equal keep the order the previous sort left (Qt's own sorting starts from scratch each time).
#include "MailNodeData.h"
#include "MailRowTable.h"

#include <QAbstractTableModel>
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
    // Starts a load: the rows go (their memory stays for the new ones), and the caller adds the
    // new rows to the table (ReadMailRows, ReadMailIds) before EndLoad.
    TMailRowTable& BeginLoad();
    // Fills the rows still pending (each with its ID alone) of `table`, the rows given.
    using TRowFiller = std::function<void(TMailRowTable& table, std::vector<quint32> rows)>;
    // Ends a load; with `filler`, each block of rows still pending is filled by it when a row of
    // it is first asked for (as it comes into view), every row before a sort.
    void EndLoad(TRowFiller filler = {});
    void Clear();  // no rows
    // A copy of everything the row holds.
    TMailNodeData Node(int row) const;
    qint32 IdOf(int row) const { return m_table.Id(RecordOf(row)); }
    bool IsRead(int row) const;
    quint32 ColorOf(int row) const;
    // The row's state as the store now has it (the owner writes the store); RowChanged repaints it.
    void SetRead(int row, bool read);
    void SetColor(int row, quint32 color);
    void SetReturnReceipt(int row, bool asked);
    // The row of the message with this ID (the first one, should a select list it twice); -1 when
    // it is not listed. Commands on a selection look up each message: the IDs are searched, not
    // scanned, and their index is made only for rows that come out of the store in another order.
    int RowOf(qint32 mailId) const;
    void RowChanged(int row);
    // The memory the rows take, in bytes, with what the last sort and look-ups keep for the next.
    size_t RowBytes() const;

    void SetFolderType(int folderType);
    int FolderType() const { return m_folderType; }
    // The date a row shows in the date column: CreateDate for the outbox, drafts and sent items,
    // DeleteDate for deleted items, ReceiveDate otherwise.
    double DateOf(const TMailRowValues& values) const;

    QString GetCellText(int row, int column) const;
    int GetImageIndex(int row, int column) const;  // -1 for none
    // What a column of a numeric order (every tag but the texts) sorts a row by.
    double NumericSortKey(const TMailRowValues& values, int tag) const;
    // Stable, in place; keeps persistent indexes (selection, current row) on their messages.
    void Sort(int column, bool descending);

    // The owner's image lists: cell images and header images, by index.
    void SetImages(const QList<QIcon>& images);
    void SetHeaderImages(const QList<QIcon>& images);
    const QList<QIcon>& HeaderImages() const { return m_headerImages; }

private:
    // Rows are shown in the order of the last sort; the table keeps them in the order read.
    size_t RecordOf(int row) const { return m_order.empty() ? size_t(row) : m_order[size_t(row)]; }
    int RowOfRecord(size_t record) const { return m_order.empty() ? int(record) : int(m_rowOfRecord[record]); }
    const TMailRowValues& ValuesOf(int row) const;
    TMailRowValues& ValuesToChange(int row);
    void FillBlockOf(int row) const;
    void FillAll() const;
    void Fill(std::vector<quint32> records) const;
    void SortKeys(int tag, bool descending);

    std::vector<TMailColumn> m_columns;
    // Filled in place when rows are pending, also by readers (a row shown is a row read).
    mutable TMailRowTable m_table;
    // The record shown in each row, and the row of each record; both empty until the first sort
    // of a load. Kept with the sort's keys from one load to the next, as the table's memory is.
    TPlainArray<quint32> m_order;
    TPlainArray<quint32> m_rowOfRecord;
    struct SortKey {
        union {
            const void* text;
            double number;
        };
        quint32 length;    // a text's length, its top bit set when the text is UTF-16
        quint32 position;  // the row before the sort, which settles ties, then the record after it
    };
    TPlainArray<SortKey> m_keys;
    // Pending rows: which blocks of them are still to be filled, and what fills them.
    mutable std::vector<bool> m_blockPending;
    mutable TRowFiller m_filler;
    // The records in order of their IDs, for RowOf on a table whose IDs are not in order; made on
    // the first look-up after a load.
    mutable TPlainArray<quint32> m_recordsById;
    mutable bool m_recordsByIdValid = false;
    QList<QIcon> m_images;
    QList<QIcon> m_headerImages;
    int m_folderType = 0;
};
