#include "cMailListView.h"

#include "MailListDelegate.h"
#include "MailRows.h"
#include "store/MailListRows.h"
#include "StrMan.h"
#include "store/DayNumbers.h"
#include "uGeneralUtils.h"
#include "uRegUtils.h"

#include <QHeaderView>
#include <QItemSelection>
#include <QScrollBar>
#include <QSet>
#include <algorithm>

namespace {

// The date captions before any language file is read, so the header is never blank.
const QString kDefaultDateCaptions = QStringLiteral("Received;Created;Sent;Deleted;Date");

// Sets a flag for one scope and restores what it was.
struct LoadingGuard {
    bool& flag;
    bool saved;
    explicit LoadingGuard(bool& f) : flag(f), saved(f) { flag = true; }
    ~LoadingGuard() { flag = saved; }
};

}  // namespace

TMailListView::TMailListView(QWidget* parent)
    : QTreeView(parent), m_model(new TMailListModel(this)), m_delegate(new TMailListDelegate(this)) {
    setModel(m_model);
    setItemDelegate(m_delegate);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setIndentation(0);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Sorting is ours (stable, by tag): Qt's sorting stays off and its indicator hidden.
    header()->setSortIndicatorShown(false);
    header()->setSectionsClickable(true);
    header()->setSectionsMovable(true);
    header()->setStretchLastSection(false);
    header()->setFirstSectionMovable(true);
    connect(header(), &QHeaderView::sectionClicked, this, &TMailListView::HeaderClick);
    SetColumnCaption(kDefaultDateCaptions, 0);
    AddStandardColumns();
}

int TMailListView::IconColumnWidth() const {
    const int image = m_headerImageSize.isValid() ? m_headerImageSize.width() : 16;
    // The header and the cell both draw margins around the image.
    return image + 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this) + 4;
}

int TMailListView::DateTextWidth() const {
    // The widest date this locale writes, in bold as an unread message shows it: the month's name
    // and the digits differ in width, so each month is tried with wide digits.
    QFont bold = font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    int widest = 0;
    for (int month = 1; month <= 12; ++month) {
        const QDateTime moment(QDate(2028, month, 28), QTime(20, 58, 58));
        widest = std::max(widest, metrics.horizontalAdvance(DateToText(DateTimeToDays(moment))));
    }
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    return widest + 2 * margin + 2;
}

void TMailListView::AddColumn(const TMailColumn& column, int width) {
    m_model->AddColumn(column);
    // The widths were chosen for a smaller screen font: a date column gets at least the room of
    // the widest date, so that no time of day is cut off.
    if (column.Tag == tagDate)
        width = std::max(width, DateTextWidth());
    header()->resizeSection(m_model->columnCount() - 1, width);
}

void TMailListView::AddStandardColumns() {
    AddColumn({tagPriority, QString(), imgHighPriority}, IconColumnWidth());
    AddColumn({tagAttachment, QString(), imgAttachment}, IconColumnWidth());
    AddColumn({tagFrom, QStringLiteral("From"), -1}, 200);
    AddColumn({tagSubject, QStringLiteral("Subject"), -1}, 200);
    AddColumn({tagDate, QStringLiteral("Received"), -1}, 150);
    AddColumn({tagColor, QStringLiteral("Color"), -1}, 100);
}

void TMailListView::AddFolderColumn() { AddColumn({tagFolder, QStringLiteral("Folder"), -1}, 200); }

void TMailListView::ClearColumns() { m_model->ClearColumns(); }

void TMailListView::SetImages(const QList<QIcon>& images) { m_model->SetImages(images); }

void TMailListView::SetHeaderImages(const QList<QIcon>& images, QSize imageSize) {
    m_headerImageSize = imageSize;
    m_model->SetHeaderImages(images);
    setIconSize(imageSize);
    for (int i = 0; i < ColumnCount(); ++i) {
        const int tag = m_model->Column(i).Tag;
        if (tag == tagPriority || tag == tagAttachment || tag == tagHtml)
            header()->resizeSection(i, IconColumnWidth());
    }
}

QString TMailListView::ColumnsOrderText() const {
    QString text;
    for (int i = 0; i < ColumnCount(); ++i)
        text += QString::number(header()->visualIndex(i)) + u';';
    return text;
}

void TMailListView::ApplyColumnsOrder(const QString& order) {
    if (order.isEmpty())
        return;
    QStringList elements;
    StringManager.Parse(QStringLiteral(";"), order, true, true, &elements);
    const int n = ColumnCount();
    if (elements.size() != n)
        return;
    std::vector<std::pair<int, int>> targets;  // (position, column)
    for (int i = 0; i < n; ++i) {
        bool ok = false;
        const int position = elements[i].toInt(&ok);
        if (ok && position >= 0 && position < n)
            targets.emplace_back(position, i);
    }
    // Placing the columns in order of their target position gives exactly the stored order;
    // moving them one by one in column order would push earlier ones out of place again.
    std::stable_sort(targets.begin(), targets.end());
    QHeaderView* h = header();
    {
        // The owner saves the order when a section moves; a half-restored order must not reach it.
        const QSignalBlocker block(h);
        for (const auto& [position, column] : targets)
            h->moveSection(h->visualIndex(column), position);
    }
    updateGeometries();
    h->viewport()->update();
    viewport()->update();
}

