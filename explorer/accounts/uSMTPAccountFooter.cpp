// The signature page of the SMTP account dialog: the editing surface, its tool bar and the
// signature's way between the table and the surface.
#include "EditCommands.h"
#include "HtmlEditor.h"
#include "ScreenFonts.h"
#include "files/AtomicFile.h"
#include "ui/ThemeIcon.h"
#include "uMailDM.h"
#include "uSMTPAccount.h"
#include "ui_uSMTPAccount.h"

#include <QColorDialog>
#include <QComboBox>
#include <QFileInfo>
#include <QRegularExpression>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace {

// The point sizes offered. They are converted to HTML font sizes when applied and back when shown.
// A size not in this list shows no entry in the box.
const int kFontSizes[] = {8, 10, 12, 14, 18, 24, 36};

// Larger documents go through the file; loading from text has a size limit.
constexpr qsizetype kLoadAsTextLimit = 1 << 20;

// Statuses are ordered so that any value at or above EditCmd::Enabled counts as usable; Latched is
// one such value.
bool Enabled(int status) { return status >= EditCmd::Enabled; }
bool Latched(int status) { return status == EditCmd::Latched; }

}  // namespace

// Builds the editing surface inside EditorHost, the font and size boxes, the tool buttons and the
// default colour picker, then brings them in line with the surface. LoadFooter, NewAccount and
// FooterToStore all use m_editor, so this must run first, which the constructor does.
void TFormSTMPAccount::CreateFooterEditor() {
    m_editor = new HtmlEditor(ui->EditorHost);
    m_editor->setObjectName(QStringLiteral("Editor"));
    ui->EditorHostLayout->addWidget(m_editor);
    // The surface's own default font; the document does not carry it.
    QWebEngineSettings* settings = m_editor->view()->settings();
    settings->setFontFamily(QWebEngineSettings::StandardFont, QStringLiteral("Times New Roman"));
    settings->setFontSize(QWebEngineSettings::DefaultFontSize, 16);  // 12 points
    m_editor->setUseBrOnCarriageReturn(true);
    // Each display change of the surface updates the tool bar to the format at the caret.
    connect(m_editor, &HtmlEditor::displayChanged, this, &TFormSTMPAccount::EditorDisplayChanged);

    QToolBar* bar = ui->EditorToolBar;
    m_fontBox = new QComboBox(bar);
    m_fontBox->setObjectName(QStringLiteral("ComboBoxFont"));
    m_fontBox->setToolTip(QStringLiteral("Font"));
    m_fontBox->setMinimumWidth(145);
    // The names are kept so that EditorDisplayChanged can map the surface's font name to an index
    // in the box.
    m_fontNames = ScreenFontNames();
    m_fontBox->addItems(m_fontNames);
    // No font is shown until the surface reports one.
    m_fontBox->setCurrentIndex(-1);
    bar->addWidget(m_fontBox);
    bar->addSeparator();
    m_sizeBox = new QComboBox(bar);
    m_sizeBox->setObjectName(QStringLiteral("ComboBoxFontSize"));
    m_sizeBox->setToolTip(QStringLiteral("Font Size"));
    for (int size : kFontSizes)
        m_sizeBox->addItem(QString::number(size));
    m_sizeBox->setCurrentIndex(-1);
    bar->addWidget(m_sizeBox);
    bar->addSeparator();
    // activated fires only on the user's choice. EditorDisplayChanged sets indexes by code, and
    // that must not apply a font to the document.
    connect(m_fontBox, &QComboBox::activated, this, &TFormSTMPAccount::ComboBoxFontChange);
    connect(m_sizeBox, &QComboBox::activated, this, &TFormSTMPAccount::ComboBoxFontSizeChange);

    m_bold = AddToolButton("ToolButtonBold", "Bold", "format-text-bold", true, &TFormSTMPAccount::ToolButtonBoldClick);
    m_italic = AddToolButton("ToolButtonItalic", "Italic", "format-text-italic", true,
                             &TFormSTMPAccount::ToolButtonItalicClick);
    m_underline = AddToolButton("ToolButtonUnderline", "Underline", "format-text-underline", true,
                                &TFormSTMPAccount::ToolButtonUnderlineClick);
    bar->addSeparator();
    bar->addSeparator();
    m_left = AddToolButton("ToolButtonLeft", "Left", "format-justify-left", true, &TFormSTMPAccount::ToolButtonLeftClick);
    m_center = AddToolButton("ToolButtonCenter", "Center", "format-justify-center", true,
                             &TFormSTMPAccount::ToolButtonCenterClick);
    m_right = AddToolButton("ToolButtonRight", "Right", "format-justify-right", true, &TFormSTMPAccount::ToolButtonRightClick);
    m_justify = AddToolButton("ToolButtonJustify", "Justify", "format-justify-fill", true,
                              &TFormSTMPAccount::ToolButtonJustifyClick);
    bar->addSeparator();
    m_line = AddToolButton("ToolButtonInsertHorizontalLine", "Insert Horizontal Line", "insert-horizontal-rule", false,
                           &TFormSTMPAccount::ToolButtonInsertHorizontalLineClick);
    bar->addSeparator();
    m_backColor = AddToolButton("ToolButtonBackcolor", "Backcolor", "format-fill-color", false,
                                &TFormSTMPAccount::ToolButtonBackcolorClick);
    m_backColor->setToolTip(QStringLiteral("Backcolor"));
    m_foreColor = AddToolButton("ToolButtonForecolor", "Forecolor", "format-text-color", false,
                                &TFormSTMPAccount::ToolButtonForecolorClick);
    m_foreColor->setToolTip(QStringLiteral("Forecolor"));

    // QColorDialog::getColor returns an invalid colour on Cancel, which PickColor treats as no
    // change.
    ColorDialog = [](const QColor& initial, QWidget* parent) { return QColorDialog::getColor(initial, parent); };
    EditorDisplayChanged();  // nothing is available until a document is ready
}

