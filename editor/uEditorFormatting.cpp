/*
 * Connects the editor form's formatting toolbar, menus and combo boxes to the HtmlEditor and keeps
 * their enabled and checked states in line with it. Most actions query the command status and run
 * the command only when that status allows. The displayChanged signal drives EditorDisplayChanged,
 * which re-reads the statuses and refreshes the controls. Pictures are copied into the form's work
 * directory and referenced by file URL. Printing uses one printer built on first use, and an
 * m_printing flag that printFinished clears, so one print runs at a time.
 */
#include "uEditorFormatting.h"

#include "FileNames.h"
#include "HTMLSourceForm.h"
#include "HtmlEditor.h"
#include "PagePropForm.h"
#include "core/MessageBox.h"
#include "uHyperlinkDialog.h"
#include "uMainForm.h"

#include "ui_PagePropForm.h"
#include "ui_uMainForm.h"

#include <QActionGroup>
#include <QColorDialog>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QPageSetupDialog>
#include <QPointer>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <QWebEngineView>

using namespace EditCmd;

namespace {

// The tests on a command's status.
bool IsEnabled(int status) { return status == EditCmd::Enabled; }
// Available covers Latched as well as Enabled: a latched command, shown checked, can still be run.
bool IsAvailable(int status) { return status == EditCmd::Enabled || status == EditCmd::Latched; }
bool IsLatched(int status) { return status == EditCmd::Latched; }
// Colour commands also count Ninched as usable, but not Latched.
bool IsColourEnabled(int status) { return status == EditCmd::Enabled || status == EditCmd::Ninched; }

const char PictureFilter[] = "Pictures (*.jpg *.jpeg *.png *.gif *.bmp)";
// Only the part before the parentheses is the label shown; the parentheses hold the patterns.
const char BackgroundFilter[] = "*.jpg;*.png;*.gif (*.jpg *.png *.gif)";

// The body's colour attributes: the document's fgColor, linkColor, vlinkColor, alinkColor, bgColor.
QColor ColourOf(const QString& attribute) {
    // Anything QColor cannot parse gives an invalid colour, which callers treat as no colour.
    const QColor colour = QColor::fromString(attribute.trimmed());
    return colour.isValid() ? colour : QColor();
}

// An invalid colour becomes an empty string, the value that removes an attribute; a valid one
// becomes "#rrggbb".
QString AttributeOf(const QColor& colour) { return colour.isValid() ? colour.name(QColor::HexRgb) : QString(); }

}  // namespace

TEditorFormatting::TEditorFormatting(TEditorForm* form)
    : QObject(form), m_form(form), ui(form->ui()), m_editor(form->Editor()) {
    setObjectName(QStringLiteral("EditorFormatting"));
    // Both dialogs are built once, parented to the form, and reused.
    m_source = new TFormSource(form);
    m_pageProperties = new TFormPageProperties(form);

    m_textSizeGroup = new QActionGroup(this);  // one size at a time
    for (QAction* item : {ui->MenuItemLargest, ui->MenuItemLarger, ui->MenuItemMedium, ui->MenuItemSmaller,
                          ui->MenuItemSmallest})
        m_textSizeGroup->addAction(item);
    // RebuildStyleMenu adds the style items here; a QActionGroup is exclusive by default, so one
    // style is checked at a time.
    m_styleGroup = new QActionGroup(this);
    Connect();
    EditorDisplayChanged();  // nothing is available until a document is ready
}

TEditorFormatting::~TEditorFormatting() = default;

