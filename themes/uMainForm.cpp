/*
 * The main window lists the stored themes, and each list item owns a heap TTheme through a void
 * pointer in its data. Loading writes each theme's picture into its work directory, so the preview
 * can show it from a file. Selecting a row shows that theme on the preview. Add and Edit run the
 * edit dialog, copy an accepted result into the owned theme, store it and show it again. Delete
 * removes the stored row, then the item, then the theme.
 */
#include "uMainForm.h"

#include "ThemePreview.h"
#include "core/MessageBox.h"
#include "uDataUtilities.h"
#include "uEditForm.h"
#include "uMailDM.h"
#include "uTheme.h"
#include "uThemeRecord.h"
#include "ui_uMainForm.h"

#include <QFile>
#include <QFileInfo>
#include <QShowEvent>

namespace {

// The list item owns its theme: the theme (and its work directory) goes with the item.
constexpr int RoleTheme = Qt::UserRole;

// The picture's bytes when the path names a file; none otherwise (the row keeps its picture).
std::optional<QByteArray> PictureBytes(const QString& path) {
    // A missing or unreadable file gives nullopt; an empty file gives an empty array.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

}  // namespace

TThemesForm::TThemesForm(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::ThemesForm>()) {
    ui->setupUi(this);
    connect(ui->ListBox1, &QListWidget::currentRowChanged, this, &TThemesForm::ListBox1Click);
    connect(ui->ButtonAdd, &QPushButton::clicked, this, &TThemesForm::ButtonAddClick);
    connect(ui->ButtonEdit, &QPushButton::clicked, this, &TThemesForm::ButtonEditClick);
    connect(ui->ButtonDelete, &QPushButton::clicked, this, &TThemesForm::ButtonDeleteClick);
    // The program is this one window: without a window manager's frame this is the way out.
    connect(ui->ButtonClose, &QPushButton::clicked, this, &QWidget::close);
    LoadThemes();
}

TThemesForm::~TThemesForm() {
    // The list never frees the themes its items point to, so each one is deleted here.
    for (int row = ui->ListBox1->count() - 1; row >= 0; --row)
        delete ThemeAt(row);
}

TTheme* TThemesForm::ThemeAt(int row) const {
    const QListWidgetItem* item = ui->ListBox1->item(row);
    // An out-of-range row has no item and gives nullptr.
    return item ? static_cast<TTheme*>(item->data(RoleTheme).value<void*>()) : nullptr;
}

QListWidgetItem* TThemesForm::AddThemeItem(std::unique_ptr<TTheme> theme) {
    auto* item = new QListWidgetItem(theme->Name);
    // The item takes ownership; the theme is freed by the destructor or by ButtonDeleteClick.
    item->setData(RoleTheme, QVariant::fromValue<void*>(theme.release()));
    ui->ListBox1->addItem(item);
    return item;
}

void TThemesForm::LoadThemes() {
    // Adding every item with updates off avoids one repaint per theme.
    ui->ListBox1->setUpdatesEnabled(false);
    for (TThemeRow& row : LoadThemeRows(true)) {
        auto theme = std::make_unique<TTheme>();
        theme->ID = row.ID;
        theme->Mood = row.Mood;
        theme->Name = row.Name;
        theme->Info = row.Info;
        theme->Version = ReadThemeVersion(row.Info);
        theme->Author = ReadThemeAuthor(row.Info);
        theme->CSS = row.CSS;
        // The stored name is reduced to a file name of its own before it becomes a path.
        const QString picture = ReadThemeImageName(row.Info);
        // The name is appended directly to WorkDir(). Without a name or a work directory,
        // ImageFile stays empty and the preview shows no picture.
        if (!picture.isEmpty() && !theme->WorkDir().isEmpty()) {
            theme->ImageFile = theme->WorkDir() + picture;
            TMailDataModule::SaveStreamToFile(theme->ImageFile, row.Image);
        }
        AddThemeItem(std::move(theme));
    }
    ui->ListBox1->setUpdatesEnabled(true);
}

void TThemesForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_sampleInserted)
        return;
    // Inserted once only; a later show adds no second copy.
    m_sampleInserted = true;
    ui->Editor->InsertText(QStringLiteral("Enter your text here!"));
}

void TThemesForm::ShowThemePreview(const TTheme& theme) {
    ui->Editor->SetStyleRule(theme.CSS);
    ui->Editor->SetBackgroundPicture(theme.ImageFile);
    ui->NameTxt->setText(theme.Name);
    ui->VerTxt->setText(theme.Version);
    ui->AuthorTxt->setText(theme.Author);
}

void TThemesForm::ListBox1Click() {
    const int row = ui->ListBox1->currentRow();
    // Both buttons need a current row; the row is -1 when the list is empty or nothing is
    // selected.
    ui->ButtonEdit->setEnabled(row >= 0);
    ui->ButtonDelete->setEnabled(row >= 0);
    if (row >= 0)
        ShowThemePreview(*ThemeAt(row));
}

void TThemesForm::StoreTheme(TTheme& theme) {
    TThemeRow row;
    row.ID = theme.ID;
    row.Mood = theme.Mood;
    row.Name = theme.Name;
    row.Info = theme.Info;
    row.CSS = theme.CSS;
    // A nonzero result replaces the theme's ID; zero keeps the one it had.
    if (const qint32 id = StoreThemeRow(row, PictureBytes(theme.ImageFile)))
        theme.ID = id;
}

void TThemesForm::ButtonAddClick() {
    auto theme = std::make_unique<TTheme>();
    // The dialog edits a copy, so Cancel leaves the new theme blank, and the unique_ptr frees it
    // on return.
    TThemeEditForm dialog(*theme);
    if (dialog.exec() != QDialog::Accepted)
        return;
    theme->Assign(dialog.EditedTheme());
    // The reference is taken before the move; the object it names is then owned by the item, so it
    // stays valid.
    TTheme& added = *theme;
    AddThemeItem(std::move(theme));
    StoreTheme(added);
    ShowThemePreview(added);
}

void TThemesForm::ButtonEditClick() {
    const int row = ui->ListBox1->currentRow();
    if (row < 0)
        return;
    TTheme& theme = *ThemeAt(row);
    TThemeEditForm dialog(theme);
    if (dialog.exec() != QDialog::Accepted)
        return;
    theme.Assign(dialog.EditedTheme());
    StoreTheme(theme);
    // The name may have changed in the dialog.
    ui->ListBox1->item(row)->setText(theme.Name);
    ShowThemePreview(theme);
}

void TThemesForm::ButtonDeleteClick() {
    const int row = ui->ListBox1->currentRow();
    if (row < 0)
        return;
    TTheme* theme = ThemeAt(row);
    if (MessageBox::show(QStringLiteral("Delete %1?").arg(theme->Name), MsgButtons::OkCancel, MsgIcon::Warning) !=
        MsgResult::Ok)
        return;
    DeleteThemeRow(theme->ID);
    {
        // Blocked so that removing the item and clearing the selection do not run ListBox1Click;
        // the buttons are disabled by hand below.
        const QSignalBlocker blocker(ui->ListBox1);
        delete ui->ListBox1->takeItem(row);
        ui->ListBox1->setCurrentRow(-1);
    }
    // The pointer was read before the item was taken, so the theme can still be freed here.
    delete theme;
    ui->ButtonEdit->setEnabled(false);
    ui->ButtonDelete->setEnabled(false);
}