// Each button's caption doubles as its tooltip, and the button is added at the end of the tool
// bar, after what is already there.
QToolButton* TFormSTMPAccount::AddToolButton(const char* name, const char* text, const char* icon, bool checkable,
                                             void (TFormSTMPAccount::*slot)()) {
    auto* button = new QToolButton(ui->EditorToolBar);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(QString::fromLatin1(text));
    button->setToolTip(button->text());  // the hint
    // Without a theme icon the button shows its caption.
    button->setIcon(ThemeIcon::named(QString::fromLatin1(icon)));
    button->setCheckable(checkable);
    button->setAutoRaise(true);
    ui->EditorToolBar->addWidget(button);
    // For checkable buttons, clicked arrives after the button has toggled itself.
    connect(button, &QToolButton::clicked, this, slot);
    return button;
}

void TFormSTMPAccount::LoadFooter(const QByteArray& footer) {
    // A signature names no charset the surface could trust: it is decoded the way the editor
    // decodes it. Its relative references resolve from the footer file's directory.
    const QString html = TMailDataModule::FooterText(QVariant(footer));
    // Its pictures come from beside the footer file, none from elsewhere.
    m_editor->setFileFolder(FooterFile.isEmpty() ? QString() : QFileInfo(FooterFile).absolutePath());
    // Example: html of 1,500,000 characters exceeds the 1,048,576 limit and goes through the file.
    // Without a FooterFile, any size is loaded as text.
    if (html.size() > kLoadAsTextLimit && !FooterFile.isEmpty()) {
        // The file is written whole before the surface loads it.
        AtomicFile::write(FooterFile, html.toUtf8());
        m_editor->loadFile(FooterFile);
    } else {
        // The footer file's URL is the base, so relative references resolve beside it; with no
        // file the base is empty.
        m_editor->loadHtml(html, FooterFile.isEmpty() ? QUrl() : QUrl::fromLocalFile(FooterFile));
    }
}

std::optional<QByteArray> TFormSTMPAccount::FooterToStore() {
    // nullopt when no document was ever loaded, or the surface did not become ready.
    if (!m_editor->hasDocument() || !m_editor->waitUntilReady())
        return std::nullopt;
    // Cleared: no visible text and nothing else to see. Such a signature is stored empty, so the
    // editor adds none; a picture or a line alone still counts.
    static const QRegularExpression visible(QStringLiteral("<(img|hr|table)\\b"), QRegularExpression::CaseInsensitiveOption);
    // Example: body text "  " with body html "<p><br></p>" is stored as empty. A body holding only
    // "<img src=a.png>" keeps its document.
    if (m_editor->bodyText().trimmed().isEmpty() && !m_editor->bodyHtml().contains(visible))
        return QByteArray();
    // The whole document, not just its body, is stored as UTF-8.
    return m_editor->documentHtml().toUtf8();
}

void TFormSTMPAccount::ComboBoxFontChange(int index) {
    // index -1 means no entry was chosen, and nothing is applied.
    if (index >= 0)
        m_editor->execCommand(EditCmd::SetFontName, m_fontBox->itemText(index));
}

void TFormSTMPAccount::ComboBoxFontSizeChange(int index) {
    if (index >= 0)
        m_editor->execCommand(EditCmd::SetFontSize, HtmlEditor::pointsToHtmlSize(m_sizeBox->itemText(index).toInt()));
}