void TEditorFormatting::Connect() {
    connect(m_editor, &HtmlEditor::displayChanged, this, &TEditorFormatting::EditorDisplayChanged);
    // Clears the flag however a print ends, success or failure.
    connect(m_editor->view(), &QWebEngineView::printFinished, this, [this] { m_printing = false; });

    const std::pair<QToolButton*, void (TEditorFormatting::*)()> buttons[] = {
        {ui->ToolButtonBold, &TEditorFormatting::ToolButtonBoldClick},
        {ui->ToolButtonItalic, &TEditorFormatting::ToolButtonItalicClick},
        {ui->ToolButtonUnderline, &TEditorFormatting::ToolButtonUnderlineClick},
        {ui->ToolButtonNumbering, &TEditorFormatting::ToolButtonNumberingClick},
        {ui->ToolButtonBullets, &TEditorFormatting::ToolButtonBulletsClick},
        {ui->ToolButtonDecInd, &TEditorFormatting::ToolButtonDecIndClick},
        {ui->ToolButtonIncInd, &TEditorFormatting::ToolButtonIncIndClick},
        {ui->ToolButtonLeft, &TEditorFormatting::ToolButtonLeftClick},
        {ui->ToolButtonCenter, &TEditorFormatting::ToolButtonCenterClick},
        {ui->ToolButtonRight, &TEditorFormatting::ToolButtonRightClick},
        {ui->ToolButtonJustify, &TEditorFormatting::ToolButtonJustifyClick},
        {ui->ToolButtonInsertHorizontalLine, &TEditorFormatting::ToolButtonInsertHorizontalLineClick},
        {ui->ToolButtonInsertHyperlink, &TEditorFormatting::ToolButtonInsertHyperlinkClick},
        {ui->ToolButtonInsertPicture, &TEditorFormatting::ToolButtonInsertPictureClick},
        {ui->ToolButtonBackcolor, &TEditorFormatting::ToolButtonBackcolorClick},
        {ui->ToolButtonForecolor, &TEditorFormatting::ToolButtonForecolorClick},
        {ui->CutJvSpeedButton, &TEditorFormatting::CutJvSpeedButtonClick},
        {ui->CopyJvSpeedButton, &TEditorFormatting::CopyJvSpeedButtonClick},
        {ui->PasteJvSpeedButton, &TEditorFormatting::PasteJvSpeedButtonClick},
        {ui->UndoJvSpeedButton, &TEditorFormatting::UndoJvSpeedButtonClick},
        {ui->RedoJvSpeedButton, &TEditorFormatting::RedoJvSpeedButtonClick},
        {ui->JvSpeedButton3, &TEditorFormatting::MenuItemPrintClick},
        {ui->JvSpeedButton2, &TEditorFormatting::MenuItemPrintClick},
    };
    for (const auto& [button, slot] : buttons)
        connect(button, &QToolButton::clicked, this, slot);

    // Several items share a toolbar slot, so a change to one of those slots affects both.
    const std::pair<QAction*, void (TEditorFormatting::*)()> items[] = {
        {ui->MenuItemDecreaseIndent, &TEditorFormatting::ToolButtonDecIndClick},
        {ui->MenuItemIncreaseIndent, &TEditorFormatting::ToolButtonIncIndClick},
        {ui->MenuItemNone, &TEditorFormatting::MenuItemNoneClick},
        {ui->MenuItemLeft, &TEditorFormatting::MenuItemLeftClick},
        {ui->MenuItemCenter, &TEditorFormatting::MenuItemCenterClick},
        {ui->MenuItemRight, &TEditorFormatting::MenuItemRightClick},
        {ui->MenuItemJustify, &TEditorFormatting::MenuItemJustifyClick},
        {ui->MenuItemNumber, &TEditorFormatting::MenuItemNumberClick},
        {ui->MenuItemBullets, &TEditorFormatting::MenuItemBulletsClick},
        {ui->MenuItemBulletsNone, &TEditorFormatting::MenuItemBulletsNoneClick},
        {ui->MenuItemInsertHorizontalLine, &TEditorFormatting::ToolButtonInsertHorizontalLineClick},
        {ui->MenuItemInsertHyperlink, &TEditorFormatting::ToolButtonInsertHyperlinkClick},
        {ui->MenuItemInsertPicture, &TEditorFormatting::ToolButtonInsertPictureClick},
        {ui->MenuItemCut, &TEditorFormatting::CutJvSpeedButtonClick},
        {ui->MenuItemCopy, &TEditorFormatting::CopyJvSpeedButtonClick},
        {ui->MenuItemPaste, &TEditorFormatting::PasteJvSpeedButtonClick},
        {ui->MenuItemUndo, &TEditorFormatting::UndoJvSpeedButtonClick},
        {ui->MenuItemEditRedo, &TEditorFormatting::RedoJvSpeedButtonClick},
        {ui->MenuItemClear, &TEditorFormatting::MenuItemClearClick},
        {ui->MenuItemSelectAll, &TEditorFormatting::MenuItemSelectAllClick},
        {ui->MenuItemFont, &TEditorFormatting::MenuItemFontClick},
        {ui->MenuItemSource, &TEditorFormatting::MenuItemSourceClick},
        {ui->MenuItemChoose, &TEditorFormatting::MenuItemChooseClick},
        {ui->MenuItemFormatPictureClear, &TEditorFormatting::MenuItemFormatPictureClearClick},
        {ui->MenuItemColor, &TEditorFormatting::MenuItemColorClick},
        {ui->MenuItemPageProperties, &TEditorFormatting::MenuItemPagePropertiesClick},
        {ui->MenuItemPageSetup, &TEditorFormatting::MenuItemPageSetupClick},
        {ui->MenuItemPrintPrewiev, &TEditorFormatting::MenuItemPrintPrewievClick},
        {ui->MenuItemPrint, &TEditorFormatting::MenuItemPrintClick},
    };
    for (const auto& [item, slot] : items)
        connect(item, &QAction::triggered, this, slot);

    // The editing keys (Del, Ctrl+A, Ctrl+C ...) belong to the body only while it has the focus:
    // in the address fields or the attachment list they keep their own meaning.
    for (QAction* item : {ui->MenuItemUndo, ui->MenuItemEditRedo, ui->MenuItemCut, ui->MenuItemCopy, ui->MenuItemPaste,
                          ui->MenuItemClear, ui->MenuItemSelectAll, ui->MenuItemIncreaseIndent}) {
        item->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // Adding the actions to the editor gives WidgetWithChildrenShortcut the widget whose focus
        // it follows.
        m_editor->addAction(item);
    }

    connect(m_textSizeGroup, &QActionGroup::triggered, this, &TEditorFormatting::TextSizeClick);
    // Every style item fires the menu's signal, so items rebuilt later need no connection of their
    // own.
    connect(ui->MenuItemStyle, &QMenu::triggered, this, &TEditorFormatting::StyleMenuItemClick);
    // activated fires only on a user's choice, not when EditorDisplayChanged sets the index, so a
    // refresh sends no font command back.
    connect(ui->ComboBoxFont, &QComboBox::activated, this, &TEditorFormatting::ComboBoxFontChange);
    connect(ui->ComboBoxFontSize, &QComboBox::activated, this, &TEditorFormatting::ComboBoxFontSizeChange);
}

