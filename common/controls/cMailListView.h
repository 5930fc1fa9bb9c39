#pragma once
// TMailListView: the message list of the folder view and the search form. A flat list over
// TMailListModel; it fills itself from the store (a folder's messages, or the rows of any select),
// remembers per folder the sort column and direction, applies the one column order shared by all
// folders, shows a date caption per folder type, and keeps the selection when the same folder is
// loaded again.
#include "MailListModel.h"

#include <QStringList>
#include <QTreeView>
#include <QVariantList>
#include <array>
#include <optional>

class TMailListDelegate;

class TMailListView : public QTreeView {
    Q_OBJECT
public:
    explicit TMailListView(QWidget* parent = nullptr);

    void AddStandardColumns();
    void AddFolderColumn();
    // A column of the owner's own design (a form that lays out its own set uses the same tags).
    void AddColumn(const TMailColumn& column, int width);
    void ClearColumns();
    int ColumnCount() const { return m_model->columnCount(); }

    // Lists the messages of one folder. Opening the folder that is shown keeps its selection.
    void OpenFolder(int folderId);
    // OpenFolder of the folder shown, keeping the scroll position.
    void RefreshFolder();
    // Lists the rows of a select that returns the list's columns (see MailRows.h). With `rowsSql`
    // (the same columns for a JSON array of IDs) only the IDs are read now, and each row's values
    // as it comes into view: a search that finds most of a big store lists at once.
    void LoadFromSql(const QString& sql, const QVariantList& values = {}, const QString& rowsSql = {});

    void SetFolderType(quint8 folderType);
    // A text without ";" is the caption of that column; a ";"-list gives the date column's caption
    // per folder type (inbox and the rest; outbox and drafts; sent; deleted; user folders).
    void SetColumnCaption(const QString& text, int column);

    // The column positions in column order, each followed by ";" (what ColumnsOrder stores).
    QString ColumnsOrderText() const;
    // Applies a stored column order when it has one element per column.
    void ApplyColumnsOrder(const QString& order);

    int FolderId() const { return m_folderId; }
    const QString& Sql() const { return m_sql; }
    quint8 FolderType() const { return m_folderType; }
    const std::array<QString, 10>& DateCaptions() const { return m_dateCaptions; }
    bool SortDescending() const { return m_sortDescending; }
    // True while rows are being loaded; owners ignore the list's change signals then.
    bool Loading() const { return m_loading; }

    TMailListModel* Model() const { return m_model; }
    TMailListDelegate* Delegate() const { return m_delegate; }
    TMailNodeData Node(int row) const { return m_model->Node(row); }
    QList<int> SelectedRows() const;  // in selection order
    QList<qint32> SelectedIds() const;

    // The owner's image lists (by index, as the columns and cells refer to them).
    void SetImages(const QList<QIcon>& images);
    void SetHeaderImages(const QList<QIcon>& images, QSize imageSize = QSize(16, 16));

    QString GetCellText(int row, int column) const { return m_model->GetCellText(row, column); }
    int GetImageIndex(int row, int column) const { return m_model->GetImageIndex(row, column); }

public slots:
    // Sorts by the column, toggling the direction, marks it and stores the folder's sort.
    void HeaderClick(int column);

private:
    int IconColumnWidth() const;
    int DateTextWidth() const;
    void LoadFolder(int folderId);
    void LoadRows(const QString& sql, const QVariantList& values, const QString& rowsSql = {});
    void SaveSelection();
    void ClearSavedSelection();

    TMailListModel* m_model;
    TMailListDelegate* m_delegate;
    int m_folderId = 0;
    QString m_sql;
    quint8 m_folderType = 0;
    std::array<QString, 10> m_dateCaptions;
    bool m_sortDescending = false;
    std::optional<QList<qint32>> m_selectedIds;
    bool m_loading = false;
    QSize m_headerImageSize;
};
