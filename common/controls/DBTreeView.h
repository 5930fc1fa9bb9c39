#pragma once
// TDBTreeView: a tree filled from rows that carry an ID, a parent ID and a caption. Every row
// becomes a top-level node first; then each node moves under the node whose ID is its parent ID,
// so the order of the rows does not matter. A node whose parent would be itself or one of its own
// descendants (a broken store) stays at the top level instead of disappearing.
#include <QIcon>
#include <QList>
#include <QSqlRecord>
#include <QTreeWidget>
#include <QVariant>
#include <optional>

struct TNodeData {
    QSqlRecord DataSet;  // the row the node came from
    QVariant ParentId;
    QVariant Id;
    QString Caption;
};

class TDBTreeView : public QTreeWidget {
    Q_OBJECT
public:
    using TDataRows = QList<QSqlRecord>;

    explicit TDBTreeView(QWidget* parent = nullptr);

    QString ParentFieldName;
    QString IDFieldName;
    QString CaptionFieldName;
    QString SelectedIndexFieldName;  // empty: DefaultSelectedIndex
    QString ImageIndexFieldName;     // empty: DefaultImageIndex
    int DefaultImageIndex = 0;
    int DefaultSelectedIndex = 0;
    QVariant ParentNullValue;  // kept for the form; Reload does not use it

    // The rows; none until assigned. The tree keeps its own copy.
    void SetDataSet(std::optional<TDataRows> rows) { m_dataSet = std::move(rows); }
    const std::optional<TDataRows>& DataSet() const { return m_dataSet; }
    void SetImages(const QList<QIcon>& images) { m_images = images; }

    // Rebuilds every node from the data set; raises NuvixError "No dataset assigned" without one.
    void Reload();
    void ClearNodes();
    // The first node, top to bottom over all nodes, whose Id equals the value; null when none.
    QTreeWidgetItem* FindNodeById(const QVariant& value) const;
    QTreeWidgetItem* AddNode(const TNodeData& data, QTreeWidgetItem* parent);
    static const TNodeData* NodeData(const QTreeWidgetItem* item);
    // Whether two IDs are equal (IDs arrive as integers of different widths).
    static bool SameId(const QVariant& a, const QVariant& b);

private:
    int IndexFromField(const TNodeData& data, const QString& field, int defaultIndex) const;

    std::optional<TDataRows> m_dataSet;
    QList<QIcon> m_images;
};