// ---- the state refresh

void TEditorFormatting::EditorDisplayChanged() {
    HtmlEditor* e = m_editor;
    const auto status = [e](int command) { return e->queryStatus(command); };
    // Document-level status: a horizontal line needs plain Enabled, while the other commands also
    // take Latched.
    const auto document = [e](int command) {
        const int s = e->queryDocumentStatus(command);
        return command == HorizontalLine ? s == EditCmd::Enabled : IsAvailable(s);
    };
    const auto both = [](QAction* item, QToolButton* button, bool enabled) {
        item->setEnabled(enabled);
        button->setEnabled(enabled);
    };
    // Undo through Paste need Enabled exactly; Latched disables them.
    both(ui->MenuItemUndo, ui->UndoJvSpeedButton, IsEnabled(status(Undo)));
    both(ui->MenuItemEditRedo, ui->RedoJvSpeedButton, IsEnabled(status(Redo)));
    both(ui->MenuItemCut, ui->CutJvSpeedButton, IsEnabled(status(Cut)));
    both(ui->MenuItemCopy, ui->CopyJvSpeedButton, IsEnabled(status(Copy)));
    both(ui->MenuItemPaste, ui->PasteJvSpeedButton, IsEnabled(status(Paste)));
    const bool picture = IsEnabled(status(Image));
    const bool line = document(HorizontalLine);
    // A link can go wherever the body can be edited.
    const bool hyperlink = status(Hyperlink) >= EditCmd::Enabled;
    ui->MenuItemInsertPicture->setEnabled(picture);
    ui->MenuItemInsertHorizontalLine->setEnabled(line);
    ui->MenuItemInsertHyperlink->setEnabled(hyperlink);
    const bool styles = IsEnabled(status(SetBlockFmt));
    ui->MenuItemStyle->setEnabled(styles);
    // Rebuilt only while enabled; otherwise the old items stay, merely disabled.
    if (styles)
        RebuildStyleMenu();
    ui->MenuItemFont->setEnabled(IsEnabled(status(Font)));

    const int alignment = e->alignment();
    const std::tuple<QAction*, QToolButton*, int> aligns[] = {
        {ui->MenuItemNone, nullptr, JustifyNoneDoc},       {ui->MenuItemLeft, ui->ToolButtonLeft, JustifyLeftDoc},
        {ui->MenuItemCenter, ui->ToolButtonCenter, JustifyCenterDoc}, {ui->MenuItemRight, ui->ToolButtonRight, JustifyRightDoc},
        {ui->MenuItemJustify, ui->ToolButtonJustify, JustifyFullDoc},
    };
    // Values 0 to 4 index aligns in the same order as SetAlignment's table: alignment 2 checks
    // Center and its button. None has no toolbar button.
    for (int value = 0; value < 5; ++value) {
        const auto& [item, button, command] = aligns[value];
        const bool enabled = document(command);
        item->setChecked(alignment == value);
        item->setEnabled(enabled);
        if (button) {
            button->setChecked(alignment == value);
            button->setEnabled(enabled);
        }
    }

    const int ordered = status(OrderList);
    const int unordered = status(UnorderList);
    ui->MenuItemNumber->setChecked(IsLatched(ordered));
    ui->MenuItemNumber->setEnabled(IsAvailable(ordered));
    ui->MenuItemBullets->setChecked(IsLatched(unordered));
    ui->MenuItemBullets->setEnabled(IsAvailable(unordered));
    // Checked only when neither list type is latched.
    ui->MenuItemBulletsNone->setChecked(!IsLatched(ordered) && !IsLatched(unordered));
    ui->MenuItemIncreaseIndent->setEnabled(IsEnabled(status(Indent)));
    ui->MenuItemDecreaseIndent->setEnabled(IsEnabled(status(Outdent)));
    // Driven by the background picture itself, not by a command status.
    ui->MenuItemFormatPictureClear->setEnabled(!e->backgroundPicture().isEmpty());

    // findText gives -1 for a font not listed, which leaves the box showing no entry.
    ui->ComboBoxFont->setCurrentIndex(
        ui->ComboBoxFont->findText(e->commandValue(GetFontName).toString(), Qt::MatchFixedString));  // any case
    ui->ComboBoxFont->setEnabled(IsEnabled(status(SetFontName)));
    // A selection over several sizes keeps the size shown before.
    if (const QVariant size = e->commandValue(GetFontSize); size.isValid())
        ui->ComboBoxFontSize->setCurrentIndex(
            ui->ComboBoxFontSize->findText(QString::number(HtmlEditor::htmlSizeToPoints(size.toInt()))));
    ui->ComboBoxFontSize->setEnabled(IsEnabled(status(SetFontSize)));

    const std::pair<QToolButton*, int> latching[] = {{ui->ToolButtonBold, Bold},
                                                     {ui->ToolButtonItalic, Italic},
                                                     {ui->ToolButtonUnderline, Underline},
                                                     {ui->ToolButtonNumbering, OrderList},
                                                     {ui->ToolButtonBullets, UnorderList}};
    // Checked mirrors Latched, and a latched button stays enabled.
    for (const auto& [button, command] : latching) {
        const int s = status(command);
        button->setChecked(IsLatched(s));
        button->setEnabled(IsAvailable(s));
    }
    ui->ToolButtonDecInd->setEnabled(IsEnabled(status(Outdent)));
    ui->ToolButtonIncInd->setEnabled(IsEnabled(status(Indent)));
    ui->ToolButtonInsertHorizontalLine->setEnabled(line);
    ui->ToolButtonInsertHyperlink->setEnabled(hyperlink);
    ui->ToolButtonInsertPicture->setEnabled(picture);
    ui->ToolButtonBackcolor->setEnabled(IsColourEnabled(status(SetBackColor)));
    ui->ToolButtonForecolor->setEnabled(IsColourEnabled(status(SetForeColor)));
}

