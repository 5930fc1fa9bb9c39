/*
 * A dialog that lists the files from a fixed set of path getters and shows the version fields of
 * the one selected. Each list line shows only the file name and keeps the unquoted full path in
 * PathRole. Selecting a line clears the table and calls ShowFileInfo. ShowFileInfo fills column 0
 * from RowNames and column 1 from the file's version values. A delegate sends the painting of
 * every cell to StringGrid1DrawCell.
 */
#include "uFileInfoForm.h"

#include "ProductPicture.h"
#include "StrMan.h"
#include "VersionInfo.h"
#include "uRegUtils.h"
#include "ui_uFileInfoForm.h"

#include <QFileInfo>
#include <QListWidget>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <functional>

// RowNames[i] labels the row whose value is looked up with VersionKeys[i], so both arrays must
// keep the same order and RowCount entries.
const char* const TFileInfoForm::RowNames[RowCount] = {
    "Company Name",     "File Description", "File Version",      "Internal Name", "Legal Copyright",
    "Legal Trademarks", "Original Filename", "Product Name",     "Product Version", "Comments",
};
const char* const TFileInfoForm::VersionKeys[RowCount] = {
    "CompanyName",     "FileDescription",  "FileVersion", "InternalName",   "LegalCopyright",
    "LegalTrademarks", "OriginalFilename", "ProductName", "ProductVersion", "Comments",
};
const char* const TFileInfoForm::MissingFileInfo = "- Missing file info -";

namespace {

// The item role that holds the full path, while the display text holds only the file name.
constexpr int PathRole = Qt::UserRole;

// The grid's cells are drawn by the dialog.
class CellPainter : public QStyledItemDelegate {
public:
    // The delegate is parented to the form, so Qt deletes it with the form.
    explicit CellPainter(TFileInfoForm* form) : QStyledItemDelegate(form), m_form(form) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // The text drawn is the cell's display data; only the column and the rectangle decide the
        // look.
        m_form->StringGrid1DrawCell(painter, index.column(), option.rect, index.data().toString());
    }

private:
    const TFileInfoForm* m_form;
};

}  // namespace

TFileInfoForm::TFileInfoForm(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::FileInfoForm>()) {
    ui->setupUi(this);
    // With CustomizeWindowHint and only a title hint, the title bar has no close button, so
    // Button1 is the visible way out.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    ui->ImageNuvix->setPixmap(ProductPicture(150));
    ui->StringGrid1->setItemDelegate(new CellPainter(this));
    // Every cell gets an item here because SetCell dereferences item(row, column) without a check.
    for (int row = 0; row < RowCount; ++row)
        for (int column = 0; column < 2; ++column)
            ui->StringGrid1->setItem(row, column, new QTableWidgetItem());
    // currentRowChanged also fires with -1 when nothing is selected; ListBox1Click checks for
    // that.
    connect(ui->ListBox1, &QListWidget::currentRowChanged, this, &TFileInfoForm::ListBox1Click);
    connect(ui->Button1, &QPushButton::clicked, this, &TFileInfoForm::Button1Click);
    FormCreate();
}

TFileInfoForm::~TFileInfoForm() = default;

QListWidget* TFileInfoForm::ListBox1() const { return ui->ListBox1; }
QTableWidget* TFileInfoForm::StringGrid1() const { return ui->StringGrid1; }

QString TFileInfoForm::FullPath(int line) const {
    const QListWidgetItem* item = ui->ListBox1->item(line);
    // A line that is out of range gives an empty path, which ShowFileInfo shows as missing info.
    return item ? item->data(PathRole).toString() : QString();
}

void TFileInfoForm::FormCreate() { FillFileList(); }

void TFileInfoForm::FillFileList() {
    // The list lines appear in the order of these getters.
    const std::function<QString()> getters[] = {GetEditorPath, GetFilterAppPath, GetShellExtensionPath,
                                                GetServerPath, GetImpContPath,   GetImpMailPath,
                                                GetSearchAppPath, GetMapiDllPath, GetThemeEditorPath};
    for (const auto& getter : getters)
        AddFileEntry(getter());
}

void TFileInfoForm::AddFileEntry(const QString& path) {
    // Quotes are removed anywhere in the path: "\"C:/x/a.exe\"" becomes C:/x/a.exe, and the line
    // shows a.exe.
    const QString unquoted = StringManager.DeleteAll(QStringLiteral("\""), path);
    auto* item = new QListWidgetItem(QFileInfo(unquoted).fileName(), ui->ListBox1);
    item->setData(PathRole, unquoted);
}

void TFileInfoForm::SetCell(int row, int column, const QString& text) { ui->StringGrid1->item(row, column)->setText(text); }

void TFileInfoForm::ListBox1Click() {
    // Painting is held off so that clearing the 20 cells and filling them again repaints once.
    ui->StringGrid1->setUpdatesEnabled(false);
    for (int row = 0; row < RowCount; ++row) {
        SetCell(row, 0, QString());
        SetCell(row, 1, QString());
    }
    // With no current row, the table stays blank.
    if (ui->ListBox1->currentRow() >= 0)
        ShowFileInfo(FullPath(ui->ListBox1->currentRow()));
    ui->StringGrid1->setUpdatesEnabled(true);
}

void TFileInfoForm::ShowFileInfo(const QString& path) {
    for (int row = 0; row < RowCount; ++row)
        SetCell(row, 0, QString::fromLatin1(RowNames[row]));
    // An empty or nonexistent path puts MissingFileInfo in every value cell.
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        for (int row = 0; row < RowCount; ++row)
            SetCell(row, 1, QString::fromLatin1(MissingFileInfo));
        return;
    }
    const std::optional<TVersionInfo> info = TVersionInfo::ReadFromFile(path);
    // The cells in column 1 stay blank because ListBox1Click cleared them before this call.
    if (!info)
        return;  // a file without version information: names only
    for (int row = 0; row < RowCount; ++row) {
        const QString value = info->Value(QString::fromLatin1(VersionKeys[row]));
        // An empty version value leaves its cell blank.
        if (!value.isEmpty())
            SetCell(row, 1, value);
    }
}

void TFileInfoForm::StringGrid1DrawCell(QPainter* painter, int column, const QRect& rect, const QString& text) const {
    painter->save();
    // The whole cell is filled, so selection and focus highlights are never drawn.
    painter->fillRect(rect, QColor(255, 252, 232));
    QFont font = ui->StringGrid1->font();
    font.setBold(column == 0);
    painter->setFont(font);
    painter->setPen(Qt::black);
    // The text is inset 2 pixels from the left and top and kept to a single line.
    painter->drawText(rect.adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    painter->restore();
}

// The dialog always ends as Accepted.
void TFileInfoForm::Button1Click() { done(QDialog::Accepted); }
