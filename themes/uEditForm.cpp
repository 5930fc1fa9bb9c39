/*
 * A dialog that edits its own copy of one theme. Every style control writes one field of the
 * program-wide ThemeStyleValues, then StyleChanged rebuilds m_theme.CSS from all of those values.
 * ShowThemeSettings then reloads the preview and the controls by parsing that rule, and writes
 * what the rule holds back into the shared values. Colour picking is armed by CheckBox3: mouse
 * moves over the preview show the colour under the pointer, and the next click ends picking and,
 * with CheckBox4 checked, takes the colour as the background. OK fills the group, the Info text
 * and the rule.
 */
#include "uEditForm.h"

#include "ThemePreview.h"
#include "uNewGroup.h"
#include "ui_uEditForm.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>
#include <QShowEvent>

namespace {

const QString SampleText = QStringLiteral("Enter your text here!");
// Filters are separated by ";;"; the first, which combines every extension, is the one selected
// when the dialog opens.
const QString PictureFilter = QStringLiteral(
    "All (*.png *.gif *.ani *.pcx *.jpg *.jpeg *.bmp *.ico *.emf *.wmf);;Portable Network Graphics (*.png);;"
    "CompuServe GIF Image (*.gif);;ANI Image (*.ani);;PCX Image (*.pcx)");

// name(HexRgb) gives "#rrggbb" in lower case; dropping the '#' and raising the case turns
// QColor(16, 32, 48) into "102030", the six-digit form ConvertColor accepts.
QString HexOf(const QColor& color) { return color.name(QColor::HexRgb).mid(1).toUpper(); }

// Matches exact text only; an absent value leaves the box at its current index, while the shared
// values still hold the rule's value.
void SelectEntry(QComboBox* box, const QString& text) {
    const int index = box->findText(text, Qt::MatchExactly);
    if (index >= 0)
        box->setCurrentIndex(index);
}

}  // namespace

// A function-local static, made on the first call and shared by every dialog for the rest of the
// run.
TThemeStyle& ThemeStyleValues() {
    static TThemeStyle values;
    return values;
}

TThemeEditForm::TThemeEditForm(const TThemeData& theme, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::ThemeEditForm>()), m_theme(theme) {
    ui->setupUi(this);
    // Combo boxes report only the user's choices; setting them from a rule reports nothing.
    connect(ui->ComboBox1, &QComboBox::activated, this, &TThemeEditForm::ComboBox1Change);
    connect(ui->ComboBox2, &QComboBox::activated, this, &TThemeEditForm::ComboBox2Change);
    connect(ui->ComboBox3, &QComboBox::activated, this, &TThemeEditForm::ComboBox3Change);
    connect(ui->ComboBox4, &QComboBox::activated, this, &TThemeEditForm::ComboBox4Change);
    // ColorChanged and clicked fire only on user action, so the SetColor and setChecked calls made
    // in ShowThemeSettings never re-enter StyleChanged.
    connect(ui->JvColorButton1, &TColorButton::ColorChanged, this, &TThemeEditForm::JvColorButton1Change);
    connect(ui->JvColorButton2, &TColorButton::ColorChanged, this, &TThemeEditForm::JvColorButton2Change);
    connect(ui->CheckBox1, &QCheckBox::clicked, this, &TThemeEditForm::CheckBox1Click);
    connect(ui->CheckBox2, &QCheckBox::clicked, this, &TThemeEditForm::CheckBox2Click);
    connect(ui->CheckBox3, &QCheckBox::clicked, this, &TThemeEditForm::CheckBox3Click);
    connect(ui->SpeedButton1, &QToolButton::clicked, this, &TThemeEditForm::SpeedButton1Click);
    connect(ui->Button1, &QPushButton::clicked, this, &TThemeEditForm::Button1Click);
    connect(ui->JvFooterBtn1, &QPushButton::clicked, this, &TThemeEditForm::JvFooterBtn1Click);
    connect(ui->JvFooterBtn2, &QPushButton::clicked, this, &TThemeEditForm::JvFooterBtn2Click);
    // Only while picking, since ColorAt grabs the whole view for each call.
    connect(ui->Editor, &TThemePreview::MouseMoved, this, [this](const QPoint& global, const QPoint& local) {
        if (m_picking)
            PickColorAt(ui->Editor->ColorAt(local), global);
    });
    connect(ui->Editor, &TThemePreview::Clicked, this, &TThemeEditForm::EditorClick);
    // setText in ShowThemeSettings also fires these, writing the same value back into the copy.
    connect(ui->LabeledEdit1, &QLineEdit::textChanged, this, [this](const QString& t) { m_theme.Name = t; });
    connect(ui->LabeledEdit2, &QLineEdit::textChanged, this, [this](const QString& t) { m_theme.Version = t; });
    connect(ui->LabeledEdit3, &QLineEdit::textChanged, this, [this](const QString& t) { m_theme.Author = t; });
    // The groups are filled before the first show, so ShowThemeSettings can select the theme's
    // Mood.
    FormCreate();
}