// Keeps the style items in step with the editor's block-format names and checks the current one.
void TEditorFormatting::RebuildStyleMenu() {
    QMenu* menu = ui->MenuItemStyle;
    if (menu->isVisible())
        return;  // never pull the items from under an open menu
    const QStringList names = m_editor->commandValue(GetBlockFmtNames).toStringList();
    const QString current = m_editor->commandValue(GetBlockFmt).toString();
    const QList<QAction*> old = menu->actions();
    // Rebuilt only when the count or any text differs, so an unchanged menu keeps its actions and
    // their group.
    bool same = old.size() == names.size();
    for (qsizetype i = 0; same && i < names.size(); ++i)
        same = old[i]->text() == names[i];
    if (!same) {
        // Deletes the menu's own actions before the new names are added.
        menu->clear();
        for (const QString& name : names) {
            QAction* item = menu->addAction(name);
            item->setCheckable(true);
            m_styleGroup->addAction(item);
        }
    }
    for (QAction* item : menu->actions())
        item->setChecked(item->text() == current);  // exactly, case and all
}

// ---- formatting

void TEditorFormatting::ExecIf(int command, bool allowed) {
    if (allowed)
        m_editor->execCommand(command);
}

void TEditorFormatting::ToolButtonBoldClick() {
    // Forced checked before running; the next EditorDisplayChanged sets it from the latched
    // status.
    ui->ToolButtonBold->setChecked(true);
    ExecIf(Bold, IsAvailable(m_editor->queryStatus(Bold)));
}

void TEditorFormatting::ToolButtonItalicClick() {
    ui->ToolButtonItalic->setChecked(true);
    ExecIf(Italic, IsAvailable(m_editor->queryStatus(Italic)));
}