void TFormSTMPAccount::ToolButtonBoldClick() {
    // The click has just toggled the button. It is forced on here, and EditorDisplayChanged sets
    // it from the surface's real state at the next display change.
    m_bold->setChecked(true);
    m_editor->execCommand(EditCmd::Bold);
}

void TFormSTMPAccount::ToolButtonItalicClick() {
    m_italic->setChecked(true);
    m_editor->execCommand(EditCmd::Italic);
}

void TFormSTMPAccount::ToolButtonUnderlineClick() {
    m_underline->setChecked(true);
    m_editor->execCommand(EditCmd::Underline);
}

void TFormSTMPAccount::ToolButtonLeftClick() {
    m_left->setChecked(true);
    m_editor->execCommand(EditCmd::JustifyLeft);
}

void TFormSTMPAccount::ToolButtonCenterClick() {
    m_center->setChecked(true);
    m_editor->execCommand(EditCmd::JustifyCenter);
}

void TFormSTMPAccount::ToolButtonRightClick() {
    m_right->setChecked(true);
    m_editor->execCommand(EditCmd::JustifyRight);
}

void TFormSTMPAccount::ToolButtonJustifyClick() {
    m_justify->setChecked(true);
    // Justify uses the document-level command, unlike the other three alignments.
    m_editor->execDocumentCommand(EditCmd::JustifyFullDoc);
}

void TFormSTMPAccount::ToolButtonInsertHorizontalLineClick() { m_editor->execDocumentCommand(EditCmd::HorizontalLine); }

void TFormSTMPAccount::ToolButtonBackcolorClick() { PickColor(EditCmd::SetBackColor); }
void TFormSTMPAccount::ToolButtonForecolorClick() { PickColor(EditCmd::SetForeColor); }

void TFormSTMPAccount::PickColor(int command) {
    // The picker always starts from black. With no ColorDialog set, the result is invalid and
    // nothing changes.
    const QColor color = ColorDialog ? ColorDialog(Qt::black, this) : QColor();
    if (color.isValid())
        m_editor->execCommand(command, color.name(QColor::HexRgb));
}

// Brings every tool bar control in line with the surface: the shown font, size and pressed buttons
// follow the caret, and each control is enabled only where its command is usable.
void TFormSTMPAccount::EditorDisplayChanged() {
    const QVariant fontName = m_editor->commandValue(EditCmd::GetFontName);
    m_fontBox->setCurrentIndex(IndexOfFontName(m_fontNames, fontName.toString()));
    m_fontBox->setEnabled(Enabled(m_editor->queryStatus(EditCmd::SetFontName)));
    const QVariant htmlSize = m_editor->commandValue(EditCmd::GetFontSize);
    m_sizeBox->setCurrentIndex(
        htmlSize.isValid() ? m_sizeBox->findText(QString::number(HtmlEditor::htmlSizeToPoints(htmlSize.toInt()))) : -1);
    m_sizeBox->setEnabled(Enabled(m_editor->queryStatus(EditCmd::SetFontSize)));

    const std::pair<QToolButton*, int> styles[] = {{m_bold, EditCmd::Bold}, {m_italic, EditCmd::Italic}, {m_underline, EditCmd::Underline}};
    for (const auto& [button, command] : styles) {
        const int status = m_editor->queryStatus(command);
        // A style button shows as pressed only when its command reports Latched.
        button->setChecked(Latched(status));
        button->setEnabled(Enabled(status));
    }
    // Values 1 to 4 stand for left, center, right and justify. Any other value leaves all four
    // buttons unpressed.
    const int alignment = m_editor->alignment();
    const std::tuple<QToolButton*, int, bool> aligns[] = {
        {m_left, 1, Enabled(m_editor->queryStatus(EditCmd::JustifyLeft))},
        {m_center, 2, Enabled(m_editor->queryStatus(EditCmd::JustifyCenter))},
        {m_right, 3, Enabled(m_editor->queryStatus(EditCmd::JustifyRight))},
        {m_justify, 4, Enabled(m_editor->queryDocumentStatus(EditCmd::JustifyFullDoc))},
    };
    for (const auto& [button, value, enabled] : aligns) {
        button->setChecked(alignment == value);
        button->setEnabled(enabled);
    }
    // The line and justify commands are queried at document level, matching how they are carried
    // out.
    m_line->setEnabled(Enabled(m_editor->queryDocumentStatus(EditCmd::HorizontalLine)));
    m_backColor->setEnabled(Enabled(m_editor->queryStatus(EditCmd::SetBackColor)));
    m_foreColor->setEnabled(Enabled(m_editor->queryStatus(EditCmd::SetForeColor)));
}