TThemeEditForm::~TThemeEditForm() = default;

void TThemeEditForm::FormCreate() {
    ui->ComboBox4->addItems(LoadThemeMoods());
    // Selects the first group, or none (-1) when the list is empty.
    ui->ComboBox4->setCurrentIndex(ui->ComboBox4->count() > 0 ? 0 : -1);
}

void TThemeEditForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Show events sent by the window system are skipped; the dialog's own first show runs
    // FormShow, and m_shown keeps that to once.
    if (!event->spontaneous())
        FormShow();
}

// At once, not on a timer: an OK before a timer's tick would store the last dialog's style here.
void TThemeEditForm::FormShow() {
    if (m_shown)
        return;
    m_shown = true;
    ShowThemeSettings();
    // Comes after the settings; the preview queues the text until its editing surface exists.
    ui->Editor->InsertText(SampleText);
}

void TThemeEditForm::ConvertColor(const QString& text) {
    // Anchored, so exactly six digits of either case pass: "1A2b3C" is accepted, while "#1A2B3C"
    // or "123" leave the last text and colour in place.
    static const QRegularExpression sixHex(QStringLiteral("^[0-9A-Fa-f]{6}$"));
    if (!sixHex.match(text).hasMatch())
        return;
    m_converterText = text;
    m_converterColor = QColor(QStringLiteral("#") + text);
}

void TThemeEditForm::ShowThemeSettings() {
    // The preview keeps both and applies them now or when it is first shown.
    ui->Editor->SetBackgroundPicture(m_theme.ImageFile);
    ui->Editor->SetStyleRule(m_theme.CSS);
    ui->LabeledEdit1->setText(m_theme.Name);
    ui->LabeledEdit2->setText(m_theme.Version);
    ui->LabeledEdit3->setText(m_theme.Author);
    SelectEntry(ui->ComboBox4, m_theme.Mood);
    // Only values present in the rule are overwritten; the rest keep what an earlier dialog or
    // theme left.
    TThemeStyle& values = ThemeStyleValues();
    for (const TThemeCssEntry& entry : ReadThemeCss(m_theme.CSS)) {
        switch (entry.kind) {
        case TThemeCssEntry::BackgroundColor:
            // For a value that is not six hex digits, the text and colour of the last successful
            // conversion (or the member defaults) are stored and shown.
            ConvertColor(entry.value);
            values.BackgroundColor = m_converterText;
            ui->JvColorButton1->SetColor(m_converterColor);
            break;
        case TThemeCssEntry::BackgroundRepeat:
            values.BackgroundRepeat = entry.value;
            // Any value other than "repeat", such as "no-repeat", unchecks the box.
            ui->CheckBox2->setChecked(entry.value == QLatin1String("repeat"));
            break;
        case TThemeCssEntry::FontFamily:
            values.FontFamily = entry.value;
            SelectEntry(ui->ComboBox1, entry.value);
            break;
        case TThemeCssEntry::FontSize:
            values.FontSize = entry.value;
            SelectEntry(ui->ComboBox2, entry.value);
            break;
        case TThemeCssEntry::FontStyle:
            values.FontStyle = entry.value;
            SelectEntry(ui->ComboBox3, entry.value);
            break;
        case TThemeCssEntry::FontColor:
            ConvertColor(entry.value);
            values.FontColor = m_converterText;
            ui->JvColorButton2->SetColor(m_converterColor);
            break;
        case TThemeCssEntry::FontWeight:
            values.FontWeight = entry.value;
            // Only "bold" checks the box; "700" or "normal" uncheck it.
            ui->CheckBox1->setChecked(entry.value == QLatin1String("bold"));
            break;
        }
    }
}

void TThemeEditForm::StyleChanged() {
    m_theme.CSS = BuildThemeCss(ThemeStyleValues());
    // Parsing the new rule back also updates the preview and the other controls.
    ShowThemeSettings();
}

void TThemeEditForm::JvColorButton1Change(const QColor& color) {
    ThemeStyleValues().BackgroundColor = HexOf(color);
    StyleChanged();
}