void TEditorFormatting::ToolButtonUnderlineClick() {
    ui->ToolButtonUnderline->setChecked(true);
    ExecIf(Underline, IsAvailable(m_editor->queryStatus(Underline)));
}

void TEditorFormatting::ToolButtonNumberingClick() {
    ui->ToolButtonNumbering->setChecked(true);
    ExecIf(OrderList, IsAvailable(m_editor->queryStatus(OrderList)));
}

void TEditorFormatting::ToolButtonBulletsClick() {
    ui->ToolButtonBullets->setChecked(true);
    ExecIf(UnorderList, IsAvailable(m_editor->queryStatus(UnorderList)));
}

// Indent and outdent need plain Enabled, unlike the toggles above.
void TEditorFormatting::ToolButtonDecIndClick() { ExecIf(Outdent, IsEnabled(m_editor->queryStatus(Outdent))); }
void TEditorFormatting::ToolButtonIncIndClick() { ExecIf(Indent, IsEnabled(m_editor->queryStatus(Indent))); }

void TEditorFormatting::SetAlignment(int alignment) {
    // alignment must lie in 0 to 4, the index into commands; callers pass only constants.
    static const int commands[] = {JustifyNoneDoc, JustifyLeftDoc, JustifyCenterDoc, JustifyRightDoc, JustifyFullDoc};
    m_editor->execDocumentCommand(commands[alignment]);
}

void TEditorFormatting::ToolButtonLeftClick() {
    ui->ToolButtonLeft->setChecked(true);
    SetAlignment(1);
}

void TEditorFormatting::ToolButtonCenterClick() {
    ui->ToolButtonCenter->setChecked(true);
    SetAlignment(2);
}

void TEditorFormatting::ToolButtonRightClick() {
    ui->ToolButtonRight->setChecked(true);
    SetAlignment(3);
}

void TEditorFormatting::ToolButtonJustifyClick() {
    ui->ToolButtonJustify->setChecked(true);
    SetAlignment(4);
}

void TEditorFormatting::MenuItemNoneClick() { SetAlignment(0); }
void TEditorFormatting::MenuItemLeftClick() { SetAlignment(1); }
void TEditorFormatting::MenuItemCenterClick() { SetAlignment(2); }
void TEditorFormatting::MenuItemRightClick() { SetAlignment(3); }
void TEditorFormatting::MenuItemJustifyClick() { SetAlignment(4); }

// Toggles the list until its state is the wanted one. The state is read afresh after each toggle,
// and a few rounds at most: a toggle that changes nothing must not loop for ever.
void TEditorFormatting::SetList(int command, bool on) {
    try {
        for (int round = 0; round < 3; ++round) {
            // Refreshed before each query, so the status read reflects the last toggle.
            m_editor->refreshState();
            const int status = m_editor->queryStatus(command);
            // Stops when unavailable or already as wanted: asking for off on a list that is not
            // latched does nothing.
            if (!IsAvailable(status) || IsLatched(status) == on)
                return;
            m_editor->execCommand(command);
        }
        // The third toggle is never checked by a query; the state is only refreshed.
        m_editor->refreshState();
    } catch (const HtmlEditError&) {
        // no document to act on
    }
}

void TEditorFormatting::MenuItemNumberClick() { SetList(OrderList, true); }
void TEditorFormatting::MenuItemBulletsClick() { SetList(UnorderList, true); }

void TEditorFormatting::MenuItemBulletsNoneClick() {
    // Both types are switched off in turn; SetList leaves alone whichever is not latched.
    SetList(OrderList, false);
    SetList(UnorderList, false);
}

void TEditorFormatting::ToolButtonInsertHorizontalLineClick() {
    // No status test here; EditorDisplayChanged disables the menu item and button unless the
    // document status is Enabled.
    m_editor->execDocumentCommand(HorizontalLine, QString());
}

void TEditorFormatting::ToolButtonInsertHyperlinkClick() {
    if (m_editor->queryStatus(Hyperlink) < EditCmd::Enabled)
        return;
    // A link over a selection takes the selected text; at a caret it needs a text of its own.
    const bool atCaret = m_editor->selectionType() != QLatin1String("Range");
    THyperlinkDialog dialog(atCaret, m_form);
    // Cancel or an empty address inserts nothing.
    if (dialog.exec() != QDialog::Accepted || dialog.Url().isEmpty())
        return;
    // Passing QString() rather than an empty text is what selects the selection branch in
    // InsertLink.
    InsertLink(dialog.Url(), atCaret ? dialog.LinkText() : QString());
}