void TMailListView::OpenFolder(int folderId) {
    // Loading covers the stored sort as well: owners see one change when it is over.
    const LoadingGuard loading(m_loading);
    ApplyColumnsOrder(LoadColumnsOrder());
    if (folderId == m_folderId) {
        SaveSelection();
        try {
            LoadFolder(m_folderId);
        } catch (...) {
            ClearSavedSelection();
            throw;
        }
        ClearSavedSelection();
    } else {
        m_folderId = folderId;
        LoadFolder(folderId);
    }
    int column = -1;
    quint8 direction = 0;
    LoadSortSettings(m_folderId, column, direction);
    if (column != -1) {
        m_sortDescending = direction == 0;  // HeaderClick toggles it back
        HeaderClick(column);
    }
}

void TMailListView::RefreshFolder() {
    const int offset = verticalScrollBar()->value();
    OpenFolder(m_folderId);
    // After a reset the scroll range is 0 until the next layout, which would clamp the value.
    doItemsLayout();
    verticalScrollBar()->setValue(offset);
}

void TMailListView::LoadFromSql(const QString& sql, const QVariantList& values, const QString& rowsSql) {
    m_sql = sql;
    LoadRows(sql, values, rowsSql);
}

void TMailListView::LoadFolder(int folderId) { LoadRows(MailListRows::FolderSql(), {folderId}); }

void TMailListView::LoadRows(const QString& sql, const QVariantList& values, const QString& rowsSql) {
    const LoadingGuard loading(m_loading);
    // The new rows take the memory of the old ones: a reload of a big folder, or a search that
    // finds as much as the one before, touches no fresh pages.
    TMailRowTable& rows = m_model->BeginLoad();
    TMailListModel::TRowFiller filler;
    if (!rowsSql.isEmpty())
        filler = [rowsSql](TMailRowTable& table, std::vector<quint32> pending) {
            FillMailRows(rowsSql, table, std::move(pending));
        };
    try {
        if (filler)
            ReadMailIds(sql, values, rows);
        else
            ReadMailRows(sql, values, rows);
    } catch (...) {
        rows.Clear();
        m_model->EndLoad();
        throw;
    }
    m_model->EndLoad(std::move(filler));
    if (!m_selectedIds || m_selectedIds->isEmpty() || ColumnCount() == 0)
        return;
    const QSet<qint32> keep(m_selectedIds->begin(), m_selectedIds->end());
    QItemSelection selection;
    int first = -1;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        if (!keep.contains(m_model->IdOf(row)))
            continue;
        if (first < 0)
            first = row;
        selection.select(m_model->index(row, 0), m_model->index(row, ColumnCount() - 1));
    }
    if (first >= 0) {
        selectionModel()->setCurrentIndex(m_model->index(first, 0), QItemSelectionModel::NoUpdate);
        selectionModel()->select(selection, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

QList<int> TMailListView::SelectedRows() const {
    QList<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        rows.append(index.row());
    return rows;
}

QList<qint32> TMailListView::SelectedIds() const {
    QList<qint32> ids;
    for (int row : SelectedRows())
        ids.append(m_model->IdOf(row));
    return ids;
}

void TMailListView::SaveSelection() { m_selectedIds = SelectedIds(); }

void TMailListView::ClearSavedSelection() {
    if (m_selectedIds)
        m_selectedIds->clear();
}

void TMailListView::SetFolderType(quint8 folderType) {
    m_folderType = folderType;
    m_model->SetFolderType(folderType);
    const QString caption = folderType < m_dateCaptions.size() ? m_dateCaptions[folderType] : QString();
    for (int i = 0; i < ColumnCount(); ++i)
        if (m_model->Column(i).Tag == tagDate) {
            m_model->SetColumnText(i, caption);
            break;
        }
}

void TMailListView::SetColumnCaption(const QString& text, int column) {
    if (!text.contains(u';')) {
        m_model->SetColumnText(column, text);
        return;
    }
    QStringList e;
    StringManager.Parse(QStringLiteral(";"), text, true, true, &e);
    while (e.size() < 5)
        e.append(QString());
    m_dateCaptions = {e[0], e[0], e[1], e[1], e[3], e[2], e[0], e[0], e[0], e[4]};
}

void TMailListView::HeaderClick(int column) {
    if (column < 0 || column >= ColumnCount())
        return;
    for (int i = 0; i < ColumnCount(); ++i) {
        const TMailColumn& c = m_model->Column(i);
        if (c.Tag == tagPriority)
            m_model->SetColumnImage(i, imgHighPriority);
        else if (c.Tag == tagAttachment)
            m_model->SetColumnImage(i, imgAttachment);
        else if (c.Tag == tagHtml)
            m_model->SetColumnImage(i, imgHtml);
        else if (c.ImageIndex == imgSortDescending || c.ImageIndex == imgSortAscending)
            m_model->SetColumnImage(i, -1);
    }
    m_sortDescending = !m_sortDescending;
    m_model->SetColumnImage(column, m_sortDescending ? imgSortDescending : imgSortAscending);
    m_model->Sort(column, m_sortDescending);
    SaveSortSettings(m_folderId, column, m_sortDescending ? 1 : 0);
}