void TThemeEditForm::CheckBox2Click(bool checked) {
    ThemeStyleValues().BackgroundRepeat = checked ? QStringLiteral("repeat") : QStringLiteral("no-repeat");
    StyleChanged();
}

void TThemeEditForm::ComboBox1Change(int index) {
    // Index 0 and -1 (no item) both store an empty family.
    ThemeStyleValues().FontFamily = index <= 0 ? QString() : ui->ComboBox1->itemText(index);
    StyleChanged();
}

void TThemeEditForm::ComboBox2Change(int index) {
    ThemeStyleValues().FontSize = ui->ComboBox2->itemText(index);
    StyleChanged();
}

void TThemeEditForm::ComboBox3Change(int index) {
    ThemeStyleValues().FontStyle = ui->ComboBox3->itemText(index);
    StyleChanged();
}

void TThemeEditForm::JvColorButton2Change(const QColor& color) {
    ThemeStyleValues().FontColor = HexOf(color);
    StyleChanged();
}

void TThemeEditForm::CheckBox1Click(bool checked) {
    ThemeStyleValues().FontWeight = checked ? QStringLiteral("bold") : QStringLiteral("normal");
    StyleChanged();
}

// The group is no part of the rule, so no rebuild is needed.
void TThemeEditForm::ComboBox4Change(int index) { m_theme.Mood = index < 0 ? QString() : ui->ComboBox4->itemText(index); }

void TThemeEditForm::CheckBox3Click(bool checked) { m_picking = checked; }

void TThemeEditForm::PickColorAt(const QColor& color, const QPoint& screenPos) {
    if (!m_picking)
        return;
    // Shows the screen position in the title, such as "640,480".
    setWindowTitle(QStringLiteral("%1,%2").arg(screenPos.x()).arg(screenPos.y()));
    ui->Edit1->setText(QStringLiteral("R:%1 , G:%2 , B:%3").arg(color.red()).arg(color.green()).arg(color.blue()));
    // Panel3's window colour keeps the last colour seen; EditorClick takes it from there.
    QPalette palette = ui->Panel3->palette();
    palette.setColor(QPalette::Window, color);
    ui->Panel3->setPalette(palette);
}

void TThemeEditForm::EditorClick() {
    if (!m_picking)
        return;
    // A click always ends picking; setChecked emits no clicked, so CheckBox3Click does not run
    // again.
    m_picking = false;
    ui->CheckBox3->setChecked(false);
    if (!ui->CheckBox4->isChecked())
        return;
    // The colour applied is the last one shown by PickColorAt, not a pixel read at the click.
    ThemeStyleValues().BackgroundColor = HexOf(ui->Panel3->palette().color(QPalette::Window));
    StyleChanged();
}

void TThemeEditForm::SpeedButton1Click() {
    QFileDialog dialog(this, QString(), QString(), PictureFilter);
    dialog.setObjectName(QStringLiteral("JvOpenDialog1"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    // Stored as an absolute path; the rule is unchanged, and ShowThemeSettings shows the picture.
    m_theme.ImageFile = QFileInfo(dialog.selectedFiles().first()).absoluteFilePath();
    ShowThemeSettings();
}

void TThemeEditForm::Button1Click() {
    TNewGroupNameForm dialog;
    if (dialog.exec() != QDialog::Accepted)
        return;
    ui->ComboBox4->addItem(dialog.GroupName());
    // setCurrentIndex does not emit activated, so m_theme.Mood is set only when OK reads the box
    // again.
    ui->ComboBox4->setCurrentIndex(ui->ComboBox4->count() - 1);
}

void TThemeEditForm::JvFooterBtn1Click() {
    // Read again here so that a group added with Button1 is kept.
    m_theme.Mood = ui->ComboBox4->currentIndex() < 0 ? QString() : ui->ComboBox4->currentText();
    const QString picture = ui->Editor->BackgroundPicture();
    // Only the picture's file name goes into Info, and none at all when there is no picture.
    m_theme.Info = BuildThemeInfo(ui->LabeledEdit3->text(), ui->LabeledEdit2->text(),
                                  picture.isEmpty() ? QString() : QFileInfo(picture).fileName());
    m_theme.CSS = BuildThemeCss(ThemeStyleValues());
    accept();
}

// The caller's theme stays unchanged, but any style values this dialog set remain in
// ThemeStyleValues.
void TThemeEditForm::JvFooterBtn2Click() { reject(); }