void TEditorFormatting::InsertLink(const QString& url, const QString& text) {
    // A null text links the selection; any other text, even an empty one, inserts an <a> element.
    // Both parts are escaped, so a "&" in the URL becomes "&amp;", which the attribute reads back
    // as "&".
    if (text.isNull())
        m_editor->execCommand(Hyperlink, url);
    else
        m_editor->insertHtml(QStringLiteral("<a href=\"%1\">%2</a>").arg(url.toHtmlEscaped(), text.toHtmlEscaped()));
}

// Lets the user pick one existing file, starting in *directory, and saves its folder there for
// next time. Returns the path of a copy saved by MailFileNames::saveNewFile under the work
// directory. An empty result means cancelled or failed; failures are shown.
QString TEditorFormatting::ChoosePicture(const QString& caption, const QString& filter, QString* directory) {
    QFileDialog dialog(m_form, caption, *directory, filter);
    dialog.setObjectName(QStringLiteral("OpenPictureDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    const QString path = dialog.selectedFiles().value(0);
    // A choice that is not a regular file returns empty without a message.
    if (!QFileInfo(path).isFile())
        return {};
    *directory = QFileInfo(path).absolutePath();
    // The document shows files of the work directory only: the picture goes there as a copy,
    // which the message then carries.
    QFile file(path);
    // The folder is already remembered, so a failed read still moves where the next dialog opens;
    // a missing work directory is reported like an unreadable file.
    if (m_form->WorkDirectory.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        MessageBox::showError(QStringLiteral("The picture %1 could not be read.").arg(path));
        return {};
    }
    try {
        // The whole picture is read into memory; the returned path, not the chosen one, is what
        // the document refers to.
        return MailFileNames::saveNewFile(m_form->WorkDirectory, QFileInfo(path).fileName(), file.readAll());
    } catch (const NuvixError& e) {
        MessageBox::showError(e.text());
        return {};
    }
}

void TEditorFormatting::ToolButtonInsertPictureClick() {
    // Returns silently when the image command is not enabled, as the disabled button would.
    if (!IsEnabled(m_editor->queryStatus(Image)))
        return;
    const QString path = ChoosePicture(QStringLiteral("Insert Picture"), QString::fromLatin1(PictureFilter),
                                       &m_pictureDirectory);
    // A raw path holding "#" or "%" would not load: the address is fully encoded.
    if (!path.isEmpty())
        m_editor->execCommand(Image, QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded));
}

// command is SetBackColor or SetForeColor; the matching Get command supplies the colour the dialog
// opens on.
void TEditorFormatting::PickTextColor(int command) {
    QColorDialog dialog(m_form);
    dialog.setObjectName(QStringLiteral("ColorDialog"));
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    const QColor current = ColourOf(m_editor->commandValue(command == SetBackColor ? GetBackColor : GetForeColor).toString());
    if (current.isValid())
        dialog.setCurrentColor(current);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The status is tested again after the dialog; when unusable, the chosen colour is dropped
    // silently.
    if (IsColourEnabled(m_editor->queryStatus(command)))
        m_editor->execCommand(command, dialog.currentColor().name(QColor::HexRgb));
}

void TEditorFormatting::ToolButtonBackcolorClick() { PickTextColor(SetBackColor); }
void TEditorFormatting::ToolButtonForecolorClick() { PickTextColor(SetForeColor); }

void TEditorFormatting::ComboBoxFontChange(int index) {
    // Index -1 (no item) runs nothing.
    if (index >= 0)
        m_editor->execCommand(SetFontName, ui->ComboBoxFont->itemText(index));
}

void TEditorFormatting::ComboBoxFontSizeChange(int index) {
    bool ok = false;
    // Text that is not a whole number gives ok false and changes nothing; points are converted to
    // an HTML size before sending.
    const int points = ui->ComboBoxFontSize->itemText(index).toInt(&ok);
    if (ok)
        m_editor->execCommand(SetFontSize, HtmlEditor::pointsToHtmlSize(points));
}

// Builds a QFont from the selection's name, size and latched styles, shows the dialog, then sends
// only the differences, each as its own command.
void TEditorFormatting::MenuItemFontClick() {
    if (!IsEnabled(m_editor->queryStatus(Font)))
        return;
    const QVariant size = m_editor->commandValue(GetFontSize);
    const bool bold = IsLatched(m_editor->queryStatus(Bold));
    const bool italic = IsLatched(m_editor->queryStatus(Italic));
    const bool underline = IsLatched(m_editor->queryStatus(Underline));
    QFont current(m_editor->commandValue(GetFontName).toString());
    // An invalid size (mixed sizes in the selection) makes the dialog open at the points for HTML
    // size 3.
    current.setPointSize(HtmlEditor::htmlSizeToPoints(size.isValid() ? size.toInt() : 3));
    current.setBold(bold);
    current.setItalic(italic);
    current.setUnderline(underline);

    QFontDialog dialog(current, m_form);
    dialog.setObjectName(QStringLiteral("FontDialog"));
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QFont chosen = dialog.currentFont();
    // Case is ignored, so a change of case alone sends nothing.
    if (chosen.family().compare(current.family(), Qt::CaseInsensitive) != 0)
        m_editor->execCommand(SetFontName, chosen.family());
    const int htmlSize = HtmlEditor::pointsToHtmlSize(chosen.pointSize());
    // With no known size, any chosen size is sent, so the whole selection ends up in one size.
    if (!size.isValid() || htmlSize != size.toInt())
        m_editor->execCommand(SetFontSize, htmlSize);
    // The styles toggle: only those that change are applied.
    if (chosen.bold() != bold)
        m_editor->execCommand(Bold);
    if (chosen.italic() != italic)
        m_editor->execCommand(Italic);
    if (chosen.underline() != underline)
        m_editor->execCommand(Underline);
}

void TEditorFormatting::StyleMenuItemClick(QAction* item) {
    QString name = item->text();
    // The first "&" mnemonic marker is removed so the name sent matches the editor's: "&Normal"
    // becomes "Normal".
    if (const qsizetype amp = name.indexOf(QLatin1Char('&')); amp >= 0)
        name.remove(amp, 1);
    if (IsEnabled(m_editor->queryStatus(SetBlockFmt)))
        m_editor->execCommand(SetBlockFmt, name);
}

// ---- editing

void TEditorFormatting::CutJvSpeedButtonClick() { ExecIf(Cut, IsEnabled(m_editor->queryStatus(Cut))); }
void TEditorFormatting::CopyJvSpeedButtonClick() { ExecIf(Copy, IsEnabled(m_editor->queryStatus(Copy))); }
void TEditorFormatting::PasteJvSpeedButtonClick() { ExecIf(Paste, IsEnabled(m_editor->queryStatus(Paste))); }
void TEditorFormatting::UndoJvSpeedButtonClick() { ExecIf(Undo, IsEnabled(m_editor->queryStatus(Undo))); }
void TEditorFormatting::RedoJvSpeedButtonClick() { ExecIf(Redo, IsEnabled(m_editor->queryStatus(Redo))); }
// Clear and Select All run without a status test.
void TEditorFormatting::MenuItemClearClick() { m_editor->execCommand(Delete); }
void TEditorFormatting::MenuItemSelectAllClick() { m_editor->execCommand(SelectAll); }

// ---- view

void TEditorFormatting::TextSizeClick(QAction* item) {
    // Checked explicitly; the exclusive group unchecks the other sizes.
    item->setChecked(true);
    const std::pair<QAction*, int> sizes[] = {{ui->MenuItemLargest, BaselineFont5},
                                              {ui->MenuItemLarger, BaselineFont4},
                                              {ui->MenuItemMedium, BaselineFont3},
                                              {ui->MenuItemSmaller, BaselineFont2},
                                              {ui->MenuItemSmallest, BaselineFont1}};
    for (const auto& [action, command] : sizes)
        if (action == item)
            m_editor->execDocumentCommand(command);
}

void TEditorFormatting::MenuItemSourceClick() {
    QString html;
    try {
        // A throw here means there is no document, and the viewer is not shown.
        html = m_editor->documentHtml();
    } catch (const HtmlEditError&) {
        return;
    }
    m_source->ShowSource(html);
}

// ---- the page

void TEditorFormatting::MenuItemChooseClick() {
    // Only while no folder is remembered does the dialog start in the user's pictures folder, and
    // only if that folder exists.
    if (m_backgroundDirectory.isEmpty()) {
        const QString stationery = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
        if (!stationery.isEmpty() && QFileInfo(stationery).isDir())
            m_backgroundDirectory = stationery;
    }
    const QString path = ChoosePicture(QStringLiteral("Background Picture"), QString::fromLatin1(BackgroundFilter),
                                       &m_backgroundDirectory);
    if (!path.isEmpty())
        m_editor->setBodyAttribute(QStringLiteral("background"), QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded));
}

void TEditorFormatting::MenuItemFormatPictureClearClick() {
    m_editor->setBodyAttribute(QStringLiteral("background"), QString());  // removes it
}

void TEditorFormatting::MenuItemColorClick() {
    QColor current;
    try {
        // A throw means there is no document, so no dialog opens.
        current = ColourOf(m_editor->bodyAttribute(QStringLiteral("bgcolor")));
    } catch (const HtmlEditError&) {
        return;
    }
    QColorDialog dialog(m_form);
    dialog.setObjectName(QStringLiteral("ColorDialog"));
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    if (current.isValid())
        dialog.setCurrentColor(current);
    if (dialog.exec() == QDialog::Accepted)
        m_editor->setBodyAttribute(QStringLiteral("bgcolor"), AttributeOf(dialog.currentColor()));
}

// Fills the reused dialog with the title and four body colours, and writes all five back, changed
// or not, only when accepted.
void TEditorFormatting::MenuItemPagePropertiesClick() {
    Ui::FormPageProperties* dialog = m_pageProperties->ui();
    const std::pair<QFrame*, QString> colours[] = {{dialog->PanelText, QStringLiteral("text")},
                                                   {dialog->PanelLink, QStringLiteral("link")},
                                                   {dialog->PanelVisitedLink, QStringLiteral("vlink")},
                                                   {dialog->PanelActiveLink, QStringLiteral("alink")}};
    // A read failure aborts before the dialog opens, so it never shows half-filled values.
    try {
        dialog->EditTile->setText(m_editor->title());
        for (const auto& [panel, attribute] : colours)
            m_pageProperties->SetPanelColor(panel, ColourOf(m_editor->bodyAttribute(attribute)));
    } catch (const HtmlEditError&) {
        return;
    }
    if (m_pageProperties->exec() != QDialog::Accepted)
        return;
    m_editor->setTitle(dialog->EditTile->text());
    // No colour removes the attribute: an empty one would still be written out.
    for (const auto& [panel, attribute] : colours)
        m_editor->setBodyAttribute(attribute, AttributeOf(m_pageProperties->PanelColor(panel)));
}

// ---- printing

QPrinter* TEditorFormatting::Printer() {
    // Built on first use and kept, so page-setup choices carry over to later prints and previews.
    if (!m_printer) {
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        // The view prints pictures of its pages at the printer's resolution: 300 dpi is sharp on
        // paper, where 1200 would make a picture of half a gigabyte for every page.
        m_printer->setResolution(300);
    }
    return m_printer.get();
}

void TEditorFormatting::MenuItemPageSetupClick() {
    QPageSetupDialog dialog(Printer(), m_form);
    dialog.setObjectName(QStringLiteral("PageSetupDialog"));
    dialog.exec();
}

void TEditorFormatting::MenuItemPrintClick() {
    // Refused while a print is still running or before the editor is ready.
    if (m_printing || !m_editor->isReady())
        return;
    QPrintDialog dialog(Printer(), m_form);
    dialog.setObjectName(QStringLiteral("PrintDialog"));
    // Checked again because the modal dialog runs an event loop in which another print could
    // begin.
    if (dialog.exec() != QDialog::Accepted || m_printing)
        return;
    // The view prints in the background into the kept printer; printFinished ends it.
    m_printing = true;
    m_editor->view()->print(Printer());
}

// The preview asks for its pages and reads them as soon as this returns: wait for the print.
bool TEditorFormatting::PrintAndWait(QPrinter* printer) {
    if (m_printing || !m_editor->isReady())
        return false;
    // Detects destruction of this object during the nested loop; nothing of it is touched then,
    // and false is returned.
    QPointer<TEditorFormatting> self(this);
    bool result = false;
    QEventLoop loop;
    const QMetaObject::Connection done =
        connect(m_editor->view(), &QWebEngineView::printFinished, &loop, [&](bool ok) {
            result = ok;
            loop.quit();
        });
    // After 60 seconds the loop quits anyway, and the result stays false unless printFinished came
    // first.
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    // Set before printing, so MenuItemPrintClick and further preview requests are refused
    // meanwhile.
    m_printing = true;
    m_editor->view()->print(printer);
    loop.exec();
    if (!self)
        return false;
    disconnect(done);
    // Cleared here too, for the case where the timeout ended the wait before printFinished.
    m_printing = false;
    return result;
}

void TEditorFormatting::MenuItemPrintPrewievClick() {
    if (m_printing || !m_editor->isReady())
        return;
    QPrintPreviewDialog preview(Printer(), m_form);
    preview.setObjectName(QStringLiteral("PrintPreviewDialog"));
    // The preview asks for pages through this signal on each refresh; its printer is the kept one,
    // so page setup applies.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* printer) { PrintAndWait(printer); });
    preview.exec();
}
